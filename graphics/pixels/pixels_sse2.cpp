// Byte and pattern routines with 16-byte SSE2 vectors.
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__SSE2__)
#include "graphics/simd/sse2.h"
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
const ByteFamily family = make_byte_family<simd::Sse2>("sse2", platform::cpu_has_sse2);
}  // namespace
const ByteFamily* sse2_byte_family() { return &family; }
}  // namespace vq
#else
namespace vq {
const ByteFamily* sse2_byte_family() { return nullptr; }
}  // namespace vq
#endif
