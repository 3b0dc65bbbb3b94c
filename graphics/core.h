// Internal state and helpers shared by the graphics core.
#pragma once
#include <cstddef>
#include <cstdint>
#include "vq/graphics.h"
#include "vq/runtime.h"

namespace vq {

// The process-wide pointer to the open screen; null in text mode.
extern ScreenContext* screen_context;

// Mode table: eight 32-bit words per row. The palette word is the colour
// count of the palette, the font word the glyph height.
struct ModeRow {
    int32_t width, height, depth, scanline_factor;
    uint32_t palette_colors, font_height;
    int32_t text_columns, text_rows;
};
constexpr int kModeCount = 22;
extern const ModeRow mode_table[kModeCount];

// Built-in data: fonts and palettes, expanded once.
constexpr size_t kBuiltinSize = 10742;
constexpr size_t kFont8Offset = 0, kFont14Offset = 2048, kFont16Offset = 5632;
constexpr size_t kPal2Offset = 9728, kPal16Offset = 9734, kPal64Offset = 9782,
                 kPal256Offset = 9974;
// Decodes the 12-bit code format into out (at most capacity bytes). Returns 0
// and the length on success, -1 on any error.
int decode_builtin_block(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity,
                         size_t* out_size);
extern const uint8_t builtin_block[];
extern const size_t builtin_block_size;
// Expands the block on first call; returns the 10,742 bytes (null on failure).
const uint8_t* builtin_data();
const PaletteRecord* palette_record_for(uint32_t colors);  // 2, 16, 64 or 256
const FontRecord* font_record_for(uint32_t height);        // 8, 14 or 16

// The window title, from the executable's name (at most 127 bytes).
const char* window_title();

// Blitters' 2048-byte 16-bit conversion table, owned by set_screen_mode.
extern uint32_t* blitter_table;

// Lock protocol of every drawing operation.
void begin_draw();
void end_draw();

// Per-depth routines, chosen once per set-up.
extern void (*put_pixel)(int x, int y, uint32_t value);
extern void* (*fill_pixels)(void* destination, uint32_t value, size_t count);
extern void (*copy_pixels)(void* destination, const void* source, size_t count);
// Byte fill and copy: vector versions where the processor has them.
extern void* (*byte_fill)(void* destination, int value, size_t count);
extern void* (*byte_copy)(void* destination, const void* source, size_t count);
// Chooses the routines above for the screen's depth and sets kFlagMmx.
void select_pixel_routines(ScreenContext* s);
bool cpu_has_mmx();

// Drawing target, coordinates, clipping.
void select_target(ImageHeader* image);
void resolve_points(int coordinate_flags, float& x, float& y, float* x2 = nullptr,
                    float* y2 = nullptr);
void to_pixel(float x, float y, int& px, int& py);
void normalize_rect(int& x1, int& y1, int& x2, int& y2);

// Puts the text operations of the graphics core into their hook slots.
void fill_text_hooks(RuntimeHooks& hooks);

// Fills the work page's text cells with spaces in the current colours.
void reset_text_cells(ScreenContext* s);

}  // namespace vq
