// VQ graphics: the screen, colours, images, drawing, pages, palettes and block
// transfer. Include "vq/vq.h" rather than this header alone.
//
// Threads: every call here is made from the program's thread (the one that
// called set_screen_mode). The display runs on its own thread and only reads.
//
// No screen: until set_screen_mode opens a graphics screen (and again after
// mode 0), every drawing call returns at once and does nothing; calls with a
// result return null or 0 (put_image returns 1 and sets error 1).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <utility>
#include "vq/runtime.h"

namespace vq {

// ---- Screen modes -----------------------------------------------------------
//
//  mode  size        default depth  depths allowed        text grid  font  lines
//   0    text mode: no graphics screen (the console)
//   1    320 x 200   2 (4 colours)   2                     40 x 25   8x8    1
//   2    640 x 200   1 (2 colours)   1                     80 x 25   8x8    2
//   7    320 x 200   4 (16)          4                     40 x 25   8x8    1
//   8    640 x 200   4 (16)          4                     80 x 25   8x8    2
//   9    640 x 350   4 (16 of 64)    4                     80 x 25   8x14   1
//  10    640 x 350   1 (2)           1                     80 x 25   8x14   1
//  11    640 x 480   1 (2)           1                     80 x 30   8x16   1
//  12    640 x 480   4 (16 of 256)   4                     80 x 30   8x16   1
//  13    320 x 200   8 (256)         8                     40 x 25   8x8    1
//  14    320 x 240   8 (256)         8, 15, 16, 24, 32     40 x 30   8x8    1
//  15    400 x 300   8               8, 15, 16, 24, 32     50 x 37   8x8    1
//  16    512 x 384   8               8, 15, 16, 24, 32     64 x 24   8x16   1
//  17    640 x 400   8               8, 15, 16, 24, 32     80 x 25   8x16   1
//  18    640 x 480   8               8, 15, 16, 24, 32     80 x 30   8x16   1
//  19    800 x 600   8               8, 15, 16, 24, 32    100 x 37   8x16   1
//  20   1024 x 768   8               8, 15, 16, 24, 32    128 x 48   8x16   1
//  21   1280 x 1024  8               8, 15, 16, 24, 32    160 x 64   8x16   1
//
// Modes 3-6 do not exist. "lines" is the scanline repetition: the window shows
// each frame-buffer line that many times (modes 2 and 8 are shown 400 high).
// Depths 15 and 16 both give 16-bit pixels, 24 and 32 both 32-bit pixels.
constexpr int kModeText = 0;
constexpr int kMode320x200x4 = 1;
constexpr int kMode640x200x2 = 2;
constexpr int kMode320x200x16 = 7;
constexpr int kMode640x200x16 = 8;
constexpr int kMode640x350x16 = 9;
constexpr int kMode640x350x2 = 10;
constexpr int kMode640x480x2 = 11;
constexpr int kMode640x480x16 = 12;
constexpr int kMode320x200x256 = 13;
constexpr int kMode320x240 = 14;
constexpr int kMode400x300 = 15;
constexpr int kMode512x384 = 16;
constexpr int kMode640x400 = 17;
constexpr int kMode640x480 = 18;
constexpr int kMode800x600 = 19;
constexpr int kMode1024x768 = 20;
constexpr int kMode1280x1024 = 21;

// Screen flags for set_screen_mode (they combine with |).
constexpr int kScreenWindowed = 0;
constexpr int kScreenFullScreen = 1;  // the whole display instead of a window
constexpr int kScreenOpenGL = 2;      // an OpenGL window the program draws into itself (see flip);
                                      // also raises a depth below 16 to 16
constexpr int kScreenNoSwitch = 4;    // the user cannot switch between window and full screen
constexpr int kScreenStencil = 16;    // OpenGL: ask for a stencil buffer
constexpr int kScreenAccum = 32;      // OpenGL: ask for an accumulation buffer
constexpr int kScreenNullDriver = -1;  // alone: no display at all (drawing still works)
constexpr int kScreenAtExit = static_cast<int>(0x80000000u);  // used by the run-time's exit handler

// Opens a graphics screen, replaces the open one, or (mode 0) closes it and
// returns to the console. Pages are cleared to colour 0; the work page and
// the visible page are both page 0; the palette is the mode's default; the
// foreground is the brightest colour (15 at depth 8, white at 16 and 32) and
// the background 0.
//   mode: 0-21 (table above).  depth: bits per pixel, honoured for modes
//   14-21 only (8, 15, 16, 24, 32); anything else means the mode's default.
//   pages: number of pages, below 1 means 1.  flags: kScreen... values.
//   refresh_rate: Hz for full screen, 0 for any.
// error_code() is 0 afterwards on success, 1 for a mode outside 0-21 or 3-6
// (nothing changes) or when no display could be opened (the screen is then
// in text mode).
// The environment variable VQGFX names the display to try first ("null" for
// none). On Linux a window needs the desktop that DISPLAY or WAYLAND_DISPLAY
// names (other SDL video backends only when SDL_VIDEODRIVER names one);
// without it no display opens. The run-time closes an open screen by itself
// at exit.
void set_screen_mode(int mode, int depth, int pages, int flags, int refresh_rate);

// ---- Colours ----------------------------------------------------------------
//
// A colour argument is a 32-bit value whose meaning depends on the depth:
//   depth 1-8:  a palette index; only the low `depth` bits count.
//   depth 16:   0xAARRGGBB like depth 32; it is stored as RGB565 (red in
//               bits 11-15, green 5-10, blue 0-4) and the alpha byte is lost.
//   depth 32:   0xAARRGGBB: blue in bits 0-7, green 8-15, red 16-23, alpha in
//               24-31 (255 opaque). Pixels store it unchanged (little-endian:
//               blue byte first). Alpha only matters to put_image in
//               kPutAlpha mode with kAlphaPerPixel; 0xRRGGBB has alpha 0.
// kDefaultColor (0xFEFF00FF) means "not given": the current foreground (or
// background, where a call has that variant).
// The transparent colour (kPutTransparent, default fill of create_image) is
// index 0 at depths 1-8, magenta rgb(255, 0, 255) at 16 and 32 (alpha ignored).
// Palettes hold 8-bit red, green and blue per index (set_palette_entry, below);
// the screen record keeps each entry as red | green << 8 | blue << 16.

// A colour from 0-255 components (values outside are clamped); rgb() is
// opaque (alpha 255). For 16- and 32-bit screens; 8-bit screens take indices.
constexpr uint32_t rgba(int red, int green, int blue, int alpha) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(alpha) << 24 | c(red) << 16 | c(green) << 8 | c(blue);
}
constexpr uint32_t rgb(int red, int green, int blue) { return rgba(red, green, blue, 255); }
// The colour as select_colors takes it: select_colors reads a colour with
// bit 31 set (alpha 128 or more) as negative, "keep the current colour", so
// pass rgb() colours through this, which drops the alpha byte.
constexpr int without_alpha(uint32_t color) { return static_cast<int>(color & 0x00FFFFFFu); }
constexpr uint32_t kTransparent16 = 0xF81F;      // magenta as a 16-bit pixel
constexpr uint32_t kTransparent32 = 0x00FF00FF;  // magenta as a 32-bit pixel (alpha ignored)

