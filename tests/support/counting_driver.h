// A display driver for tests that accepts every init and counts what the core
// asks of it: lock round trips, palette entries and flips.
#pragma once
#include <cstdint>
#include <vector>
#include "vq/graphics.h"

namespace vqtest {

struct PaletteCall {
    int index, red, green, blue;
};

struct DriverLog {
    int locks = 0;
    int unlocks = 0;
    bool locked = false;       // between lock and unlock
    int nested_locks = 0;      // lock called while already locked
    int flips = 0;
    int flips_locked = 0;      // flips made between lock and unlock
    std::vector<PaletteCall> palette;
};
extern DriverLog driver_log;

// Opens a screen on the counting driver (the driver list holds only it and
// VQGFX is unset for the call). The log is emptied before set-up, so it holds
// what set-up sent.
vq::ScreenContext* open_counting_screen(int mode, int depth = 0, int pages = 1);
// Opens a screen on the Null driver.
vq::ScreenContext* open_null_screen(int mode, int depth = 0, int pages = 1);
// Closes the screen and restores the platform's driver list.
void close_screen();

}  // namespace vqtest
