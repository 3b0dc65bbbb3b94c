// The RuntimeHooks table and the dispatchers: each reads its slot afresh and
// calls the graphics operation there, or the console version when it is empty.
#include "vq/console.h"
#include "vq/runtime.h"
#include "runtime/console_defaults.h"

namespace vq {

RuntimeHooks runtime_hooks{};

int select_colors(int foreground, int background) {
    if (auto f = runtime_hooks.set_colors) return f(foreground, background);
    return console::set_colors(foreground, background);
}

void clear_display(int mode) {
    DeviceRecord* device = console_print_device();
    if (auto f = runtime_hooks.clear_screen)
        f(mode);
    else
        console::clear_screen(mode);
    device->line_count = 0;
}

StringDescriptor* poll_key() {
    if (auto f = runtime_hooks.read_key_string) return f();
    return console::poll_key();
}

int await_key() {
    if (auto f = runtime_hooks.wait_key) return f();
    return console::await_key();
}

int key_available() {
    if (auto f = runtime_hooks.key_waiting) return f();
    return console::key_available();
}

void pause(int milliseconds) {
    if (auto f = runtime_hooks.sleep_ms) return f(milliseconds);
    console::sleep(milliseconds);
}

}  // namespace vq
