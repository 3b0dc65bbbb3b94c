// Asks for an OpenGL screen, clears it to magenta with OpenGL and presents it
// with flip until a key arrives (status 0). Prints the driver,
// the buffers the context got and the display modes of its depth.
//
//   gl_clear [EXTRA_FLAGS]
#if defined(_WIN32)
int main() { return 2; }
#else
#include <GL/gl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include "support/program_keys.h"
#include "vq/vq.h"

using namespace vq;

int main(int argc, char** argv) {
    runtime_init(argc, argv);
    const int extra = argc > 1 ? std::atoi(argv[1]) : 0;
    set_screen_mode(18, 32, 1, kScreenOpenGL | extra, 0);
    ScreenContext* s = current_screen();
    if (!s || error_code() != 0) {
        std::printf("no screen\n");
        return 3;
    }
    GLint stencil = 0, accum = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum);
    std::printf("driver %s stencil %d accum %d\n", s->driver->name, stencil, accum);
    if (s->driver->fetch_modes) {
        int count = 0;
        uint32_t* modes = s->driver->fetch_modes(32, &count);
        for (int i = 0; i < count; ++i) std::printf("mode %ux%u\n", modes[i] >> 16, modes[i] & 0xFFFF);
        std::free(modes);
    }
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    for (int tick = 0; tick < 6000; ++tick) {  // 60 s at most
        glClear(GL_COLOR_BUFFER_BIT);
        flip();
        if (tick == 0) std::printf("ready\n");
        vqtest::end_on_key();
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 4;
}
#endif
