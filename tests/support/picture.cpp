/*
 * Renders the visible page into a binary PPM file. Each frame-buffer value is read through
 * visible_pixel and turned by shown_color into the colour the display shows, and each frame-buffer
 * row is repeated scanline_factor times. Pixels are read under the driver's lock, and the file is
 * written after unlocking.
 */
#include "support/picture.h"
#include <cstdio>
#include <cstring>
#include <vector>
#include "support/pixels.h"
#include "vq/driver.h"

namespace vqtest {

uint32_t shown_color(const vq::ScreenContext* s, uint32_t v) {
    if (s->depth == 32) return v & 0xFFFFFF;
    if (s->depth == 16 && s->driver && std::strcmp(s->driver->name, "GDI") == 0) {
        // GDI case: red from bits 11-15, green from 6-10, blue from 0-4. widen copies a channel's
        // top bits into its low bits, so 31 becomes 255 and 16 becomes 132.
        const uint32_t r = (v >> 11) & 31, g = (v >> 6) & 31, b = v & 31;
        auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
        return widen(r) << 16 | widen(g) << 8 | widen(b);
    }
    // Other 16-bit screens place the 5-6-5 channels at the top of each byte without widening, so
    // 0xFFFF shows as 0xF8FCF8.
    if (s->depth == 16) return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
    const uint32_t c = s->device_palette[v & 0xFF];  // red | green << 8 | blue << 16
    // Swaps the low and high bytes of the palette entry into 0xRRGGBB order.
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool write_visible_page(vq::ScreenContext* s, const std::string& path) {
    const int lines = s->height * s->scanline_factor;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(s->width) * static_cast<size_t>(lines) * 3);
    s->driver->lock();
    for (int wy = 0; wy < lines; ++wy)
        for (int x = 0; x < s->width; ++x) {
            const uint32_t c = shown_color(s, visible_pixel(s, x, wy / s->scanline_factor));
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    s->driver->unlock();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", s->width, lines);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    // Success needs both a full pixel write and a successful close.
    return std::fclose(f) == 0 && written;
}

}  // namespace vqtest
