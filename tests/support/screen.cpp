/*
 * Sets the VQGFX driver variable and opens and closes screens on the Null driver for tests.
 * Opening resets the counting driver's log before set_screen_mode. Closing sets mode 0, clears the
 * driver list and the error code, and sets VQGFX back to null.
 */
#include "support/screen.h"
#include <cstdlib>
#include <string>
#include "graphics/display/driver_list.h"
#include "support/counting_driver.h"
#include "vq/runtime.h"

namespace vqtest {

void set_driver_variable(const char* value) {
#ifdef _WIN32
    // _putenv removes the variable when the text after "=" is empty, so a null value unsets it
    // here too.
    const std::string entry = std::string("VQGFX=") + (value ? value : "");
    _putenv(entry.c_str());
#else
    if (value)
        setenv("VQGFX", value, 1);
    else
        unsetenv("VQGFX");
#endif
}

vq::ScreenContext* open_null_screen(int mode, int depth, int pages) {
    set_driver_variable("null");
    driver_log = DriverLog{};
    vq::set_screen_mode(mode, depth, pages, 0, 0);
    return vq::current_screen();
}

void close_screen() {
    vq::set_screen_mode(0, 0, 0, 0, 0);
    vq::set_driver_list(nullptr);
    vq::set_error_code(0);
    set_driver_variable("null");
}

}  // namespace vqtest
