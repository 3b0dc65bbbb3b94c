// put_image: copies a block of an image onto the drawing target under one of
// eight modes, through the routine table of blend.h.
#include <cstdint>
#include <cstdlib>
#include "graphics/blend/blend.h"
#include "graphics/drawing.h"
#include "graphics/screen_state.h"
#include "graphics/target.h"
#include "runtime/errors.h"

namespace vq {

namespace {

// Limits v to 0..high: clamp(-3, 9) gives 0 and clamp(12, 9) gives 9.
int clamp(int v, int high) { return v < 0 ? 0 : v > high ? high : v; }

// Returns 0 when the block was drawn or there was nothing to draw, and an error code otherwise.
int transfer(ImageHeader* target, float x, float y, const ImageHeader* source, int x1, int y1,
             int x2, int y2, int coordinate_kind, int mode, int alpha, CustomBlender blender) {
    ScreenContext* s = screen_context;
    if (!s) return kErrIllegalCall;
    // False for a target image of another pixel size: it would be written
    // past its block.
    const bool target_usable = select_target(target);
    // This must follow select_target, which sets clip_x and clip_y, because to_pixel offsets by
    // them.
    resolve_points(coordinate_kind, x, y);
    int px = 0, py = 0;
    to_pixel(x, y, px, py);

    const int bpp = s->bytes_per_pixel;
    if (!source) return kErrIllegalCall;
    const int source_bpp = image_bpp(source);
    // A source pixel size of 0 is accepted with any target depth.
    if (source_bpp != 0 && source_bpp != bpp) return kErrIllegalCall;
    if (!target_usable) return kErrIllegalCall;

    int w = image_width(source), h = image_height(source);
    if (w == 0 || h == 0) return 0;
    std::ptrdiff_t source_pitch = static_cast<std::ptrdiff_t>(w) * bpp;
    // The pixels start 4 bytes past the start of the header.
    const uint8_t* src = reinterpret_cast<const uint8_t*>(source) + 4;

    // kOmitted means the whole source image. Otherwise the corners are ordered and clamped into
    // it: with w = 10, x1 = -5 and x2 = 20 become 0 and 9, so w stays 10.
    if (x1 != kOmitted) {
        normalize_rect(x1, y1, x2, y2);
        x1 = clamp(x1, w - 1);
        x2 = clamp(x2, w - 1);
        y1 = clamp(y1, h - 1);
        y2 = clamp(y2, h - 1);
        w = x2 - x1 + 1;
        h = y2 - y1 + 1;
        src += y1 * source_pitch + static_cast<std::ptrdiff_t>(x1) * bpp;
    }
    if (w <= 0 || h <= 0) return 0;

    // Clip in 64 bits: the pixel position may lie anywhere in the int range.
    int64_t bx = px, by = py, bw = w, bh = h;
    const ClipBounds clip = clip_bounds(s);
    const int64_t left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
    if (right <= left || bottom <= top) return 0;
    if (bx + bw <= left || right <= bx || by + bh <= top || bottom <= by) return 0;
    // Example: with top = 0, by = -3 and bh = 10, bh becomes 7, src skips 3 source rows, and by
    // becomes 0.
    if (by < top) {
        bh -= top - by;
        src += (top - by) * source_pitch;
        by = top;
    }
    if (by + bh > bottom) bh -= by + bh - bottom;
    if (bx < left) {
        bw -= left - bx;
        src += (left - bx) * bpp;
        bx = left;
    }
    if (bx + bw > right) bw -= bx + bw - right;

    // The blend table is refilled only when the screen depth differs from the one it was built
    // for.
    if (s->depth != blend_routine_table.depth) fill_blend_routine_table(s->depth);
    const BlendRoutineTable& t = blend_routine_table;
    BlendRoutine routine = t.copy;
    // The cast through unsigned maps any unknown mode to the default branch, which copies.
    switch (static_cast<PutMode>(static_cast<unsigned>(mode))) {
        case PutMode::transparent: routine = t.transparent; break;
        case PutMode::copy: routine = t.copy; break;
        case PutMode::invert: routine = t.invert; break;
        case PutMode::bit_and: routine = t.bit_and; break;
        case PutMode::bit_or: routine = t.bit_or; break;
        case PutMode::bit_xor: routine = t.bit_xor; break;
        case PutMode::alpha:
            // A negative alpha means per-pixel alpha, and 0 draws nothing. Otherwise only the low
            // byte is used (300 becomes 44), and 255 is drawn as transparent.
            if (alpha < 0) {
                routine = t.alpha_per_pixel;
            } else if (alpha == 0) {
                return 0;
            } else {
                alpha &= 0xFF;
                routine = alpha == 255 ? t.transparent : t.alpha_constant;
            }
            break;
        case PutMode::custom:
            // The blender is stored in the table, where the custom routine reads it.
            blend_routine_table.blender = blender;
            routine = blender ? t.custom : t.copy;  // no blender: a plain copy
            break;
        default: break;  // other modes copy
    }

    const int x0 = static_cast<int>(bx), y0 = static_cast<int>(by);
    const int width = static_cast<int>(bw), height = static_cast<int>(bh);
    // The destination comes from the line table, which select_target pointed at either the screen
    // page or the image.
    uint8_t* dst = s->lines[y0] + static_cast<std::ptrdiff_t>(x0) * bpp;

    // A block put onto its own image reads the source as it was before the
    // call: overlapping rows are copied aside first.
    const size_t row_bytes = static_cast<size_t>(width) * bpp;
    const uintptr_t src_lo = reinterpret_cast<uintptr_t>(src);
    // Both high bounds are one past the last byte of their last row, so the test below compares
    // half-open ranges.
    const uintptr_t src_hi = src_lo + static_cast<size_t>(height - 1) * source_pitch + row_bytes;
    const uintptr_t dst_lo = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t dst_hi =
        dst_lo + static_cast<size_t>(height - 1) * static_cast<size_t>(s->target_pitch) + row_bytes;
    uint8_t* snapshot = nullptr;
    if (src_lo < dst_hi && dst_lo < src_hi) {
        snapshot = static_cast<uint8_t*>(std::malloc(row_bytes * static_cast<size_t>(height)));
        // If the aside copy cannot be made, nothing is drawn.
        if (!snapshot) return kErrIllegalCall;
        for (int i = 0; i < height; ++i)
            std::memcpy(snapshot + i * row_bytes, src + i * source_pitch, row_bytes);
        src = snapshot;
        source_pitch = static_cast<std::ptrdiff_t>(row_bytes);
    }

    begin_draw();
    routine(src, dst, width, height, static_cast<int>(source_pitch), alpha);
    // Only a visible screen target gets dirty lines; images and hidden pages do not.
    if (target_is_visible(s)) mark_lines_dirty(s, y0, height);
    end_draw();
    // free on nullptr does nothing when no snapshot was taken.
    std::free(snapshot);
    return 0;
}

}  // namespace

int put_image(ImageHeader* target, float x, float y, const ImageHeader* source, int x1, int y1,
              int x2, int y2, int coordinate_kind, int mode, int alpha, CustomBlender blender) {
    // Every result of transfer goes through report_error, including 0.
    return report_error(
        transfer(target, x, y, source, x1, y1, x2, y2, coordinate_kind, mode, alpha, blender));
}

}  // namespace vq
