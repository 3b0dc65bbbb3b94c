// Byte and pattern routines with 8-byte MMX vectors (32-bit build only, for
// processors without SSE2).
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__MMX__) && defined(__i386__)
#include <mmintrin.h>
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
struct Mmx {
    using Vec = __m64;
    static constexpr size_t kSize = 8;
    static Vec splat8(uint8_t b) { return _mm_set1_pi8(static_cast<char>(b)); }
    static Vec splat16(uint16_t w) { return _mm_set1_pi16(static_cast<short>(w)); }
    static Vec splat32(uint32_t v) { return _mm_set1_pi32(static_cast<int>(v)); }
    // Explicit movq: left to itself the compiler moves 8-byte vectors through
    // pairs of general registers.
    static Vec load(const void* p) {
        Vec v;
        __asm__("movq %1, %0" : "=y"(v) : "m"(*static_cast<const __m64_u*>(p)));
        return v;
    }
    static void store(void* p, Vec v) {
        __asm__("movq %1, %0" : "=m"(*static_cast<__m64_u*>(p)) : "y"(v));
    }
    static void store_aligned(void* p, Vec v) { store(p, v); }
    // The MMX registers alias the x87 stack: leave them empty for float code.
    static void finish() { _mm_empty(); }
};
const ByteRoutines mmx = make_byte_routines<Mmx>("mmx", platform::cpu_has_mmx);
}  // namespace
const ByteRoutines* mmx_byte_routines() { return &mmx; }
}  // namespace vq
#else
namespace vq {
const ByteRoutines* mmx_byte_routines() { return nullptr; }
}  // namespace vq
#endif