// The colour as it is stored in a pixel of the open screen: a palette index
// masked to the depth, RGB565, or the 32-bit value. Without a screen the
// colour comes back unchanged.
uint32_t convert_color(uint32_t color);

// The current foreground and background: see select_colors (vq/runtime.h).

// ---- Images -----------------------------------------------------------------
//
// An image is one malloc'ed block: this 4-byte header, then the pixels, rows
// top to bottom without gaps, each width x bytes-per-pixel bytes, in the
// screen's pixel format (1 byte per pixel at depths 1-8, 2 at 16, 4 at 32).
// Programs may read and write the pixels directly.
struct ImageHeader {
    uint16_t bpp_and_width;  // bits 0-2 bytes per pixel, bits 3-15 width
    uint16_t image_height;
};
inline int image_width(const ImageHeader* h) { return h->bpp_and_width >> 3; }
inline int image_bpp(const ImageHeader* h) { return h->bpp_and_width & 7; }
inline int image_height(const ImageHeader* h) { return h->image_height; }
inline uint8_t* image_pixels(ImageHeader* h) { return reinterpret_cast<uint8_t*>(h) + 4; }

// A new image of width 1-8191 by height 1-65535 pixels in the open screen's
// pixel format, every pixel `color` (kDefaultColor: the transparent colour).
// Returns null without a screen, for a size out of range, or when memory is
// short (no error code). The caller owns the block and frees it with
// std::free (or holds it in an Image). The core never frees images; an image
// outlives screen changes but suits only screens of its pixel size.
ImageHeader* create_image(int width, int height, uint32_t color);

