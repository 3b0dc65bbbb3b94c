// Prints the order in which the exit handlers run: the graphics screen must be
// closed (its driver's exit) before the global destructors.
#include <cstdio>
#include "graphics/display/driver_list.h"
#include "vq/vq.h"

namespace {
struct Global {
    ~Global() { std::fputs("globals\n", stdout); std::fflush(stdout); }
} global;

void nop() {}
void palette(int, int, int, int) {}
int init(const char*, int, int, int, int, int) { return 0; }
void driver_exit() { std::fputs("driver exit\n", stdout); std::fflush(stdout); }
const vq::DisplayDriver recorder = {.name = "Recorder",
                                    .init = init,
                                    .exit = driver_exit,
                                    .lock = nop,
                                    .unlock = nop,
                                    .set_palette = palette};
const vq::DisplayDriver* const list[] = {&recorder, nullptr};
}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::set_driver_list(list);
    vq::set_screen_mode(13, 0, 1, 0, 0);
    std::fputs(vq::current_screen() ? "screen open\n" : "no screen\n", stdout);
    std::fflush(stdout);
    vq::end_program(argc > 1 ? 7 : 0);
}
