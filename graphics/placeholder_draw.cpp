// Placeholder until the drawing core lands.
#include <cstring>
#include "graphics/core.h"

namespace vq {
// Capture-free lambdas convert to plain function pointers; all of them do nothing.
void (*put_pixel)(int, int, uint32_t) = [](int, int, uint32_t) {};
void* (*fill_pixels)(void*, uint32_t, size_t) = [](void* d, uint32_t, size_t) { return d; };
void (*copy_pixels)(void*, const void*, size_t) = [](void*, const void*, size_t) {};
void* (*byte_fill)(void*, int, size_t) = std::memset;
void* (*byte_copy)(void*, const void*, size_t) = std::memcpy;
void select_pixel_routines(ScreenContext*) {}
bool cpu_has_mmx() { return false; }
void begin_draw() {
    ScreenContext* s = screen_context;
    // The driver is locked only when neither flag is set. A nested begin_draw therefore takes no
    // second lock, and the first end_draw releases it.
    if (!(s->flags & (kFlagLocked | kFlagLockOwned))) {
        s->driver->lock();
        s->flags |= kFlagLocked | kFlagLockOwned;
    }
}
void end_draw() {
    ScreenContext* s = screen_context;
    // Only a lock this pair took is released; a lock held with kFlagLocked alone is left in place.
    if (s->flags & kFlagLockOwned) {
        s->driver->unlock();
        s->flags &= ~(kFlagLocked | kFlagLockOwned);
    }
}
void select_target(ImageHeader*) {}
void resolve_points(int, float&, float&, float*, float*) {}
void to_pixel(float, float, int& px, int& py) { px = py = 0; }
void normalize_rect(int&, int&, int&, int&) {}
uint32_t convert_color(uint32_t c) { return c; }
int set_colors(int, int) { return 0; }
void plot_point(ImageHeader*, float, float, uint32_t, int, int) {}
void set_pages(int, int) {}
void clear_screen(int) {}
void set_palette_entry(int, int, int, int) {}
ImageHeader* create_image(int, int, uint32_t) { return nullptr; }
}  // namespace vq
