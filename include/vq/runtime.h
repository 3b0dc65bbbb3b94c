// Console run-time: start-up, shutdown, the hook table, the dispatchers and strings.
#pragma once
#include <cstdint>

namespace vq {

// A string value. Bit 31 of `length` marks a temporary result, which the
// operation that consumes it releases.
struct StringDescriptor {
    char* data;         // NUL-terminated bytes, null for the empty string
    uint32_t length;    // bits 0-30 length, bit 31 temporary flag
    uint32_t capacity;  // allocated bytes
};
constexpr uint32_t kTemporaryString = 0x80000000u;
constexpr int kTemporaryPoolSize = 256;

// Omitted-argument markers.
constexpr int kOmitted = static_cast<int>(0xFFFF0000u);
constexpr uint32_t kDefaultColor = 0xFEFF00FFu;

// Run-time error codes.
constexpr int kErrIllegalCall = 1;
constexpr int kErrOutOfStrings = 4;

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

// Start-up: floating-point mode, console handles, zeroed run-time context.
void runtime_init(int argc, char** argv);
int runtime_argc();
char** runtime_argv();

// Shutdown: module finalisers, then exit(status).
[[noreturn]] void end_program(int status);

// Dispatchers: the hook in the slot, or the console version when it is empty.
int select_colors(int foreground, int background);
void clear_display(int mode);
StringDescriptor* poll_key();
int await_key();
int key_available();
void pause(int milliseconds);

// Run-time error code of the last operation that set one.
int error_code();
void set_error_code(int code);

// Strings. A size of -1 means the operand is a StringDescriptor*, anything
// else a NUL-terminated buffer.
int string_compare(const void* a, int size_a, const void* b, int size_b);
StringDescriptor* empty_string();
// A temporary string from the pool holding a copy of the bytes, or the empty
// string descriptor when the pool or memory is exhausted.
StringDescriptor* make_temp_string(const void* bytes, int length);
// A fresh, empty temporary from the pool (for results built in place), or
// null when the pool is exhausted.
StringDescriptor* new_temp_string();
// Appends/cuts in place: makes s hold `length` bytes copied from `bytes`
// (s keeps its temporary flag). False when memory is short.
bool string_set(StringDescriptor* s, const void* bytes, int length);
// String assignment: destination_size -1 means a StringDescriptor* (its
// buffer is replaced); any other size a plain buffer of that many bytes,
// filled up to size - 1 bytes and NUL-terminated. False when memory is short.
bool string_assign(void* destination, int destination_size, const void* bytes, int length);
// Frees a temporary's buffer and returns a pool descriptor to the pool.
void release_string(StringDescriptor* s);
// Number of pool descriptors handed out and not yet released.
int temp_strings_in_use();

}  // namespace vq
