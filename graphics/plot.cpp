// Colour state and point plotting: colour conversion, the current colours, the
// drawing target, coordinates and clipping, and plot_point.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include "graphics/colors.h"
#include "graphics/drawing.h"
#include "graphics/pixels/pixel_routines.h"
#include "graphics/screen_state.h"
#include "graphics/target.h"
#include "runtime/platform.h"

namespace vq {

namespace {

// The screen's clip rectangle while an image is the target.
struct ClipRect {
    int x, y, w, h;
} saved_clip;

// Header words of the image that is the current target, as read when it was
// selected, and whether it could be drawn on. A target whose header no longer
// matches (the block was freed and another image took its place) is selected
// afresh.
uint16_t selected_width_word, selected_height_word;
bool selected_usable;

// Room in `lines` for `height` entries; false when it cannot be made.
bool reserve_lines(ScreenContext* s, int height) {
    if (s->lines_capacity >= height) return true;
    auto* lines = static_cast<uint8_t**>(std::malloc(static_cast<size_t>(height) * sizeof(uint8_t*)));
    if (!lines) return false;
    std::free(s->lines);
    s->lines = lines;
    s->lines_capacity = height;
    return true;
}

// Rounds half away from zero, exactly (the sum is formed in double, where it
// cannot round). NaN and values beyond the limit go to the limit.
inline int round_coordinate(float v) {
    constexpr float limit = kPixelLimit;
    if (v >= -limit && v <= limit) {  // false for NaN
        const double d = v;
        return static_cast<int>(d > 0 ? d + 0.5 : d - 0.5);
    }
    return v > 0 ? kPixelLimit : -kPixelLimit;
}

// Coordinates that round_short takes: 0 <= v < 65536 (not -0, not NaN). For
// such floats the bit pattern grows with the value.
constexpr uint32_t kShortLimitBits = std::bit_cast<uint32_t>(65536.0f);
inline bool short_coordinate(float v) { return std::bit_cast<uint32_t>(v) < kShortLimitBits; }

// round_coordinate for short_coordinate values. Rounding half up depends only
// on whether the fraction reaches 1/2, which truncating 2v keeps: the result
// is (trunc(2v) + 1) / 2. 2v is exact and below 2^17.
inline int round_short(float v) {
#if defined(__SSE_MATH__)
    return (static_cast<int>(v + v) + 1) >> 1;
#else
    // From the bits of v: no conversion instruction, which on the x87 unit
    // switches the rounding mode twice. v = significand * 2^(exponent - 150),
    // so trunc(2v) = significand >> (149 - exponent): at least 7 (v < 2^16),
    // and from 25 on (v < 1/4, zero, subnormal) it gives 0, as 31 does.
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    const uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
    const uint32_t shift = std::min(149u - (bits >> 23), 31u);
    return static_cast<int>(((significand >> shift) + 1) >> 1);
#endif
}

// The coordinate v in pixels from the clip origin `origin`, kept inside the
// limit whatever the origin holds.
inline int pixel_coordinate(float v, int origin) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{round_coordinate(v)} + origin, -kPixelLimit, kPixelLimit));
}

// Whether the image is the current target, selected with its present header.
inline bool image_still_selected(const ScreenContext* s, const ImageHeader* image) {
    return s->target == image && (s->flags & kFlagImageTarget) &&
           image->bpp_and_width == selected_width_word && image->image_height == selected_height_word;
}

// Asks for the cache line at `address` ahead of a write there. 32-bit x86
// builds have no prefetch instruction in their base set; there it is used
// only where the processor has it.
#if defined(__i386__) && !defined(__SSE__)
const bool processor_prefetches = platform::cpu_has_sse2();
inline void prefetch_for_write(uintptr_t address) {
    if (processor_prefetches) asm volatile("prefetcht0 (%0)" : : "r"(address));
}
#else
inline void prefetch_for_write(uintptr_t address) { __builtin_prefetch(reinterpret_cast<const void*>(address), 1); }
#endif

