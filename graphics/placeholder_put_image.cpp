// Placeholder until block transfer lands.
#include "graphics/core.h"
namespace vq {
int put_image(ImageHeader*, float, float, const ImageHeader*, int, int, int, int, int, int, int,
              CustomBlender) { return 0; }
}  // namespace vq
