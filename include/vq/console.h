// Console run-time: text output, cursor, view-print range, key translation and
// line input. The dispatchers here call the RuntimeHooks slot when it is filled
// and the console version otherwise.
#pragma once
#include <cstdint>
#include "vq/runtime.h"

namespace vq {

// Cursor placement with validation; row or column 0 keeps the current one.
// Returns an error code; the packed result goes through `packed` when given.
int locate_cursor(int row, int column, int cursor, int* packed = nullptr);
int cursor_column();
void cursor_position(int* column, int* row);
void text_size(int* columns, int* rows);

// View-print range, 1-based arguments; returns first | last << 16, 0 on bad rows.
int set_view_print(int first, int last, int move_cursor);
// The range, 0-based, with unset ends resolved.
void view_print_range(int* first, int* last);
void view_changed();

void print_bytes(const uint8_t* bytes, int length, int mode);
void print_wide(const uint16_t* chars, int length, int mode);
void beep();

// Console print device (record 0 of the DeviceTable).
DeviceRecord* console_print_device();  // set up on first use

// Key event to key code, or -1. Shared by the console and the window layer.
int translate_key_event(char ch, int scan_code, int virtual_key, int control_state);

}  // namespace vq
