// Driver choice: the Null driver, the platform's list and the VQGFX passes.
#include <cstdio>
#include <cstdlib>
#include <span>
#include "graphics/display/driver_list.h"
#include "runtime/platform.h"

namespace vq {

namespace {
void no_lock() {}
void no_palette(int, int, int, int) {}
const DisplayDriver* const* active_list = platform_drivers;
}  // namespace

const DisplayDriver null_driver = {
    .name = "Null",
    .lock = no_lock,
    .unlock = no_lock,
    .set_palette = no_palette,
};

void set_driver_list(const DisplayDriver* const* list) {
    active_list = list ? list : platform_drivers;
}

const DisplayDriver* const* driver_list() { return active_list; }

namespace {

// One pass over the driver list: all drivers or only the one VQGFX names,
// and whether the full-screen bit flips when the pass chose none.
struct SelectionPass {
    bool named_only;
    bool flip_full_screen_after;
};
// VQGFX unset: every driver with the requested bit, then with it flipped.
constexpr SelectionPass kPasses[] = {{false, true}, {false, true}};
// VQGFX names a driver: the named one, then all, then the named one again,
// all with the requested bit; then all with the bit flipped.
constexpr SelectionPass kNamedPasses[] = {{true, false}, {false, false}, {true, true}, {false, false}};

// A driver is visited twice: with the requested refresh rate, then with 0.
// A refused init is undone by the driver's exit.
bool try_driver(const DisplayDriver& d, const char* title, int width, int window_height, int depth,
                int refresh_rate, int flags) {
    for (const int rate : {refresh_rate, 0}) {
        if (d.init(title, width, window_height, depth, rate, flags) == 0) return true;
        if (d.exit) d.exit();
    }
    return false;
}

const DisplayDriver* run_passes(const char* wanted, const char* title, int width,
                                int window_height, int depth, int refresh_rate, int& flags) {
    const std::span<const SelectionPass> passes =
        wanted ? std::span<const SelectionPass>(kNamedPasses) : std::span<const SelectionPass>(kPasses);
    for (const SelectionPass& pass : passes) {
        for (const DisplayDriver* const* d = active_list; *d; ++d) {
            if (pass.named_only && platform::compare_no_case((*d)->name, wanted) != 0) continue;
            if (try_driver(**d, title, width, window_height, depth, refresh_rate, flags)) return *d;
        }
        if (pass.flip_full_screen_after) flags ^= kScreenFullScreen;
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
