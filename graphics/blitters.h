// Surface blitters: the conversion of the visible page's dirty lines into a
// display surface's pixel format.
#pragma once
#include <cstdint>

namespace vq {

using SurfaceBlitter = void (*)(uint8_t* destination, int destination_pitch);
SurfaceBlitter select_blitter(int destination_type, bool red_low);

}  // namespace vq
