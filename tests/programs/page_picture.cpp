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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "vq/vq.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string dir;

// Moves a finished file into place in one step, so readers never see it
// missing or half written.
void replace_file(const std::string& from, const std::string& to) {
#ifdef _WIN32
    MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
#else
    std::rename(from.c_str(), to.c_str());
#endif
}

bool exists(const std::string& name) {
    if (FILE* f = std::fopen((dir + "/" + name).c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

void write_file(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    const std::string temporary = path + ".tmp";
    if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        replace_file(temporary, path);
    }
}

[[noreturn]] void fail(const std::string& why) {
    write_file("error", why + "\n");
    std::exit(1);
}

bool wait_for(const std::string& name) {
    for (int i = 0; i < 1200; ++i) {
        if (exists(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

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

// The colour the window shows for a frame-buffer value, as 0xRRGGBB.
uint32_t shown_color(const vq::ScreenContext* s, uint32_t v) {
    if (s->depth == 32) return v & 0xFFFFFF;
    if (s->depth == 16 && std::string(s->driver->name) == "GDI") {
        // GDI: 5-6-5 shown as 5-5-5 (green loses its lowest bit); the display
        // widens each 5-bit channel by repeating its top bits.
        const uint32_t r = (v >> 11) & 31, g = (v >> 6) & 31, b = v & 31;
        auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
        return widen(r) << 16 | widen(g) << 8 | widen(b);
    }
    if (s->depth == 16) {
        // Converted onto a true-colour surface: each channel in the top bits
        // of its byte, the bits below zero.
        return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
    }
    const uint32_t c = s->device_palette[v & 0xFF];  // red | green << 8 | blue << 16
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

uint32_t read_pixel(const vq::ScreenContext* s, int x, int y) {
    const uint8_t* p = s->visible_pixels + static_cast<size_t>(y) * s->pitch;
    if (s->bytes_per_pixel == 4) return reinterpret_cast<const uint32_t*>(p)[x];
    if (s->bytes_per_pixel == 2) return reinterpret_cast<const uint16_t*>(p)[x];
    return p[x];
}

void write_pixel(vq::ScreenContext* s, int x, int y, uint32_t v) {
    uint8_t* p = s->visible_pixels + static_cast<size_t>(y) * s->pitch;
    if (s->bytes_per_pixel == 4) reinterpret_cast<uint32_t*>(p)[x] = v;
    else if (s->bytes_per_pixel == 2) reinterpret_cast<uint16_t*>(p)[x] = static_cast<uint16_t>(v);
    else p[x] = static_cast<uint8_t>(v);
}

// The window picture: every frame-buffer line on scanline_factor lines.
void write_expected(const vq::ScreenContext* s, const std::string& name) {
    const int lines = s->height * s->scanline_factor;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(s->width) * lines * 3);
    for (int wy = 0; wy < lines; ++wy)
        for (int x = 0; x < s->width; ++x) {
            const uint32_t c = shown_color(s, read_pixel(s, x, wy / s->scanline_factor));
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    std::fprintf(f, "P6\n%d %d\n255\n", s->width, lines);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    if (argc < 4) return 2;
    const int mode = std::atoi(argv[1]);
    const int depth = std::atoi(argv[2]);
    dir = argv[3];

    vq::set_screen_mode(mode, depth, 2, 0, 0);
    vq::ScreenContext* s = vq::current_screen();
    if (!s || vq::error_code() != 0) fail("no screen");
    write_file("driver", std::string(s->driver->name) + "\n");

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
        for (int x = 0; x < s->width; ++x) write_pixel(s, x, y, pattern(s, x, y));
    for (int y = 0; y < s->height; ++y) s->dirty[y] = 1;
    s->driver->unlock();
    write_expected(s, "expected1.ppm");
    write_file("ready1", "1\n");
    if (!wait_for("go1")) fail("no go1");

    // Two bands far apart, drawn point by point through the core, which marks
    // their lines dirty; the lines between them stay clean.
    const int bands[2] = {s->height / 10, s->height * 2 / 3};
    int changed = 0;
    for (int band : bands)
        for (int y = band; y < band + 4 && y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                const uint32_t before = read_pixel(s, x, y);
                const uint32_t color = s->depth > 8 ? (static_cast<uint32_t>(x * 7) & 0xFF) << 16 |
                                                          static_cast<uint32_t>(y * 40 & 0xFF) << 8 | 0x5A
                                                    : static_cast<uint32_t>(x / 4 + y);
                vq::plot_point(nullptr, static_cast<float>(x), static_cast<float>(y), color, 4, 0);
                changed += read_pixel(s, x, y) != before;
            }
    if (changed < s->width) fail("plot_point changed only " + std::to_string(changed) + " pixels");
    write_expected(s, "expected2.ppm");
    write_file("ready2", "1\n");
    wait_for("go2");
    vq::end_program(0);
}
