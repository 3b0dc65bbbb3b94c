// An in-memory console backend for tests: a cell grid with cursor, attribute
// and window, scripted input events with a US keyboard layout, and recorded
// beeps, sleeps and raw writes.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "runtime/console_backend.h"

namespace vqtest {

// Virtual keys of the US layout used by the tests.
enum : uint16_t {
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
    kVkMenu = 0x12, kVkEscape = 0x1B, kVkSpace = 0x20, kVkEnd = 0x23, kVkHome = 0x24,
    kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkDelete = 0x2E,
    kVkNumpad0 = 0x60, kVkF1 = 0x70, kVkF4 = 0x73,
};

struct MemoryConsole {
    // Screen buffer.
    int width = 80, height = 25;
    std::vector<vq::ConsoleCell> cells;
    int cursor_x = 0, cursor_y = 0;
    int cursor_visible = 1;
    uint16_t attribute = 7;
    vq::ConsoleRect window{0, 0, 79, 24};
    bool attached = true;  // false: no console, buffer queries fail (output redirected)

    // Input.
    std::deque<vq::InputRecord> input;
    int (*ctrl_handler)(int) = nullptr;  // survives reset(): installed once per process
    int ctrl_installs = 0;

    // Recorded effects.
    std::vector<std::pair<int, int>> beeps;  // frequency, milliseconds
    std::vector<int> sleeps;
    std::function<void(int)> on_sleep;  // runs after a sleep is recorded
    std::function<void()> on_beep;      // runs after a beep is recorded
    std::string raw;                    // bytes of write_raw
    int raw_chunk = 0;                  // > 0: write_raw takes at most this many per call
    int raw_fail_after = -1;            // >= 0: write_raw fails once raw holds this many
    std::vector<vq::ConsoleRect> windows_set;
    // Calls that addressed cells outside the buffer (clipped or refused).
    int out_of_range = 0;
    int scroll_calls = 0;
    int init_calls = 0;

    // A fresh grid of spaces with attribute 7; the window shows rows
    // window_top to window_top + window_rows - 1.
    void reset(int buffer_width = 80, int buffer_height = 25, int window_top = 0,
               int window_rows = -1);

    const vq::ConsoleCell& cell(int x, int y) const { return cells[static_cast<size_t>(y) * width + x]; }
    // Low bytes of row y from column x, n cells (to the row's end when n < 0).
    std::string text(int y, int x = 0, int n = -1) const;
    // Row y without its trailing spaces.
    std::string line(int y) const;
    // Each 16-bit character of row y, n cells from x.
    std::u16string wide_text(int y, int x, int n) const;

    // Scripted input.
    void key_event(bool down, uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state,
                   uint16_t repeat = 1);
    void press(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state = 0);  // down and up
    void type(const std::string& text);  // printable characters, \r, \b, \t, \x1b
    void press_extended(uint16_t vk, uint16_t scan);  // arrow-block key, enhanced
};

MemoryConsole& memory_console();
const vq::ConsoleBackend* memory_console_backend();

// US layout, as the platform's keyboard translation would report it.
unsigned us_map_virtual_key(unsigned code, unsigned map_type);
int16_t us_vk_key_scan(char ch);

// Installs the memory backend with a fresh grid and fresh console run-time
// state for one test; restores the platform backend when it ends.
class MemoryConsoleScope {
public:
    explicit MemoryConsoleScope(int width = 80, int height = 25, int window_top = 0,
                                int window_rows = -1);
    ~MemoryConsoleScope();
    MemoryConsoleScope(const MemoryConsoleScope&) = delete;
    MemoryConsoleScope& operator=(const MemoryConsoleScope&) = delete;
    MemoryConsole& console() { return memory_console(); }
};

}  // namespace vqtest
