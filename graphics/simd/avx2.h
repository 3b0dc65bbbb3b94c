// The AVX2 wrapper: 32-byte integer vectors under the names of the SSE2
// wrapper (sse2.h). Widening, narrowing and byte shifts work within each
// 16-byte half, as their SSE2 forms do on the whole vector. Include it only
// from files compiled for AVX2 (named *_avx2.cpp).
#pragma once
#include <immintrin.h>
#include <cstdint>

namespace vq::simd {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kBytes = 32;

    static V load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
    static void store_aligned(void* p, V v) { _mm256_store_si256(static_cast<V*>(p), v); }
    static void finish() {}

    static V zero() { return _mm256_setzero_si256(); }
    static V ones() { return _mm256_set1_epi32(-1); }
    static V set8(uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
    static V set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

    static V bit_and(V a, V b) { return _mm256_and_si256(a, b); }
    static V bit_or(V a, V b) { return _mm256_or_si256(a, b); }
    static V bit_xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }

    static V eq8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V eq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }

    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int n> static V shr16(V a) { return _mm256_srli_epi16(a, n); }
    template <int n> static V shl16(V a) { return _mm256_slli_epi16(a, n); }

    static V widen8_lo(V a) { return _mm256_unpacklo_epi8(a, zero()); }
    static V widen8_hi(V a) { return _mm256_unpackhi_epi8(a, zero()); }
    static V narrow16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V alpha16(V a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
};

}  // namespace
}  // namespace vq::simd
