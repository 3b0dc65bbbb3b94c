// The SSE2 wrapper: 16-byte integer vectors under the names every vector
// routine uses (blend, byte and pattern routines, surface blitters). Include
// it only from files compiled for SSE2 (named *_sse2.cpp).
//
// Everything lives in an unnamed namespace: each including file gets its own
// copies, compiled with its own flags, so no vector code reaches a shared
// inline function.
#pragma once
#include <emmintrin.h>
#include <cstdint>

namespace vq::simd {
namespace {

struct Sse2 {
    using V = __m128i;
    static constexpr int kBytes = 16;

    // Memory: any address, or kBytes-aligned for store_aligned.
    static V load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
    static void store_aligned(void* p, V v) { _mm_store_si128(static_cast<V*>(p), v); }
    // The low 8 bytes to memory; the low 4 bytes as a value.
    static void store_low64(void* p, V v) { _mm_storel_epi64(static_cast<V*>(p), v); }
    static uint32_t low32(V v) { return static_cast<uint32_t>(_mm_cvtsi128_si32(v)); }
    // Nothing to leave behind after a routine.
    static void finish() {}

    // Constants: every lane the value, or the lanes given low first.
    static V zero() { return _mm_setzero_si128(); }
    static V ones() { return _mm_set1_epi32(-1); }
    static V set8(uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
    static V set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static V lanes16(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e, uint16_t f, uint16_t g,
                     uint16_t h) {
        return _mm_set_epi16(static_cast<short>(h), static_cast<short>(g), static_cast<short>(f),
                             static_cast<short>(e), static_cast<short>(d), static_cast<short>(c),
                             static_cast<short>(b), static_cast<short>(a));
    }
    static V lanes32(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return _mm_set_epi32(static_cast<int>(d), static_cast<int>(c), static_cast<int>(b), static_cast<int>(a));
    }

    // Bits.
    static V bit_and(V a, V b) { return _mm_and_si128(a, b); }
    static V bit_or(V a, V b) { return _mm_or_si128(a, b); }
    static V bit_xor(V a, V b) { return _mm_xor_si128(a, b); }
    // Per byte: mask ? a : b (mask bytes all set or all clear).
    // (b ^ ((a ^ b) & mask): three operations that need no copies of their
    // operands in two-operand code.)
    static V select(V mask, V a, V b) { return _mm_xor_si128(b, _mm_and_si128(_mm_xor_si128(a, b), mask)); }

    // Lane comparisons: all bits set where equal.
    static V eq8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }

    // Lane arithmetic (wrapping) and shifts.
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }  // low 16 bits of the product
    template <int n> static V shr16(V a) { return _mm_srli_epi16(a, n); }
    template <int n> static V shl16(V a) { return _mm_slli_epi16(a, n); }
    template <int n> static V shr32(V a) { return _mm_srli_epi32(a, n); }
    template <int n> static V shl32(V a) { return _mm_slli_epi32(a, n); }
    template <int n> static V sar32(V a) { return _mm_srai_epi32(a, n); }  // sign bits shifted in
    template <int n> static V shr64(V a) { return _mm_srli_epi64(a, n); }
    // Whole-vector byte shifts (towards the low or the high end).
    template <int n> static V shr_bytes(V a) { return _mm_srli_si128(a, n); }
    template <int n> static V shl_bytes(V a) { return _mm_slli_si128(a, n); }
    static V low64(V a) { return _mm_move_epi64(a); }  // the high 8 bytes cleared

    // Widening (zero-extended) and narrowing (saturating) of lanes.
    static V widen8_lo(V a) { return _mm_unpacklo_epi8(a, zero()); }
    static V widen8_hi(V a) { return _mm_unpackhi_epi8(a, zero()); }
    static V widen16_lo(V a) { return _mm_unpacklo_epi16(a, zero()); }
    static V widen16_hi(V a) { return _mm_unpackhi_epi16(a, zero()); }
    static V narrow16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }  // unsigned, to bytes
    static V narrow32(V lo, V hi) { return _mm_packs_epi32(lo, hi); }   // signed, to 16 bits
    // Each widened pixel's top channel (16-bit lane 3 of 4) in all four lanes.
    static V alpha16(V a) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
};

}  // namespace
}  // namespace vq::simd
