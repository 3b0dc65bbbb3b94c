// Shows a known picture on a graphics screen and writes the picture that the
// window should show, so that a script can compare it with a screenshot.
//
//   page_picture MODE DEPTH DIR
//
// Phase 1 writes a pattern over the whole visible page (with a palette of its
// own, set with set_palette_entry, on 256-colour screens), writes the picture
// the window must show (from the page and the device palette) to
// DIR/expected1.ppm and creates DIR/ready1. After the script creates DIR/go1,
// phase 2 redraws two bands of lines far apart with plot_point (the core
// marks only those lines dirty), writes DIR/expected2.ppm and DIR/ready2.
// After DIR/go2 (or when a wait runs out) the program ends with status 0.
// DIR/driver receives the driver's name; errors go to DIR/error and exit 1.
// Every wait is bounded (60 s).
#include <cstdlib>
#include <string>
#include "support/picture.h"
#include "support/pixels.h"
#include "support/signal_files.h"
#include "vq/vq.h"

namespace {

using vqtest::fail;
using vqtest::write_file;

// The palette of palette screens: every entry distinct in all channels.
void palette_color(int i, int& r, int& g, int& b) {
    r = (i * 37 + 11) & 0xFF;
    g = (i * 101 + 50) & 0xFF;
    b = (255 - i * 59) & 0xFF;
}

uint32_t pattern(const vq::ScreenContext* s, int x, int y) {
    switch (s->depth) {
    case 32:
        // The top byte carries no colour and must not show.
        return 0xAB000000u | static_cast<uint32_t>(x & 0xFF) << 16 |
               static_cast<uint32_t>((y * 3) & 0xFF) << 8 |
               static_cast<uint32_t>(((x ^ y) * 5 + 77) & 0xFF);
    case 16:
        return static_cast<uint32_t>(((x >> 1) & 31) << 11 | ((y + x / 7) & 63) << 5 |
                                     (((x ^ y) + 9) & 31));
    default:
        return static_cast<uint32_t>((x / 8 + y / 4 + (x ^ y) + 3)) & s->color_mask;
    }
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    if (argc < 4) return 2;
    const int mode = std::atoi(argv[1]);
    const int depth = std::atoi(argv[2]);
    const std::string dir = argv[3];
    vqtest::use_directory(dir);

    vq::ScreenContext* s = vqtest::open_screen_naming_driver(mode, depth, 2, 0);

    // Screens with the 256-colour palette get a palette of their own; the
    // others keep their mode's default palette.
    if (s->depth == 8)
        for (int i = 0; i < 256; ++i) {
            int r, g, b;
            palette_color(i, r, g, b);
            vq::set_palette_entry(i, r, g, b);
        }
    s->driver->lock();
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) vqtest::set_visible_pixel(s, x, y, pattern(s, x, y));
    for (int y = 0; y < s->height; ++y) s->dirty[y] = 1;
    s->driver->unlock();
    if (!vqtest::write_visible_page(s, dir + "/expected1.ppm")) fail("cannot write expected1.ppm");
    write_file("ready1", "1\n");
    if (!vqtest::wait_for_file("go1")) fail("no go1");

    // Two bands far apart, drawn point by point through the core, which marks
    // their lines dirty; the lines between them stay clean.
    const int bands[2] = {s->height / 10, s->height * 2 / 3};
    int changed = 0;
    for (int band : bands)
        for (int y = band; y < band + 4 && y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                const uint32_t before = vqtest::visible_pixel(s, x, y);
                const uint32_t color = s->depth > 8 ? (static_cast<uint32_t>(x * 7) & 0xFF) << 16 |
                                                          static_cast<uint32_t>(y * 40 & 0xFF) << 8 | 0x5A
                                                    : static_cast<uint32_t>(x / 4 + y);
                vq::plot_point(nullptr, static_cast<float>(x), static_cast<float>(y), color, 4, 0);
                changed += vqtest::visible_pixel(s, x, y) != before;
            }
    if (changed < s->width) fail("plot_point changed only " + std::to_string(changed) + " pixels");
    if (!vqtest::write_visible_page(s, dir + "/expected2.ppm")) fail("cannot write expected2.ppm");
    write_file("ready2", "1\n");
    vqtest::wait_for_file("go2");
    vq::end_program(0);
}
