// Run-time internals of the text layer: the print device records, the
// console's view refresh, key translation and cursor arithmetic shared by the
// console and the window layer. A program does not need them.
#pragma once
#include <cstdint>
#include "vq/runtime.h"

namespace vq {

// Operations of a DeviceTable record: write count characters, 0 on success.
struct DeviceOperations {
    int (*write)(DeviceRecord* device, const uint8_t* bytes, int count);
    int (*write_wide)(DeviceRecord* device, const uint16_t* chars, int count);
};

// Console print device (record 0 of the DeviceTable), set up on first use.
DeviceRecord* console_print_device();

// Tells the text layer that the view-print range changed.
void view_changed();

// Key event to key code, or -1. Shared by the console and the window layer.
int translate_key_event(char ch, int scan_code, int virtual_key, int control_state);

// Moves the cursor d cells, wrapping across lines; one cell past the end of
// the screen scrolls it.
void move_cursor_cells(int* column, int* row, int d, int columns, int rows);

}  // namespace vq
