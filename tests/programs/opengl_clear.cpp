// Opens an OpenGL screen, clears it to a colour and presents each frame with
// flip, for scripts that look at the window.
//
//   opengl_clear DIR RRGGBB [FLAGS [MODE]]
//
// FLAGS are the screen flags (default 2, the OpenGL flag), MODE the screen
// mode (default 18, 640 x 480). DIR/driver receives the driver's name and
// DIR/ready appears after the first frames.
// The program reads keys between frames: the close key writes DIR/closed,
// any other key adds its bytes in hex as a line of DIR/keys.
// It ends with status 0 when DIR/stop appears, or after 60 s; errors go to
// DIR/error and exit 1.
#ifdef _WIN32
#include <windows.h>
#include <GL/gl.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include "support/program_keys.h"
#include "support/signal_files.h"
#include "vq/vq.h"

namespace {

using vqtest::fail;
using vqtest::file_exists;
using vqtest::write_file;

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    if (argc < 3) return 2;
    vqtest::use_directory(argv[1]);
    const unsigned long rgb = std::strtoul(argv[2], nullptr, 16);
    const int flags = argc > 3 ? std::atoi(argv[3]) : 2;
    const int mode = argc > 4 ? std::atoi(argv[4]) : 18;
    vq::ScreenContext* s = vqtest::open_screen_naming_driver(mode, 32, 1, flags);
    if (!s->driver->flip) fail("the driver has no flip");

    // The program's own GL calls, from the library the driver loaded.
    HMODULE gl = GetModuleHandleA("opengl32.dll");
    if (!gl) fail("opengl32.dll is not loaded");
    auto clear_color = reinterpret_cast<void(WINAPI*)(GLclampf, GLclampf, GLclampf, GLclampf)>(
        reinterpret_cast<void*>(GetProcAddress(gl, "glClearColor")));
    auto clear = reinterpret_cast<void(WINAPI*)(GLbitfield)>(
        reinterpret_cast<void*>(GetProcAddress(gl, "glClear")));
    if (!clear_color || !clear) fail("no glClear");
    clear_color(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);

    std::string keys;
    for (int frame = 0; frame < 3000 && !file_exists("stop"); ++frame) {
        clear(GL_COLOR_BUFFER_BIT);
        vq::flip();
        if (frame == 5) write_file("ready", "1\n");
        const std::string key = vqtest::poll_key_hex();
        if (key == "ff6b") {
            write_file("closed", "1\n");
        } else if (!key.empty()) {
            keys += key + "\n";
            write_file("keys", keys);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    vq::end_program(0);
}
#else
int main() { return 1; }
#endif