// Keeps the point that relative coordinates start from. Two 4-byte stores,
// never merged into one: the context is only 16-byte aligned, so the pair can
// straddle a cache line or a page, where a single 8-byte store costs a plot
// several times over.
inline void keep_last_point(ScreenContext* s, float x, float y) {
    *static_cast<volatile float*>(&s->last_x) = x;
    *static_cast<volatile float*>(&s->last_y) = y;
}

// resolve_points on the open screen.
inline void apply_coordinate_flags(ScreenContext* s, int coordinate_flags, float& x, float& y, float* x2,
                                   float* y2) {
    const bool second = x2 && y2;
    switch (coordinate_flags) {
    case 1:
        if (second) {
            *x2 += x;
            *y2 += y;
        }
        break;
    case 3:
        // Without a second point the point stays absolute.
        if (second) {
            x += s->last_x;
            y += s->last_y;
            *x2 += x;
            *y2 += y;
        }
        break;
    case 2:
    case 5:
        x += s->last_x;
        y += s->last_y;
        break;
    default:
        break;
    }
    keep_last_point(s, second ? *x2 : x, second ? *y2 : y);
}

}  // namespace

uint32_t convert_color(uint32_t color) {
    const ScreenContext* s = screen_context;
    if (!s) return color;
    uint32_t value = color;
    if (s->bytes_per_pixel == 2) {
        const uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
        value = (blue >> 3) | ((green << 3) & 0x07E0) | ((red << 8) & 0xF800);
    }
    return value & s->color_mask;
}

uint32_t mask_color() {
    const ScreenContext* s = screen_context;
    if (!s || s->bytes_per_pixel == 1) return 0;
    return convert_color(0xFF00FF);
}

namespace {

// set_colors in the modes whose colours live in the palette: 1, 7, 8 and 9.
// Returns `previous`, so that set_colors ends with the call.
[[gnu::noinline]] int set_palette_mode_colors(ScreenContext* s, int foreground, int background, int previous) {
    if (s->mode == 1) {
        // The background picks one of the four attribute maps; the foreground
        // the colour that index 0 shows.
        if (background >= 0)
            set_palette_entry(static_cast<int>(static_cast<uint32_t>(background) | 0xFFFFFFFCu), 0, 0, 0);
        if (foreground >= 0) set_palette_entry(0, foreground, -1, -1);
        return previous;
    }
    if (foreground >= 0) s->fg_color = static_cast<uint32_t>(foreground) & 15;
    if (background >= 0) set_palette_entry(0, background, -1, -1);
    return previous;
}

// A caller's colour in the frame-buffer encoding, as set_colors stores it.
inline uint32_t encode_color(const ScreenContext* s, int c) {
    return s->depth > 8 ? convert_color(static_cast<uint32_t>(c)) : static_cast<uint32_t>(c) & s->color_mask;
}

}  // namespace

int set_colors(int foreground, int background) {
    ScreenContext* s = screen_context;
    if (!s) return 0;
    const int previous = static_cast<int>(s->fg_color | (s->bg_color << 16));
    if (s->mode == 1 || (s->mode >= 7 && s->mode <= 9))
        return set_palette_mode_colors(s, foreground, background, previous);
    // Kept free of calls: programs change the colour before every point.
    if (foreground >= 0) s->fg_color = encode_color(s, foreground);
    if (background >= 0) s->bg_color = encode_color(s, background);
    return previous;
}

