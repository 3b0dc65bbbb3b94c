// SSE2 family of the blend routines: 16 bytes per step.
#include "graphics/blend/blend.h"
#include "runtime/platform.h"

#if defined(__SSE2__)
#include "graphics/simd/sse2.h"

namespace vq {
namespace {

using simd::Sse2;
#include "graphics/blend/blend_vector.h"

const BlendFamily family = VectorBlend<Sse2>::family("sse2", platform::cpu_has_sse2);

}  // namespace

const BlendFamily* sse2_blend_family() { return &family; }

}  // namespace vq

#else

namespace vq {
const BlendFamily* sse2_blend_family() { return nullptr; }
}  // namespace vq

#endif
