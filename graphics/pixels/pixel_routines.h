// Per-depth pixel routines: chosen once when the screen's depth is set, so no
// drawing call tests the depth per pixel.
#pragma once
#include <cstddef>
#include <cstdint>
#include "vq/graphics.h"

namespace vq {

// put_pixel writes through the current target's line table and checks
// nothing; fill_pixels stores `count` pixel values; copy_pixels copies `count`
// pixels (regions must not overlap).
extern void (*put_pixel)(int x, int y, uint32_t value);
extern void* (*fill_pixels)(void* destination, uint32_t value, size_t count);
extern void (*copy_pixels)(void* destination, const void* source, size_t count);
// Chooses the routines above (and the byte routines) for the screen's depth
// and sets kFlagMmx.
void select_pixel_routines(ScreenContext* s);

}  // namespace vq
