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

// Lock protocol of every drawing operation: begin_draw takes the driver's lock
// unless an outer operation holds it (kFlagLocked / kFlagLockOwned); end_draw
// releases it only when begin_draw took it. Pairs nest: only the outermost
// end_draw releases.
void begin_draw();
void end_draw();

// True while the drawing target is the visible page (its writes must mark
// lines dirty).
inline bool target_is_visible(const ScreenContext* s) { return s->lines[0] == s->visible_pixels; }
// Sets `count` dirty flags from line `first` to 1 (cut to the screen).
void mark_lines_dirty(ScreenContext* s, int first, int count);
// Where clear_screen reads the view-print range: the console's
// view_print_range unless a test puts its own source here.
extern void (*read_view_print_range)(int* first, int* last);

// Per-depth routines, chosen once per set-up. put_pixel writes through the
// current target's line table and checks nothing; fill_pixels stores `count`
// pixel values; copy_pixels copies `count` pixels (regions must not overlap).
extern void (*put_pixel)(int x, int y, uint32_t value);
extern void* (*fill_pixels)(void* destination, uint32_t value, size_t count);
extern void (*copy_pixels)(void* destination, const void* source, size_t count);
// Byte fill and copy: vector versions where the processor has them, with the
// results of memset and memcpy.
extern void* (*byte_fill)(void* destination, int value, size_t count);
extern void* (*byte_copy)(void* destination, const void* source, size_t count);
// Chooses the routines above for the screen's depth and sets kFlagMmx.
void select_pixel_routines(ScreenContext* s);

// One set of byte and pattern routines for one instruction set. The plain set
// defines the results; each vector set must match it byte for byte.
struct ByteRoutines {
    const char* name;
    bool (*available)();  // does this processor run it?
    void* (*fill)(void* destination, int value, size_t count);
    void* (*copy)(void* destination, const void* source, size_t count);
    // `count` 16-bit or 32-bit stores of the low bits of `value`.
    void* (*fill16)(void* destination, uint32_t value, size_t count);
    void* (*fill32)(void* destination, uint32_t value, size_t count);
};
// The sets built into this program, best first, ending with the plain set.
// Each vector set is null where the build has no code for it.
const ByteRoutines* avx2_byte_routines();
const ByteRoutines* sse2_byte_routines();
const ByteRoutines* mmx_byte_routines();
const ByteRoutines& plain_byte_routines();
// The set chosen for this processor.
const ByteRoutines& chosen_byte_routines();

// Colours.
// The colour that create_image fills with by default and put_image treats as
// transparent: 0 at 1 byte per pixel, else magenta converted.
uint32_t mask_color();

// Drawing target, coordinates, clipping.
// Makes the image (or the screen's work page for null) the drawing target.
// Returns false when nothing may be drawn into the target: an image whose
// pixel size is not the screen's, or whose line table could not be made. The
// clip rectangle is then empty, so clipped drawing writes nothing either.
bool select_target(ImageHeader* image);
// Applies relative coordinates and updates the last point. Flags 1 and 3 need
// the second point; without one they leave the point absolute.
void resolve_points(int coordinate_flags, float& x, float& y, float* x2 = nullptr,
                    float* y2 = nullptr);
// Pixel coordinates never leave [-kPixelLimit, kPixelLimit]: a coordinate
// that is NaN, infinite or beyond that range lands outside every clip
// rectangle, and sums with image sizes cannot overflow int.
constexpr int kPixelLimit = 1 << 30;
void to_pixel(float x, float y, int& px, int& py);
void normalize_rect(int& x1, int& y1, int& x2, int& y2);
// The clip rectangle cut to the pixels of the current target (the work page
// or the image), as half-open bounds: drawing stays inside the target
// whatever the rectangle holds.
struct ClipBounds {
    int64_t left, top, right, bottom;
};
inline ClipBounds clip_bounds(const ScreenContext* s) {
    const int64_t width = s->target ? image_width(s->target) : s->width;
    const int64_t height = s->target ? image_height(s->target) : s->height;
    const int64_t left = s->clip_x, top = s->clip_y;
    return {left > 0 ? left : 0, top > 0 ? top : 0,
            left + s->clip_w < width ? left + s->clip_w : width,
            top + s->clip_h < height ? top + s->clip_h : height};
}
inline bool inside_clip(const ScreenContext* s, int x, int y) {
    const ClipBounds b = clip_bounds(s);
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// Puts the text operations of the graphics core into their hook slots.
void fill_text_hooks(RuntimeHooks& hooks);

// Fills the work page's text cells with spaces in the current colours.
void reset_text_cells(ScreenContext* s);

}  // namespace vq
