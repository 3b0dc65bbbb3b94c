// AVX-512 family of the blend routines: only the transparent copies, which
// store the pixels that are not the key under a mask instead of reading the
// target and selecting. Every other routine comes from the next family down.
#include "graphics/blend/blend.h"
#include "runtime/platform.h"

#if defined(__AVX512BW__) && defined(__AVX512VL__)
#include "graphics/simd/avx512.h"

namespace vq {
namespace {

using I = simd::Avx512;
constexpr int N = I::kBytes;

// Four vectors per step, then one, then pixel by pixel. Keep: the source
// bits a pixel keeps; Store: the masked store for the lane size.
template <int Bpp, class Keep, class Store, class Pixel>
void transparent_rows(const uint8_t* s, uint8_t* d, int w, int h, int sp, I::V key, Keep keep, Store store,
                      Pixel pixel) {
    const std::ptrdiff_t dp = blend_target_pitch();
    const int n = Bpp * w;
    for (; h > 0; --h, s += sp, d += dp) {
        int i = 0;
        for (; i + 4 * N <= n; i += 4 * N) {
            const I::V v0 = keep(I::load(s + i)), v1 = keep(I::load(s + i + N)), v2 = keep(I::load(s + i + 2 * N)),
                       v3 = keep(I::load(s + i + 3 * N));
            store(d + i, v0, key);
            store(d + i + N, v1, key);
            store(d + i + 2 * N, v2, key);
            store(d + i + 3 * N, v3, key);
        }
        for (; i + N <= n; i += N) store(d + i, keep(I::load(s + i)), key);
        for (; i < n; i += Bpp) pixel(s + i, d + i);
    }
}

I::V all_bits(I::V v) { return v; }

void transparent8(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    transparent_rows<1>(s, d, w, h, sp, I::zero(), all_bits, I::store_ne8, transparent_pixel8);
}
void transparent16(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    transparent_rows<2>(s, d, w, h, sp, I::set16(kKey16), all_bits, I::store_ne16, transparent_pixel16);
}
void transparent32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    transparent_rows<4>(
        s, d, w, h, sp, I::set32(kKey32), [](I::V v) { return I::bit_and(v, I::set32(0x00FFFFFF)); },
        I::store_ne32, transparent_pixel32);
}

BlendFamily make_family() {
    BlendFamily f{};
    f.name = "avx512";
    f.supported = platform::cpu_has_avx512bw;
    f.transparent[kClass8] = transparent8;
    f.transparent[kClass16] = transparent16;
    f.transparent[kClass32] = transparent32;
    return f;
}
const BlendFamily family = make_family();

}  // namespace

const BlendFamily* avx512_blend_family() { return &family; }

}  // namespace vq

#else

namespace vq {
const BlendFamily* avx512_blend_family() { return nullptr; }
}  // namespace vq

#endif
