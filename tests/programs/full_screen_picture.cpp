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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "graphics/win32/window.h"
#include "vq/vq.h"

namespace {

std::string dir;

void write_file(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    const std::string temporary = path + ".tmp";
    if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

bool exists(const std::string& name) {
    if (FILE* f = std::fopen((dir + "/" + name).c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

[[noreturn]] void fail(const std::string& why) {
    write_file("error", why + "\n");
    std::exit(1);
}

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
    dir = argv[2];
    vq::set_screen_mode(mode, 32, 1, vq::kScreenFullScreen, 0);
    vq::ScreenContext* s = vq::current_screen();
    if (!s || vq::error_code() != 0) fail("no screen");
    if (s->depth != 32) fail("not a 32-bit screen");

    s->driver->lock();
    for (int y = 0; y < s->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s->visible_pixels + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->width; ++x) row[x] = pattern(x, y);
        s->dirty[y] = 1;
    }
    s->driver->unlock();

    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(s->width) * s->height * 3);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            const uint32_t c = pattern(x, y);
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    const std::string path = dir + "/expected.ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    std::fprintf(f, "P6\n%d %d\n255\n", s->width, s->height);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);

    // The flags the window layer kept tell whether full screen was had.
    write_file("driver", std::string(s->driver->name) + " " +
                             std::to_string(vq::win32::window_state.flags & vq::kScreenFullScreen) + "\n");
    write_file("ready", "1\n");
    for (int i = 0; i < 1200 && !exists("stop"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vq::end_program(0);
}
#else
int main() { return 1; }
#endif
