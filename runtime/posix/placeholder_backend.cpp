// Placeholder until the platform console backend lands: no console.
#include "runtime/console_backend.h"

namespace vq {
// A backend named "none": neither input reader reports an event, the other int calls report 0 as
// failure, the key scan gives -1, and write_raw counts all n bytes as taken, so output is dropped.
const ConsoleBackend platform_console_backend = {
    "none",
    [](InputRecord*) { return 0; },
    [](InputRecord*) { return 0; },
    [](unsigned, unsigned) { return 0u; },
    [](char) { return static_cast<int16_t>(-1); },
    [](int (*)(int), int) { return 0; },
    [](ScreenBufferInfo*) { return 0; },
    [](uint16_t) { return 0; },
    [](uint16_t, int, int, int) { return 0; },
    [](uint16_t, int, int, int, int) { return 0; },
    [](const ConsoleCell*, int, int, int, int) { return 0; },
    [](ConsoleRect, int, ConsoleCell, int) { return 0; },
    [](int, int) { return 0; },
    [](int*) { return 0; },
    [](int) { return 0; },
    [](ConsoleRect) { return 0; },
    [](const void*, int n) { return n; },
    [](int, int) {},
    [](int) {},
    [] {},
};
}  // namespace vq
