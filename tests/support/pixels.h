// Pixels of pages and images at any depth, and the dirty-line flags, as the
// suites read and write them directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "vq/graphics.h"

namespace vqtest {

// A pixel of `bytes` bytes (1, 2 or 4) in the frame buffer's byte order.
inline uint32_t load_pixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bytes));
    return v;
}
inline void store_pixel(uint8_t* p, uint32_t v, int bytes) {
    std::memcpy(p, &v, static_cast<size_t>(bytes));
}

// (x, y) of a page of the screen; the page's pitch and pixel size.
inline uint8_t* page_address(const vq::ScreenContext* s, const uint8_t* pixels, int x, int y) {
    return const_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * s->pitch +
           static_cast<size_t>(x) * s->bytes_per_pixel;
}
inline uint32_t page_pixel(const vq::ScreenContext* s, int page, int x, int y) {
    return load_pixel(page_address(s, s->pages[page], x, y), s->bytes_per_pixel);
}
inline void set_page_pixel(vq::ScreenContext* s, int page, int x, int y, uint32_t v) {
    store_pixel(page_address(s, s->pages[page], x, y), v, s->bytes_per_pixel);
}
// The same on the page the display shows.
inline uint32_t visible_pixel(const vq::ScreenContext* s, int x, int y) {
    return load_pixel(page_address(s, s->visible_pixels, x, y), s->bytes_per_pixel);
}
inline void set_visible_pixel(vq::ScreenContext* s, int x, int y, uint32_t v) {
    store_pixel(page_address(s, s->visible_pixels, x, y), v, s->bytes_per_pixel);
}

// (x, y) of an image, by the pixel size and width in its header.
inline uint8_t* image_address(vq::ImageHeader* image, int x, int y) {
    const int bytes = image->bpp_and_width & 7;
    return vq::image_pixels(image) +
           (static_cast<size_t>(y) * static_cast<size_t>(vq::image_width(image)) + static_cast<size_t>(x)) *
               static_cast<size_t>(bytes);
}
inline uint32_t image_pixel(vq::ImageHeader* image, int x, int y) {
    return load_pixel(image_address(image, x, y), image->bpp_and_width & 7);
}
inline void set_image_pixel(vq::ImageHeader* image, int x, int y, uint32_t v) {
    store_pixel(image_address(image, x, y), v, image->bpp_and_width & 7);
}

// True when every byte of the page is zero.
bool page_is_zero(const vq::ScreenContext* s, int page);

// How many of the screen's frame-buffer lines are marked dirty.
int dirty_lines(const vq::ScreenContext* s);
// Clears every dirty flag (all window lines).
void clear_dirty_lines(vq::ScreenContext* s);

}  // namespace vqtest
