// Driver choice: the Null driver, the platform's list and the VQGFX passes.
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

const DisplayDriver* choose_driver(const char* title, int width, int window_height, int depth,
                                   int refresh_rate, int& flags) {
    const char* wanted = std::getenv("VQGFX");
    if (flags == kScreenNullDriver || (wanted && platform::compare_no_case(wanted, "null") == 0))
        return &null_driver;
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

}  // namespace vq
