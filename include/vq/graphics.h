// Graphics core: screen, images, colours, drawing, pages, block transfer, keys.
#pragma once
#include <cstdint>
#include "vq/driver.h"

namespace vq {

// 4 bytes in front of an image's pixels; both fields are read unsigned.
struct ImageHeader {
    uint16_t bpp_and_width;  // bits 0-2 bytes per pixel, bits 3-15 width
    uint16_t image_height;
};
inline int image_width(const ImageHeader* h) { return h->bpp_and_width >> 3; }
inline int image_bpp(const ImageHeader* h) { return h->bpp_and_width & 7; }
inline int image_height(const ImageHeader* h) { return h->image_height; }
inline uint8_t* image_pixels(ImageHeader* h) { return reinterpret_cast<uint8_t*>(h) + 4; }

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

// The one record of the open graphics screen.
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

// Opens, replaces or closes the graphics screen. Errors: error_code() = 1.
void set_screen_mode(int mode, int depth, int pages, int flags, int refresh_rate);

// Images (the block is released with free()).
ImageHeader* create_image(int width, int height, uint32_t color);

// Colours and plotting.
uint32_t convert_color(uint32_t color);
int set_colors(int foreground, int background);
void plot_point(ImageHeader* target, float x, float y, uint32_t color, int coordinate_flags,
                int background);

// Pages and clearing.
void set_pages(int work, int visible);
void clear_screen(int mode);
// Presents the frame drawn with OpenGL and handles the window's events; no effect on other screens.
void flip();

// Palettes.
void set_palette_entry(int index, int color, int green, int blue);

// Block transfer.
using CustomBlender = uint32_t (*)(uint32_t source, uint32_t destination);
int put_image(ImageHeader* target, float x, float y, const ImageHeader* source, int x1, int y1,
              int x2, int y2, int coordinate_kind, int mode, int alpha, CustomBlender blender);

// Key queue. post_key takes no lock: call it under the driver's lock or where
// no reader runs.
void post_key(int code);
int pop_key();
int take_key_posted();
StringDescriptor* read_key_string();
int wait_key();
int key_waiting();
int key_down(int scan_code);
void sleep_ms(int milliseconds);

}  // namespace vq
