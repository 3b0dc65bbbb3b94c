// Byte and pattern routines with 8-byte MMX vectors (32-bit build only, for
// processors without SSE2).
#include "graphics/pixels/byte_routines.h"
#include "runtime/platform.h"
#if defined(__MMX__) && defined(__i386__)
#include "graphics/simd/mmx.h"
#include "graphics/pixels/byte_routines_vector.h"

namespace vq {
namespace {
const ByteRoutines family = make_byte_routines<simd::Mmx>("mmx", platform::cpu_has_mmx);
}  // namespace
const ByteRoutines* mmx_byte_routines() { return &family; }
}  // namespace vq
#else
namespace vq {
const ByteRoutines* mmx_byte_routines() { return nullptr; }
}  // namespace vq
#endif
