// Byte and pattern routines with 32-byte AVX2 vectors (64-bit build only).
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__AVX2__) && defined(__x86_64__)
#include <immintrin.h>
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
struct Avx2 {
    using Vec = __m256i;
    static constexpr size_t kSize = 32;
    static Vec splat8(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static Vec splat16(uint16_t w) { return _mm256_set1_epi16(static_cast<short>(w)); }
    static Vec splat32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Vec load(const void* p) { return _mm256_loadu_si256(static_cast<const Vec*>(p)); }
    static void store(void* p, Vec v) { _mm256_storeu_si256(static_cast<Vec*>(p), v); }
    static void store_aligned(void* p, Vec v) { _mm256_store_si256(static_cast<Vec*>(p), v); }
    static void finish() {}
};
const ByteRoutines avx2 = make_byte_routines<Avx2>("avx2", platform::cpu_has_avx2);
}  // namespace
const ByteRoutines* avx2_byte_routines() { return &avx2; }
}  // namespace vq
#else
namespace vq {
const ByteRoutines* avx2_byte_routines() { return nullptr; }
}  // namespace vq
#endif
