// Byte fill and copy and the pattern fills, one family per instruction set;
// the plain family defines the results.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include "graphics/simd/family.h"

namespace vq {

// Byte fill and copy: vector versions where the processor has them, with the
// results of memset and memcpy.
extern void* (*byte_fill)(void* destination, int value, size_t count);
extern void* (*byte_copy)(void* destination, const void* source, size_t count);

// The family of byte and pattern routines of one instruction set
// (graphics/simd/family.h). The plain family defines the results; each vector
// family must match it byte for byte.
struct ByteFamily : simd::FamilyHeader {
    void* (*fill)(void* destination, int value, size_t count);
    void* (*copy)(void* destination, const void* source, size_t count);
    // `count` 16-bit or 32-bit stores of the low bits of `value`.
    void* (*fill16)(void* destination, uint32_t value, size_t count);
    void* (*fill32)(void* destination, uint32_t value, size_t count);
    static constexpr auto kSlots =
        std::make_tuple(&ByteFamily::fill, &ByteFamily::copy, &ByteFamily::fill16, &ByteFamily::fill32);
};
// The families built into this program, best first, ending with the plain
// one. Each vector family is null where the build has no code for it.
const ByteFamily* avx2_byte_family();
const ByteFamily* sse2_byte_family();
const ByteFamily* mmx_byte_family();
const ByteFamily& plain_byte_family();
// The routines chosen for this processor (once): the best family that runs,
// its missing slots from the next ones.
const ByteFamily& chosen_byte_family();

}  // namespace vq
