// Byte fill and copy and the pattern fills, one set per instruction set; the
// plain set defines the results.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vq {

// Byte fill and copy: vector versions where the processor has them, with the
// results of memset and memcpy.
extern void* (*byte_fill)(void* destination, int value, size_t count);
extern void* (*byte_copy)(void* destination, const void* source, size_t count);

// One set of byte and pattern routines for one instruction set. The plain set
// defines the results; each vector set must match it byte for byte.
struct ByteRoutines {
    const char* name;
    bool (*available)();  // does this processor run it?
    void* (*fill)(void* destination, int value, size_t count);
    void* (*copy)(void* destination, const void* source, size_t count);
    // `count` 16-bit or 32-bit stores of the low bits of `value`.
    void* (*fill16)(void* destination, uint32_t value, size_t count);
    void* (*fill32)(void* destination, uint32_t value, size_t count);
};
// The sets built into this program, best first, ending with the plain set.
// Each vector set is null where the build has no code for it.
const ByteRoutines* avx2_byte_routines();
const ByteRoutines* sse2_byte_routines();
const ByteRoutines* mmx_byte_routines();
const ByteRoutines& plain_byte_routines();
// The set chosen for this processor.
const ByteRoutines& chosen_byte_routines();

}  // namespace vq