// An owning handle for an image: frees it when it goes out of scope. Moves,
// never copies. get() is the pointer the drawing calls take.
class Image {
public:
    Image() = default;
    // create_image(width, height, color); empty (false) on failure.
    explicit Image(int width, int height, uint32_t color = kDefaultColor)
        : image_(create_image(width, height, color)) {}
    // Takes ownership of a block from create_image (or null).
    static Image adopt(ImageHeader* image) {
        Image result;
        result.image_ = image;
        return result;
    }
    ~Image() { std::free(image_); }
    Image(Image&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}
    Image& operator=(Image&& other) noexcept {
        if (this != &other) {
            std::free(image_);
            image_ = std::exchange(other.image_, nullptr);
        }
        return *this;
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    ImageHeader* get() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }
    int width() const { return image_ ? image_width(image_) : 0; }
    int height() const { return image_ ? image_height(image_) : 0; }
    uint8_t* pixels() const { return image_ ? image_pixels(image_) : nullptr; }
    // Gives up ownership: the caller frees the block.
    ImageHeader* release() { return std::exchange(image_, nullptr); }

private:
    ImageHeader* image_ = nullptr;
};

// ---- Drawing ----------------------------------------------------------------
//
// Every drawing call takes a target: null for the screen's work page, or an
// image. Coordinates are pixels as floats, rounded half away from zero
// (2.5 -> 3, -0.5 -> -1), with (0, 0) the top-left corner; whatever falls
// outside the target is clipped. Each call remembers its last point, which
// relative coordinates start from.
//
// Coordinate kinds:
constexpr int kAbsolute = 0;          // (x, y) as given
constexpr int kRelative = 2;          // (x, y) added to the last point
constexpr int kSecondRelative = 1;    // two-point calls: second point added to the first
constexpr int kBothRelative = 3;      // two-point calls: first point relative, second added to it

// Draws one pixel. color: as above, kDefaultColor for the foreground (or the
// background when `background` is non-zero). coordinate_kind: kAbsolute or
// kRelative. The point becomes the last point even when it is clipped.
void plot_point(ImageHeader* target, float x, float y, uint32_t color, int coordinate_kind,
                int background);

// ---- Pages ------------------------------------------------------------------
//
// A screen has the pages asked for in set_screen_mode. Drawing goes to the
// work page; the display shows the visible page. Draw a frame on a hidden page
// and make it visible for flicker-free animation.
//
// Chooses the work page and the visible page (0-based). A negative value
// keeps that page; both negative means page 0 for both; an index beyond the
// pages is ignored. Showing another page is a pointer change: it copies no
// pixels and appears at the display's next refresh (within about 10 ms).
void set_pages(int work, int visible);

// ---- OpenGL screens ---------------------------------------------------------
//
// A screen opened with kScreenOpenGL is a window with an OpenGL context
// current on the program's thread: the program draws with its own OpenGL
// calls (link OpenGL) and the frame-buffer pages are not shown. flip presents
// the frame drawn since the last flip and handles the window's events (keys
// reach the key calls through it, so call it every frame). On other screens,
// or without a screen, it does nothing.
void flip();

