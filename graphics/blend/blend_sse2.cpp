// SSE2 family of the blend routines: 16 bytes per step.
#include "graphics/blend/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace vq {
namespace {

struct Sse2 {
    using V = __m128i;
    static constexpr int kBytes = 16;
    static V load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V ones() { return _mm_set1_epi32(-1); }
    static V set16(int16_t v) { return _mm_set1_epi16(v); }
    static V set32(int32_t v) { return _mm_set1_epi32(v); }
    static V bit_and(V a, V b) { return _mm_and_si128(a, b); }
    static V bit_or(V a, V b) { return _mm_or_si128(a, b); }
    static V bit_xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V and_not(V a, V b) { return _mm_andnot_si128(a, b); }
    static V select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    static V eq8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static V widen_lo(V a, V z) { return _mm_unpacklo_epi8(a, z); }
    static V widen_hi(V a, V z) { return _mm_unpackhi_epi8(a, z); }
    static V narrow(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int n>
    static V shr16(V a) { return _mm_srli_epi16(a, n); }
    template <int n>
    static V shl16(V a) { return _mm_slli_epi16(a, n); }
    static V alpha16(V a) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
};

#include "graphics/blend/blend_vector.h"

const BlendFamily family = VectorBlend<Sse2>::family("sse2");

}  // namespace

const BlendFamily* sse2_blend_family() { return &family; }

}  // namespace vq

#else

namespace vq {
const BlendFamily* sse2_blend_family() { return nullptr; }
}  // namespace vq

#endif
