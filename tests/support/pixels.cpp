/*
 * Scans a page's bytes and the per-line dirty flags so tests can check what drawing touched.
 */
#include "support/pixels.h"

namespace vqtest {

bool page_is_zero(const vq::ScreenContext* s, int page) {
    const uint8_t* p = s->pages[page];
    // Both factors are widened to size_t before multiplying, so the byte count of a large page
    // cannot overflow int.
    const size_t n = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->height);
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

int dirty_lines(const vq::ScreenContext* s) {
    int n = 0;
    for (int i = 0; i < s->height; ++i) n += s->dirty[i] != 0;
    return n;
}

void clear_dirty_lines(vq::ScreenContext* s) {
    // Clears height times scanline_factor flags, which covers the window's lines.
    std::memset(s->dirty, 0, static_cast<size_t>(s->height) * static_cast<size_t>(s->scanline_factor));
}

}  // namespace vqtest
