// AVX2 family of the blend routines: 32 bytes per step.
#include "graphics/blend/blend.h"
#include "runtime/platform.h"

#if defined(__AVX2__)
#include "graphics/simd/avx2.h"

namespace vq {
namespace {

using simd::Avx2;
#include "graphics/blend/blend_vector.h"

const BlendFamily family = VectorBlend<Avx2>::family("avx2", platform::cpu_has_avx2);

}  // namespace

const BlendFamily* avx2_blend_family() { return &family; }

}  // namespace vq

#else

namespace vq {
const BlendFamily* avx2_blend_family() { return nullptr; }
}  // namespace vq

#endif
