// The drawing target, coordinates and clipping: where a drawing operation may
// write.
#pragma once
#include <cstdint>
#include "vq/graphics.h"

namespace vq {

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

}  // namespace vq