// ---- Palettes (depths 1-8) --------------------------------------------------
//
// Sets palette index `index` (0-255; 0-15 in modes 1-11):
//   set_palette_entry(i, red, green, blue) with 0-255 components; the palette
//     keeps 6 bits each, so 255 shows as 254 and 128 as 129;
//   set_palette_entry(i, value, -1, -1) with a packed value: in modes 12-21
//     red | green << 8 | blue << 16 in 6-bit components (0-63); in modes
//     1-11 the number of one of the mode's built-in colours.
// A negative index restores the mode's default palette (in mode 1, -1 to -4
// choose one of its four colour sets). Does nothing at depths 16 and 32. The
// whole screen shows the new colours at the next refresh.
void set_palette_entry(int index, int color, int green, int blue);

// ---- Block transfer ---------------------------------------------------------
//
// Put modes: how each source pixel s combines with the target pixel d.
constexpr int kPutTransparent = 0;  // copy, skipping transparent-colour pixels
constexpr int kPutCopy = 1;         // d = s
constexpr int kPutInvert = 2;       // d = NOT s (inverted copy)
constexpr int kPutAnd = 3;          // d = d AND s
constexpr int kPutOr = 4;           // d = d OR s
constexpr int kPutXor = 5;          // d = d XOR s
constexpr int kPutAlpha = 6;        // blend by `alpha` (32- and 16-bit screens)
constexpr int kPutCustom = 7;       // d = blender(s, d)
// `alpha` for kPutAlpha: 1-254 blends the whole image by that much (255 draws
// like kPutTransparent, 0 draws nothing; transparent pixels are skipped);
// kAlphaPerPixel blends by each source pixel's alpha byte on 32-bit screens
// (no transparent colour) and is a plain copy on 16- and 8-bit screens. On
// 8-bit screens a constant alpha draws like kPutTransparent.
constexpr int kAlphaPerPixel = -1;

// A blending function for kPutCustom: gets the source and the target pixel as
// 0xAARRGGBB (16-bit pixels widened to 8 bits per channel, 8-bit pixels as
// the index) and returns the new pixel in the same form. Called once per
// pixel, on the program's thread.
using CustomBlender = uint32_t (*)(uint32_t source, uint32_t destination);

// Copies a block of `source` onto `target` (null: the work page) with its
// top-left corner at (x, y), clipped to the target.
//   x1, y1, x2, y2: the source region, corners inclusive in either order and
//     clamped to the image; x1 = kOmitted takes the whole image.
//   coordinate_kind: kAbsolute or kRelative; (x, y) becomes the last point.
//   mode: a kPut... value (any other is kPutCopy).  alpha: for kPutAlpha.
//   blender: for kPutCustom (null: a plain copy).
// Returns 0, also when nothing was drawn; 1 with error_code() = 1 when no
// screen is open or the source's pixel size is not the screen's.
// The source is read as given: it must be a valid image.
int put_image(ImageHeader* target, float x, float y, const ImageHeader* source, int x1, int y1,
              int x2, int y2, int coordinate_kind, int mode, int alpha, CustomBlender blender);

// The common case: the whole of `source` at (x, y).
inline int put_image(ImageHeader* target, float x, float y, const ImageHeader* source,
                     int mode = kPutCopy, int alpha = kAlphaPerPixel,
                     CustomBlender blender = nullptr) {
    return put_image(target, x, y, source, kOmitted, 0, 0, 0, kAbsolute, mode, alpha, blender);
}

// ---- Keys on the graphics screen only ---------------------------------------
//
// Programs read keys with key_available, await_key and poll_key
// (vq/runtime.h), which work on the console and on a graphics screen alike.
// The calls below read the graphics screen's key queue only; without a screen
// they return 0.

// Non-zero while the key with this PC scan code (0-127, see vq/keys.h) is
// held down, else 0. Codes outside 0-127 give 0.
int key_down(int scan_code);
// The next key code from the queue (see vq/keys.h), or 0 when none waits.
int pop_key();
// Waits for a key and returns its code.
int wait_key();
// 1 when a key waits in the queue, else 0. Needs an open screen.
int key_waiting();

}  // namespace vq

// The run-time's own records behind these calls.
#include "vq/detail/screen.h"
