// The console backend seam: the console operations that the console run-time
// needs, as one table chosen once. Backends: Win32 console, POSIX terminal,
// and an in-memory cell grid for tests.
#pragma once
#include <cstdint>

namespace vq {

// A console key event, field for field the platform's key event record.
struct KeyEventRecord {
    int32_t key_down;
    uint16_t repeat_count;
    uint16_t virtual_key;
    uint16_t scan_code;
    uint16_t character;  // low byte: the ANSI character; wide forms use all 16 bits
    uint32_t control_state;
};
// An input event; only key events (type 1) carry meaning here.
struct InputRecord {
    uint16_t event_type;
    KeyEventRecord key;
};
constexpr uint16_t kKeyEvent = 1;

// Control-key state bits, as the console reports them.
constexpr uint32_t kRightAlt = 0x1, kLeftAlt = 0x2, kRightCtrl = 0x4, kLeftCtrl = 0x8,
                   kShift = 0x10, kEnhancedKey = 0x100;

// Console control events.
constexpr int kCtrlC = 0, kCtrlBreak = 1, kCtrlClose = 2, kCtrlLogoff = 5, kCtrlShutdown = 6;

struct ConsoleRect {
    int16_t left, top, right, bottom;
};
struct ScreenBufferInfo {
    int16_t width, height;            // buffer size
    int16_t cursor_x, cursor_y;
    uint16_t attribute;
    ConsoleRect window;               // visible window, buffer coordinates
};
// One output cell: character (8- or 16-bit) and attribute.
struct ConsoleCell {
    uint16_t ch;
    uint16_t attribute;
};

struct ConsoleBackend {
    const char* name;
    // Input.
    int (*peek_input)(InputRecord* record);  // 1 when an event is pending (not removed), else 0
    int (*read_input)(InputRecord* record);  // removes one event; 1 on success
    unsigned (*map_virtual_key)(unsigned code, unsigned map_type);  // MapVirtualKeyA
    int16_t (*vk_key_scan)(char ch);                                // VkKeyScanA
    // Registers (install != 0) or removes the control handler; the handler
    // receives the control type and returns non-zero when it handled it.
    int (*set_ctrl_handler)(int (*handler)(int control_type), int install);
    // Output.
    int (*get_buffer_info)(ScreenBufferInfo* info);  // 0 on failure
    int (*set_text_attribute)(uint16_t attribute);
    int (*fill_attribute)(uint16_t attribute, int count, int x, int y);
    int (*fill_character)(uint16_t ch, int count, int x, int y, int wide);
    // Writes count cells on one row from (x, y); wide selects 16-bit characters.
    int (*write_cells)(const ConsoleCell* cells, int count, int x, int y, int wide);
    // Scrolls the rectangle up by lines, filling with the cell.
    int (*scroll_up)(ConsoleRect rect, int lines, ConsoleCell fill, int wide);
    int (*set_cursor_position)(int x, int y);
    int (*get_cursor_visible)(int* visible);
    int (*set_cursor_visible)(int visible);
    int (*set_window)(ConsoleRect window);
    // Raw output when no console is attached; returns bytes written, <= 0 on failure.
    int (*write_raw)(const void* bytes, int count);
    void (*beep)(int frequency, int milliseconds);
    void (*sleep)(int milliseconds);
    // Start-up: keep the standard handles, enable processed input.
    void (*init)();
};

// The backend in use: the platform's, unless a test replaced it.
const ConsoleBackend* console_backend();
void set_console_backend(const ConsoleBackend* backend);  // null: the platform's
extern const ConsoleBackend platform_console_backend;

}  // namespace vq
