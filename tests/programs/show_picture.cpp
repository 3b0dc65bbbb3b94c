// Opens a screen with the display driver that VQGFX names, draws a known
// picture and writes the visible page, as the window must show it, to
// PREFIX.1.ppm. When the file PREFIX.go appears it changes the picture (a new
// palette at 8 bits and less, another page made visible otherwise) and writes
// PREFIX.2.ppm. Palette and page changes go through the core. Meanwhile it
// reports held keys ("down N" / "up N") and ends with status 0 on the first key read from the queue ("key" and its bytes).
//
//   show_picture MODE DEPTH PREFIX
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include "support/picture.h"
#include "support/pixels.h"
#include "support/program_keys.h"
#include "support/signal_files.h"
#include "vq/vq.h"

using namespace vq;

namespace {

// A palette of the program's own, or the same rotated.
void set_palette(ScreenContext* s, bool changed) {
    const int entries = 1 << s->depth;
    for (int i = 0; i < entries; ++i) {
        const int k = changed ? entries - 1 - i : i;
        if (s->palette_record->count == 256)
            set_palette_entry(i, (k * 37) & 0xFF, (k * 91 + 50) & 0xFF, (k * 13 + 200) & 0xFF);
        else  // a built-in colour of the mode's palette
            set_palette_entry(i, (k * 5 + 3) & 0xFF, -1, -1);
    }
}

uint32_t pixel_value(const ScreenContext* s, int x, int y, int variant) {
    if (s->depth <= 8) return static_cast<uint32_t>((x >> 2) + y + variant) & ((1u << s->depth) - 1);
    if (s->depth == 16) return static_cast<uint32_t>((x * 7 + variant) ^ (y * 13)) & 0xFFFF;
    return 0xAB000000u | static_cast<uint32_t>((x * 3 + variant) & 0xFF) << 16 |
           static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
}

void draw(ScreenContext* s, int page, int variant) {
    s->driver->lock();
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            vqtest::set_page_pixel(s, page, x, y, pixel_value(s, x, y, variant));
    if (s->pages[page] == s->visible_pixels) std::memset(s->dirty, 1, static_cast<size_t>(s->height));
    s->driver->unlock();
}

}  // namespace

int main(int argc, char** argv) {
    runtime_init(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: show_picture MODE DEPTH PREFIX\n");
        return 2;
    }
    const std::string prefix = argv[3];
    set_screen_mode(std::atoi(argv[1]), std::atoi(argv[2]), 2, 0, 0);
    ScreenContext* s = current_screen();
    if (!s || error_code() != 0) {
        std::printf("no screen\n");
        return 3;
    }
    std::printf("driver %s %dx%d depth %d\n", s->driver->name, s->width,
                s->height * s->scanline_factor, s->depth);
    if (s->depth <= 8) set_palette(s, false);
    draw(s, 0, 0);
    if (!vqtest::write_visible_page(s, prefix + ".1.ppm")) return 5;
    std::printf("ready 1\n");
    std::fflush(stdout);

    bool changed = false;
    uint8_t held[128] = {};
    for (int tick = 0; tick < 6000; ++tick) {  // 60 s at most
        if (!changed && vqtest::file_exists(prefix + ".go")) {
            changed = true;
            if (s->depth <= 8) {
                set_palette(s, true);
            } else {
                draw(s, 1, 40);
                set_pages(1, 1);
            }
            if (!vqtest::write_visible_page(s, prefix + ".2.ppm")) return 5;
            std::printf("ready 2\n");
        }
        for (int scan = 1; scan < 128; ++scan) {
            const uint8_t down = key_down(scan) ? 1 : 0;
            if (down != held[scan]) {
                held[scan] = down;
                std::printf("%s %d\n", down ? "down" : "up", scan);
            }
        }
        vqtest::end_on_key();
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 4;
}
