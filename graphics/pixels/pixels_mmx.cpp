// Byte and pattern routines with 8-byte MMX vectors (32-bit build only, for
// processors without SSE2).
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__MMX__) && defined(__i386__)
#include "graphics/simd/mmx.h"
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
const ByteFamily family = make_byte_family<simd::Mmx>("mmx", platform::cpu_has_mmx);
}  // namespace
const ByteFamily* mmx_byte_family() { return &family; }
}  // namespace vq
#else
namespace vq {
const ByteFamily* mmx_byte_family() { return nullptr; }
}  // namespace vq
#endif
