// The screen modes set_screen_mode accepts, one row each.
#pragma once
#include <cstdint>

namespace vq {

// Mode table: eight 32-bit words per row. The palette word is the colour
// count of the palette, the font word the glyph height.
struct ModeRow {
    int32_t width, height, depth, scanline_factor;
    uint32_t palette_colors, font_height;
    int32_t text_columns, text_rows;
};
constexpr int kModeCount = 22;
extern const ModeRow mode_table[kModeCount];

}  // namespace vq
