// Driver choice: the Null driver, the platform's list and the VQGFX passes.
#include <cstdio>
#include <cstdlib>
#include "graphics/driver_list.h"
#include "runtime/platform.h"

namespace vq {

namespace {
void no_op() {}
void no_palette(int, int, int, int) {}
const DisplayDriver* const* active_list = platform_drivers;
}  // namespace

const DisplayDriver null_driver = {
    "Null", nullptr, nullptr, no_op, no_op, no_palette,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};

void set_driver_list(const DisplayDriver* const* list) {
    active_list = list ? list : platform_drivers;
}

const DisplayDriver* const* driver_list() { return active_list; }

namespace {

// The selection passes: the driver that VQGFX names first when it names one,
// the full-screen bit flipped when a pass finds none.
const DisplayDriver* run_passes(const char* wanted, const char* title, int width,
                                int window_height, int depth, int refresh_rate, int& flags) {
    for (int pass = wanted ? 4 : 2; pass > 0; --pass) {
        const bool by_name = wanted && pass % 2 == 0;
        for (const DisplayDriver* const* d = active_list; *d; ++d) {
            if (by_name && platform::compare_no_case((*d)->name, wanted) != 0) continue;
            for (int visit = 0; visit < 2; ++visit) {
                if ((*d)->init(title, width, window_height, depth, visit ? 0 : refresh_rate, flags) == 0)
                    return *d;
                if ((*d)->exit) (*d)->exit();
            }
        }
        if (!wanted || pass == 2) flags ^= kScreenFullScreen;
    }
    return nullptr;
}

// One line on the error stream when the driver that VQGFX asked for is not
// the one that shows the screen, saying why as far as the choice can tell.
void report_unused_driver(const char* wanted, int flags, const DisplayDriver* chosen) {
    bool listed = false;
    for (const DisplayDriver* const* d = active_list; *d; ++d)
        listed = listed || platform::compare_no_case((*d)->name, wanted) == 0;
    const bool named_opengl = platform::compare_no_case(wanted, "OpenGL") == 0;
    const char* why = "it could not open this screen";
    if (!listed)
        why = "no display driver has that name";
    else if (named_opengl && !(flags & kScreenOpenGL))
        why = "it serves only screens that ask for OpenGL (screen flag 2)";
    else if (!named_opengl && (flags & kScreenOpenGL))
        why = "this screen asks for OpenGL, which only the OpenGL driver serves";
    std::fflush(stdout);  // keep the order of what the program printed before
    if (chosen)
        std::fprintf(stderr, "VQGFX=%.64s: %s; using %s instead\n", wanted, why, chosen->name);
    else
        std::fprintf(stderr, "VQGFX=%.64s: %s; no display could be opened\n", wanted, why);
    std::fflush(stderr);
}

}  // namespace

const DisplayDriver* choose_driver(const char* title, int width, int window_height, int depth,
                                   int refresh_rate, int& flags) {
    const char* wanted = std::getenv("VQGFX");
    if (flags == kScreenNullDriver || (wanted && platform::compare_no_case(wanted, "null") == 0))
        return &null_driver;
    const int requested = flags;
    const DisplayDriver* chosen =
        run_passes(wanted, title, width, window_height, depth, refresh_rate, flags);
    if (wanted && *wanted && (!chosen || platform::compare_no_case(chosen->name, wanted) != 0))
        report_unused_driver(wanted, requested, chosen);
    return chosen;
}

}  // namespace vq
