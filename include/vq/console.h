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

// Prints with control characters (BEL, BS, TAB, LF, CR) in the view-print
// range. Length 0 does nothing unless mode has bit 3 (0x8), which settles a
// new line still owed by a print that filled the last row.
void print_bytes(const uint8_t* bytes, int length, int mode);
void print_wide(const uint16_t* chars, int length, int mode);
void beep();

// Operations of a DeviceTable record: write count characters, 0 on success.
struct DeviceOperations {
    int (*write)(DeviceRecord* device, const uint8_t* bytes, int count);
    int (*write_wide)(DeviceRecord* device, const uint16_t* chars, int count);
};

// Console print device (record 0 of the DeviceTable).
DeviceRecord* console_print_device();  // set up on first use

// End marks of the device print layer.
constexpr int kEndLine = 0x1, kEndZone = 0x2, kEndLineToo = 0x4;

// Prints a string to a device: 0 is the console print device, -1 record 1,
// 1-254 records 2-255. size -1: string is a StringDescriptor* (released
// afterwards), else a NUL-terminated buffer of that many bytes. Then applies
// the end mark. Returns an error code (1: no such device).
int device_print_string(int device, const void* string, int size, int end_mark);
// The same with 16-bit characters; length -1: up to a 0 unit.
int device_print_wide(int device, const uint16_t* chars, int length, int end_mark);
// Applies an end mark alone.
int device_print_end_mark(int device, int end_mark);

// Key event to key code, or -1. Shared by the console and the window layer.
int translate_key_event(char ch, int scan_code, int virtual_key, int control_state);

// Line input: edits text in place until Enter, echoing it at the cursor.
// text must be a descriptor the caller owns (not the shared empty string).
// Returns 0, or 4 when memory ran short: keys that found no room were
// dropped and text holds the rest of the line.
int edit_line(StringDescriptor* text);
// Moves the cursor d cells, wrapping across lines; one cell past the end of
// the screen scrolls it.
void move_cursor_cells(int* column, int* row, int d, int columns, int rows);

}  // namespace vq
