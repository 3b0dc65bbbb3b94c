/*
 * Provides a display driver whose hooks only record calls in the global driver_log, plus helpers
 * that open and close screens on it or on the Null driver. open_counting_screen installs a list
 * holding only the counting driver, unsets VQGFX for set-up, empties the log before
 * set_screen_mode and sets VQGFX back to "null". close_screen resets the mode, restores the
 * platform's list and clears the error code, leaving VQGFX at "null".
 */
#include "support/counting_driver.h"
#include <cstdlib>
#include <string>
#include "graphics/driver_list.h"
#include "vq/runtime.h"

namespace vqtest {

DriverLog driver_log;

namespace {

void set_env(const char* value) {
#ifdef _WIN32
    std::string entry = std::string("VQGFX=") + (value ? value : "");
    _putenv(entry.c_str());
#else
    if (value)
        setenv("VQGFX", value, 1);
    else
        unsetenv("VQGFX");
#endif
}

// Returns 0 for every mode, depth and page count, so set-up never fails here.
int counting_init(const char*, int, int, int, int, int) { return 0; }
void counting_lock() {
    // A second lock before an unlock is counted as nested, not refused; locks still counts every
    // call.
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
    // Counts flips made while a lock is still held.
    if (driver_log.locked) ++driver_log.flips_locked;
}

const vq::DisplayDriver counting_driver = {
    "Counting", counting_init, nullptr, counting_lock, counting_unlock, counting_palette,
    nullptr, nullptr, nullptr, nullptr, nullptr, counting_flip, {}};
const vq::DisplayDriver* const counting_list[] = {&counting_driver, nullptr};

}  // namespace

vq::ScreenContext* open_counting_screen(int mode, int depth, int pages) {
    set_env(nullptr);
    vq::set_driver_list(counting_list);
    // Cleared after the list is installed and before set_screen_mode, so the log holds only what
    // set-up sends.
    driver_log = DriverLog{};
    vq::set_screen_mode(mode, depth, pages, 0, 0);
    set_env("null");
    return vq::current_screen();
}

vq::ScreenContext* open_null_screen(int mode, int depth, int pages) {
    set_env("null");
    driver_log = DriverLog{};
    vq::set_screen_mode(mode, depth, pages, 0, 0);
    return vq::current_screen();
}

void close_screen() {
    vq::set_screen_mode(0, 0, 0, 0, 0);
    vq::set_driver_list(nullptr);
    vq::set_error_code(0);
    set_env("null");
}

}  // namespace vqtest
