// The picture a display must show for the visible page, written as a PPM file
// for scripts that compare it with a screenshot.
#pragma once
#include <cstdint>
#include <string>
#include "vq/graphics.h"

namespace vqtest {

// The colour shown for a frame-buffer value, as 0xRRGGBB: palette screens
// through the device palette; 16-bit screens with each channel in the top
// bits of its byte (GDI shows 5-6-5 as 5-5-5, each channel widened by its
// top bits); 32-bit screens without the top byte.
uint32_t shown_color(const vq::ScreenContext* s, uint32_t value);

// Writes the visible page as the window shows it (every frame-buffer line on
// scanline_factor window lines), under the driver's lock. False when the file
// cannot be written.
bool write_visible_page(vq::ScreenContext* s, const std::string& path);

}  // namespace vqtest