bool select_target(ImageHeader* image) {
    ScreenContext* s = screen_context;
    if (!s) return false;
    if (!image) {
        if (s->flags & kFlagImageTarget) {
            s->clip_x = saved_clip.x;
            s->clip_y = saved_clip.y;
            s->clip_w = saved_clip.w;
            s->clip_h = saved_clip.h;
            s->target_pitch = s->pitch;
            uint8_t* page = s->pages[s->work_page];
            for (int i = 0; i < s->height; ++i)
                s->lines[i] = page + static_cast<size_t>(i) * static_cast<size_t>(s->pitch);
            s->flags &= ~kFlagImageTarget;
        }
        s->target = nullptr;
        return true;
    }
    if (image_still_selected(s, image)) return selected_usable;

    if (!(s->flags & kFlagImageTarget)) saved_clip = {s->clip_x, s->clip_y, s->clip_w, s->clip_h};
    s->flags |= kFlagImageTarget;
    s->target = image;
    selected_width_word = image->bpp_and_width;
    selected_height_word = image->image_height;
    const int width = image_width(image), height = image_height(image);
    s->clip_x = s->clip_y = 0;
    // An image of another pixel size, or one whose line table cannot be
    // made, gets an empty clip rectangle and is not drawn into.
    if (image_bpp(image) != s->bytes_per_pixel || !reserve_lines(s, height)) {
        s->clip_w = s->clip_h = 0;
        selected_usable = false;
        return false;
    }
    s->clip_w = width;
    s->clip_h = height;
    s->target_pitch = width * s->bytes_per_pixel;
    uint8_t* pixels = image_pixels(image);
    for (int i = 0; i < height; ++i)
        s->lines[i] = pixels + static_cast<size_t>(i) * static_cast<size_t>(s->target_pitch);
    selected_usable = true;
    return true;
}

void resolve_points(int coordinate_flags, float& x, float& y, float* x2, float* y2) {
    if (ScreenContext* s = screen_context) apply_coordinate_flags(s, coordinate_flags, x, y, x2, y2);
}

void to_pixel(float x, float y, int& px, int& py) {
    const ScreenContext* s = screen_context;
    px = pixel_coordinate(x, s ? s->clip_x : 0);
    py = pixel_coordinate(y, s ? s->clip_y : 0);
}

void normalize_rect(int& x1, int& y1, int& x2, int& y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
}

namespace {

// plot_point on the open screen, for every case.
[[gnu::noinline]] void plot_point_general(ScreenContext* s, ImageHeader* target, float x, float y,
                                          uint32_t value, int coordinate_flags) {
    if (!select_target(target)) return;
    apply_coordinate_flags(s, coordinate_flags, x, y, nullptr, nullptr);
    const int px = pixel_coordinate(x, s->clip_x), py = pixel_coordinate(y, s->clip_y);
    if (!inside_clip(s, px, py)) return;
    if (s->flags & kFlagImageTarget) {
        // An image is the program's own memory, which no display reads: it is
        // written without the driver's lock and has no dirty lines.
        put_pixel(px, py, value);
        return;
    }
    begin_draw();
    put_pixel(px, py, value);
    if (target_is_visible(s)) s->dirty[py] = 1;
    end_draw();
}

// Stores one pixel value of `bytes` bytes.
inline void store_pixel(uint8_t* p, int bytes, uint32_t value) {
    if (bytes == 4) {
        std::memcpy(p, &value, 4);
    } else if (bytes == 2) {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        *p = static_cast<uint8_t>(value);
    }
}

}  // namespace

void plot_point(ImageHeader* target, float x, float y, uint32_t color, int coordinate_flags,
                int background) {
    ScreenContext* s = screen_context;
    if (!s) return;
    const uint32_t value =
        color == kDefaultColor ? (background ? s->bg_color : s->fg_color) : convert_color(color);
    // The common case of a program filling an image point by point: the image
    // of the last call, absolute coordinates, the clip rectangle at the origin
    // (as selecting the image set it) and the point at or right of it and
    // below it. It gives what the general path gives, with less work.
    if (target && image_still_selected(s, target) && selected_usable && coordinate_flags != 2 &&
        coordinate_flags != 5 && (s->clip_x | s->clip_y) == 0 && short_coordinate(x) && short_coordinate(y)) {
        keep_last_point(s, x, y);
        const int px = round_short(x), py = round_short(y);
        const int width = image_width(target), bpp = image_bpp(target);
        if (px < std::min(s->clip_w, width) && py < std::min(s->clip_h, image_height(target))) {
            uint8_t* p = image_pixels(target) + (static_cast<size_t>(py) * width + px) * bpp;
            store_pixel(p, bpp, value);
            // A program filling an image column by column writes there next.
            prefetch_for_write(reinterpret_cast<uintptr_t>(p) + 16u * width * bpp);
        }
        return;
    }
    plot_point_general(s, target, x, y, value, coordinate_flags);
}

}  // namespace vq
