// AVX2 family of the blend routines: 32 bytes per step (64-bit builds).
#include "graphics/blend/blend.h"

#if defined(__AVX2__) && defined(__x86_64__)
#include <immintrin.h>

namespace vq {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kBytes = 32;
    static V load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    static V ones() { return _mm256_set1_epi32(-1); }
    static V set16(int16_t v) { return _mm256_set1_epi16(v); }
    static V set32(int32_t v) { return _mm256_set1_epi32(v); }
    static V bit_and(V a, V b) { return _mm256_and_si256(a, b); }
    static V bit_or(V a, V b) { return _mm256_or_si256(a, b); }
    static V bit_xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V and_not(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    static V eq8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V eq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V widen_lo(V a, V z) { return _mm256_unpacklo_epi8(a, z); }
    static V widen_hi(V a, V z) { return _mm256_unpackhi_epi8(a, z); }
    static V narrow(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int n>
    static V shr16(V a) { return _mm256_srli_epi16(a, n); }
    template <int n>
    static V shl16(V a) { return _mm256_slli_epi16(a, n); }
    static V alpha16(V a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
};

#include "graphics/blend/blend_vector.h"

const BlendFamily family = VectorBlend<Avx2>::family("avx2");

}  // namespace

const BlendFamily* avx2_blend_family() { return &family; }

}  // namespace vq

#else

namespace vq {
const BlendFamily* avx2_blend_family() { return nullptr; }
}  // namespace vq

#endif
