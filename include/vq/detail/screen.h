// Run-time internals of the graphics core: the screen record, the operations
// that sit behind the run-time's hook slots and the key queue's producer side.
// Display drivers, the run-time and tests use these; a program does not need
// them (vq/graphics.h is its interface) and they may change.
#pragma once
#include <cstdint>
#include "vq/graphics.h"
#include "vq/runtime.h"

namespace vq {

struct DisplayDriver;

struct PaletteRecord {
    uint32_t count;
    const uint8_t* rgb;  // count x (red, green, blue)
};
struct FontRecord {
    uint32_t width;   // always 8
    uint32_t height;  // 8, 14 or 16
    const uint8_t* glyphs;  // 256 x height bytes, bit 0 leftmost
};

// One text cell: character code (low 16 bits), foreground, background.
struct TextCell {
    uint32_t ch;
    uint32_t fg;
    uint32_t bg;
};

// ScreenContext flags.
constexpr uint32_t kFlagImageTarget = 0x08;
constexpr uint32_t kFlagLocked = 0x10;
constexpr uint32_t kFlagLockOwned = 0x20;
constexpr uint32_t kFlagPendingWrap = 0x40;
constexpr uint32_t kFlagView = 0x80;
constexpr uint32_t kFlagMmx = 0x1000000;

// The one record of the open graphics screen. Palette entries in
// mode_colors and device_palette are red | green << 8 | blue << 16.
struct ScreenContext {
    int mode;
    uint8_t** pages;
    int page_count;
    int work_page;
    uint8_t* visible_pixels;
    uint8_t** lines;
    int pitch;
    int target_pitch;
    ImageHeader* target;
    int lines_capacity;
    int bytes_per_pixel;
    uint32_t* mode_colors;     // 256 entries
    uint32_t* device_palette;  // 256 entries
    uint8_t* attribute_map;    // 16 entries
    uint8_t* dirty;            // height x scanline_factor entries
    const DisplayDriver* driver;
    int width, height;
    int depth;
    uint32_t color_mask;
    const PaletteRecord* palette_record;
    int scanline_factor;
    uint32_t fg_color, bg_color;
    float last_x, last_y;
    int text_column, text_row;
    const FontRecord* font;
    int clip_x, clip_y, clip_w, clip_h;
    int text_columns, text_rows;
    uint8_t* key_states;  // 128 entries
    int refresh_rate;
    uint32_t flags;
    TextCell** text_pages;
};

// The open screen, null in text mode.
ScreenContext* current_screen();

// The graphics operations behind clear_display and select_colors.
void clear_screen(int mode);
int set_colors(int foreground, int background);

// Key queue. post_key takes no lock: call it under the driver's lock or where
// no reader runs. take_key_posted returns and clears the flag that every post
// sets. read_key_string and sleep_ms are the graphics versions of poll_key and
// pause.
void post_key(int code);
int take_key_posted();
StringDescriptor* read_key_string();
void sleep_ms(int milliseconds);

}  // namespace vq

#include "vq/driver.h"
