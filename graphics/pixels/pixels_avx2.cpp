// Byte and pattern routines with 32-byte AVX2 vectors.
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__AVX2__)
#include "graphics/simd/avx2.h"
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
const ByteFamily family = make_byte_family<simd::Avx2>("avx2", platform::cpu_has_avx2);
}  // namespace
const ByteFamily* avx2_byte_family() { return &family; }
}  // namespace vq
#else
namespace vq {
const ByteFamily* avx2_byte_family() { return nullptr; }
}  // namespace vq
#endif
