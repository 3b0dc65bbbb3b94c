#include "support/counting_driver.h"
#include "graphics/display/driver_list.h"
#include "support/screen.h"

namespace vqtest {

DriverLog driver_log;

namespace {

int counting_init(const char*, int, int, int, int, int) { return 0; }
void counting_lock() {
    if (driver_log.locked) ++driver_log.nested_locks;
    driver_log.locked = true;
    ++driver_log.locks;
}
void counting_unlock() {
    driver_log.locked = false;
    ++driver_log.unlocks;
}
void counting_palette(int index, int red, int green, int blue) {
    driver_log.palette.push_back({index, red, green, blue});
}

void counting_flip() {
    ++driver_log.flips;
    if (driver_log.locked) ++driver_log.flips_locked;
}

const vq::DisplayDriver counting_driver = {
    .name = "Counting",
    .init = counting_init,
    .lock = counting_lock,
    .unlock = counting_unlock,
    .set_palette = counting_palette,
    .flip = counting_flip,
};
const vq::DisplayDriver* const counting_list[] = {&counting_driver, nullptr};

}  // namespace

vq::ScreenContext* open_counting_screen(int mode, int depth, int pages) {
    set_driver_variable(nullptr);
    vq::set_driver_list(counting_list);
    driver_log = DriverLog{};
    vq::set_screen_mode(mode, depth, pages, 0, 0);
    set_driver_variable("null");
    return vq::current_screen();
}

}  // namespace vqtest
