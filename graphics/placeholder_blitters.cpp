// Placeholder until the surface blitters land.
#include "graphics/blitters.h"
namespace vq {
SurfaceBlitter select_blitter(int, bool) { return nullptr; }
}  // namespace vq
