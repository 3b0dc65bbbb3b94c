// Opens a full-screen graphics screen, draws a known picture on the visible
// page and writes what the display must show, for a script that compares it
// with a screenshot of the whole screen.
//
//   full_screen_picture MODE DIR
//
// DIR/driver receives the driver's name and the screen flags it kept
// ("DirectX 1"), DIR/expected.ppm the picture (32-bit screens), and DIR/ready
// appears when both are written. The program ends with status 0 when
// DIR/stop appears, or after 60 s; errors go to DIR/error and exit 1.
#ifdef _WIN32
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "graphics/display/win32/window.h"
#include "support/picture.h"
#include "support/signal_files.h"
#include "vq/vq.h"

namespace {

using vqtest::fail;
using vqtest::write_file;

// Bands and gradients with a top byte that must not show.
uint32_t pattern(int x, int y) {
    return 0x5A000000u | static_cast<uint32_t>((x / 5) & 0xFF) << 16 |
           static_cast<uint32_t>((y / 4) & 0xFF) << 8 | static_cast<uint32_t>(((x ^ y) * 3) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    if (argc < 3) return 2;
    const int mode = std::atoi(argv[1]);
    const std::string dir = argv[2];
    vqtest::use_directory(dir);
    vq::ScreenContext* s = vqtest::open_screen(mode, 32, 1, vq::kScreenFullScreen);
    if (s->depth != 32) fail("not a 32-bit screen");

    s->driver->lock();
    for (int y = 0; y < s->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s->visible_pixels + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->width; ++x) row[x] = pattern(x, y);
        s->dirty[y] = 1;
    }
    s->driver->unlock();

    if (!vqtest::write_visible_page(s, dir + "/expected.ppm")) fail("cannot write expected.ppm");

    // The flags the window layer kept tell whether full screen was had.
    write_file("driver", std::string(s->driver->name) + " " +
                             std::to_string(vq::win32::window_state.flags & vq::kScreenFullScreen) + "\n");
    write_file("ready", "1\n");
    vqtest::wait_for_file("stop");
    vq::end_program(0);
}
#else
int main() { return 1; }
#endif
