// Run-time internals: the hook table through which the dispatchers reach the
// graphics core, and the device table of the print layer. The graphics core,
// the console run-time and tests use these; a program does not need them and
// they may change.
#pragma once
#include <cstdint>
#include "vq/runtime.h"

namespace vq {

// The 24 slots that the graphics core fills while a screen is open. An empty
// slot sends the dispatcher to the console version.
struct RuntimeHooks {
    StringDescriptor* (*read_key_string)();
    int (*wait_key)();
    int (*key_waiting)();
    void (*clear_screen)(int mode);
    int (*set_colors)(int foreground, int background);
    int (*locate_cursor)(int row, int column, int cursor);
    int (*set_text_size)(int columns, int rows);
    int (*cursor_column)();
    int (*cursor_row)();
    void (*cursor_position)(int* column, int* row);
    void (*text_size)(int* columns, int* rows);
    void (*print_bytes)(const uint8_t* bytes, int length, int mode);
    void (*print_wide)(const uint16_t* chars, int length, int mode);
    uint8_t* (*read_line_raw)(uint8_t* buffer, int size);
    int (*key_down)(int scan_code);
    int (*get_mouse_state)(int* x, int* y, int* wheel, int* buttons);
    int (*set_mouse_state)(int x, int y, int cursor);
    int (*port_read)(int port);
    int (*port_write)(int port, int value);
    void (*view_changed)();
    int (*input_line)(const char* prompt, StringDescriptor* destination, int destination_size,
                      int assignment_option, int question_mark, int newline);
    // destination_size: -1 for a StringDescriptor*, else a plain buffer of that
    // many 16-bit characters, the terminating 0 included; never written past.
    int (*input_line_wide)(const uint16_t* prompt, StringDescriptor* destination,
                           int destination_size, int question_mark, int newline);
    int (*screen_cell)(int column, int row, int flag);
    void (*sleep_ms)(int milliseconds);
};
extern RuntimeHooks runtime_hooks;

// One device record of the DeviceTable (14 words). Record 0 is the console
// print device.
struct DeviceOperations;
struct DeviceRecord {
    int mode;
    int line_count;  // characters written on the current output line
    int width;       // text columns, 0 = unlimited
    const DeviceOperations* operations;
    intptr_t reserved[10];
};
constexpr int kDeviceCount = 257;
extern DeviceRecord device_table[kDeviceCount];

}  // namespace vq
