// Opening and closing screens in tests, and the VQGFX variable.
#pragma once
#include "vq/graphics.h"

namespace vqtest {

// Sets VQGFX to `value`, or removes it for null.
void set_driver_variable(const char* value);

// Opens a screen on the Null driver (VQGFX=null).
vq::ScreenContext* open_null_screen(int mode, int depth = 0, int pages = 1);
// Closes the screen, restores the platform's driver list, clears the error
// code and leaves VQGFX=null.
void close_screen();

}  // namespace vqtest
