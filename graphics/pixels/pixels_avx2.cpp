// Byte and pattern routines with 32-byte AVX2 vectors.
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__AVX2__)
#include "graphics/simd/avx2.h"
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
const ByteRoutines family = make_byte_routines<simd::Avx2>("avx2", platform::cpu_has_avx2);
}  // namespace
const ByteRoutines* avx2_byte_routines() { return &family; }
}  // namespace vq
#else
namespace vq {
const ByteRoutines* avx2_byte_routines() { return nullptr; }
}  // namespace vq
#endif
