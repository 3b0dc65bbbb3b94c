// Colour rules shared by the drawing files.
#pragma once
#include <cstdint>

namespace vq {

// The colour that create_image fills with by default and put_image treats as
// transparent: 0 at 1 byte per pixel, else magenta converted.
uint32_t mask_color();

}  // namespace vq
