// Byte and pattern routines with 16-byte SSE2 vectors.
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
struct Sse2 {
    using Vec = __m128i;
    static constexpr size_t kSize = 16;
    static Vec splat8(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Vec splat16(uint16_t w) { return _mm_set1_epi16(static_cast<short>(w)); }
    static Vec splat32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Vec load(const void* p) { return _mm_loadu_si128(static_cast<const Vec*>(p)); }
    static void store(void* p, Vec v) { _mm_storeu_si128(static_cast<Vec*>(p), v); }
    static void store_aligned(void* p, Vec v) { _mm_store_si128(static_cast<Vec*>(p), v); }
    static void finish() {}
};
const ByteRoutines sse2 = make_byte_routines<Sse2>("sse2", platform::cpu_has_sse2);
}  // namespace
const ByteRoutines* sse2_byte_routines() { return &sse2; }
}  // namespace vq
#else
namespace vq {
const ByteRoutines* sse2_byte_routines() { return nullptr; }
}  // namespace vq
#endif
