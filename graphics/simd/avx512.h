// The AVX-512 wrapper (BW and VL): 32-byte vectors with per-lane store masks,
// under the names of the SSE2 wrapper (sse2.h) where the operation is the
// same. The 32-byte width keeps the processor's clock where the 64-byte
// width may lower it. Include it only from files compiled for AVX-512
// (named *_avx512.cpp).
#pragma once
#include <immintrin.h>
#include <cstdint>

namespace vq::simd {
namespace {

struct Avx512 {
    using V = __m256i;
    static constexpr int kBytes = 32;

    static V load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }

    static V zero() { return _mm256_setzero_si256(); }
    static V set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V bit_and(V a, V b) { return _mm256_and_si256(a, b); }

    // Stores the 8-, 16- or 32-bit lanes of v that differ from key's; the
    // memory of the other lanes is neither read nor written.
    static void store_ne8(void* p, V v, V key) { _mm256_mask_storeu_epi8(p, _mm256_cmpneq_epi8_mask(v, key), v); }
    static void store_ne16(void* p, V v, V key) {
        _mm256_mask_storeu_epi16(p, _mm256_cmpneq_epi16_mask(v, key), v);
    }
    static void store_ne32(void* p, V v, V key) {
        _mm256_mask_storeu_epi32(p, _mm256_cmpneq_epi32_mask(v, key), v);
    }
};

}  // namespace
}  // namespace vq::simd
