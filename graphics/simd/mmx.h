// The MMX wrapper: 8-byte vectors for the byte and pattern routines of
// 32-bit processors without SSE2, under the names of the SSE2 wrapper
// (sse2.h). Include it only from files compiled for MMX (named *_mmx.cpp).
#pragma once
#include <mmintrin.h>
#include <cstdint>

namespace vq::simd {
namespace {

struct Mmx {
    using V = __m64;
    static constexpr int kBytes = 8;

    // Explicit movq: left to itself the compiler moves 8-byte vectors through
    // pairs of general registers.
    static V load(const void* p) {
        V v;
        __asm__("movq %1, %0" : "=y"(v) : "m"(*static_cast<const __m64_u*>(p)));
        return v;
    }
    static void store(void* p, V v) { __asm__("movq %1, %0" : "=m"(*static_cast<__m64_u*>(p)) : "y"(v)); }
    static void store_aligned(void* p, V v) { store(p, v); }
    // The MMX registers alias the x87 stack: leave them empty for float code.
    static void finish() { _mm_empty(); }

    static V set8(uint8_t v) { return _mm_set1_pi8(static_cast<char>(v)); }
    static V set16(uint16_t v) { return _mm_set1_pi16(static_cast<short>(v)); }
    static V set32(uint32_t v) { return _mm_set1_pi32(static_cast<int>(v)); }
};

}  // namespace
}  // namespace vq::simd
