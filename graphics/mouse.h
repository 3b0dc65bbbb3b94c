// The mouse operations of the hook table.
#pragma once

namespace vq {

// The pointer's position, wheel count and buttons from the driver: 0, or
// illegal function call with every value -1 when it has none.
int get_mouse_state(int* x, int* y, int* wheel, int* buttons);
// Moves, shows or hides the pointer through the driver.
int set_mouse_state(int x, int y, int cursor);

}  // namespace vq
