/*
 * Implements an in-memory console backend. Every hook reads or edits the one MemoryConsole behind
 * the_console, so a test scripts input and inspects the grid through memory_console() while the
 * run-time under test reaches the same state through kMemoryBackend. Output hooks clip to the grid
 * and count out-of-range requests; input hooks pop scripted InputRecords; beeps, sleeps and raw
 * writes are recorded, with optional callbacks and injected short or failing writes. One US key
 * table serves the translation hooks and type(). MemoryConsoleScope resets all this before a test
 * and detaches the backend after.
 */
#include "support/memory_console.h"
#include <algorithm>
#include <cstring>
#include "runtime/console_keys.h"
#include "runtime/console_output.h"
#include "vq/runtime.h"

namespace vqtest {
namespace {

using vq::ConsoleCell;
using vq::ConsoleRect;
using vq::InputRecord;

MemoryConsole* the_console = new MemoryConsole;  // never destroyed: exit handlers may use it

// One character key: virtual key, scan code, and its character without and with Shift; control
// keys carry the same byte in both.
struct UsKey {
    uint16_t vk;
    uint16_t scan;
    char normal;
    char shifted;
};
// The character keys of the US layout.
constexpr UsKey kUsKeys[] = {
    {0x31, 0x02, '1', '!'}, {0x32, 0x03, '2', '@'}, {0x33, 0x04, '3', '#'},
    {0x34, 0x05, '4', '$'}, {0x35, 0x06, '5', '%'}, {0x36, 0x07, '6', '^'},
    {0x37, 0x08, '7', '&'}, {0x38, 0x09, '8', '*'}, {0x39, 0x0A, '9', '('},
    {0x30, 0x0B, '0', ')'}, {0xBD, 0x0C, '-', '_'}, {0xBB, 0x0D, '=', '+'},
    {0x51, 0x10, 'q', 'Q'}, {0x57, 0x11, 'w', 'W'}, {0x45, 0x12, 'e', 'E'},
    {0x52, 0x13, 'r', 'R'}, {0x54, 0x14, 't', 'T'}, {0x59, 0x15, 'y', 'Y'},
    {0x55, 0x16, 'u', 'U'}, {0x49, 0x17, 'i', 'I'}, {0x4F, 0x18, 'o', 'O'},
    {0x50, 0x19, 'p', 'P'}, {0xDB, 0x1A, '[', '{'}, {0xDD, 0x1B, ']', '}'},
    {0x41, 0x1E, 'a', 'A'}, {0x53, 0x1F, 's', 'S'}, {0x44, 0x20, 'd', 'D'},
    {0x46, 0x21, 'f', 'F'}, {0x47, 0x22, 'g', 'G'}, {0x48, 0x23, 'h', 'H'},
    {0x4A, 0x24, 'j', 'J'}, {0x4B, 0x25, 'k', 'K'}, {0x4C, 0x26, 'l', 'L'},
    {0xBA, 0x27, ';', ':'}, {0xDE, 0x28, '\'', '"'}, {0xC0, 0x29, '`', '~'},
    {0xDC, 0x2B, '\\', '|'}, {0x5A, 0x2C, 'z', 'Z'}, {0x58, 0x2D, 'x', 'X'},
    {0x43, 0x2E, 'c', 'C'}, {0x56, 0x2F, 'v', 'V'}, {0x42, 0x30, 'b', 'B'},
    {0x4E, 0x31, 'n', 'N'}, {0x4D, 0x32, 'm', 'M'}, {0xBC, 0x33, ',', '<'},
    {0xBE, 0x34, '.', '>'}, {0xBF, 0x35, '/', '?'}, {0x20, 0x39, ' ', ' '},
    {0x08, 0x0E, 8, 8},     {0x09, 0x0F, 9, 9},     {0x0D, 0x1C, 13, 13},
    {0x1B, 0x01, 27, 27},
};
// Keys without a character: virtual key and scan code.
constexpr std::pair<uint16_t, uint16_t> kUsPlainKeys[] = {
    {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x14, 0x3A}, {0x21, 0x49}, {0x22, 0x51},
    {0x23, 0x4F}, {0x24, 0x47}, {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D}, {0x28, 0x50},
    {0x2D, 0x52}, {0x2E, 0x53}, {0x60, 0x52}, {0x61, 0x4F}, {0x62, 0x50}, {0x63, 0x51},
    {0x64, 0x4B}, {0x65, 0x4C}, {0x66, 0x4D}, {0x67, 0x47}, {0x68, 0x48}, {0x69, 0x49},
    {0x6A, 0x37}, {0x6B, 0x4E}, {0x6D, 0x4A}, {0x6E, 0x53}, {0x70, 0x3B}, {0x71, 0x3C},
    {0x72, 0x3D}, {0x73, 0x3E}, {0x74, 0x3F}, {0x75, 0x40}, {0x76, 0x41}, {0x77, 0x42},
    {0x78, 0x43}, {0x79, 0x44}, {0x7A, 0x57}, {0x7B, 0x58},
};

// Linear search in table order: the first key whose unshifted or shifted character matches wins,
// e.g. '!' finds the '1' key.
const UsKey* key_for_char(char ch) {
    for (const UsKey& k : kUsKeys)
        if (k.normal == ch || k.shifted == ch) return &k;
    return nullptr;
}

// Both coordinates must lie inside width x height; nothing is clamped.
bool in_buffer(int x, int y) {
    const MemoryConsole& m = *the_console;
    return x >= 0 && y >= 0 && x < m.width && y < m.height;
}

// Writes count cells from (x, y) onwards, running on into the next rows.
template <typename F>
int fill_run(int count, int x, int y, F set) {
    MemoryConsole& m = *the_console;
    // A bad start writes nothing and fails, while a run past the grid's end is clipped silently
    // and still succeeds.
    if (!in_buffer(x, y)) {
        ++m.out_of_range;
        return 0;
    }
    // Computed in long long so y*width+x cannot overflow. The run stops at the grid's end, not the
    // row's, e.g. count 5 at (78, 0) in an 80-wide grid writes row 0 columns 78-79 and row 1
    // columns 0-2. A negative count writes nothing.
    long long start = static_cast<long long>(y) * m.width + x;
    long long end = std::min<long long>(start + std::max(count, 0), static_cast<long long>(m.cells.size()));
    for (long long i = start; i < end; ++i) set(m.cells[static_cast<size_t>(i)]);
    return 1;
}

int peek_input(InputRecord* record) {
    // Leaves the event queued, unlike read_input; an empty queue returns 0 at once rather than
    // waiting.
    if (the_console->input.empty()) return 0;
    *record = the_console->input.front();
    return 1;
}
int read_input(InputRecord* record) {
    if (the_console->input.empty()) return 0;
    *record = the_console->input.front();
    the_console->input.pop_front();
    return 1;
}
int set_ctrl_handler(int (*handler)(int), int install) {
    MemoryConsole& m = *the_console;
    if (install) {
        m.ctrl_handler = handler;
        // Counts every install, repeats included; reset() zeroes the count but keeps the handler.
        ++m.ctrl_installs;
    } else if (m.ctrl_handler == handler) {
        m.ctrl_handler = nullptr;
    }
    return 1;
}
int get_buffer_info(vq::ScreenBufferInfo* info) {
    const MemoryConsole& m = *the_console;
    // Detached, the query fails as for redirected output, and info is left unwritten.
    if (!m.attached) return 0;
    info->width = static_cast<int16_t>(m.width);
    info->height = static_cast<int16_t>(m.height);
    info->cursor_x = static_cast<int16_t>(m.cursor_x);
    info->cursor_y = static_cast<int16_t>(m.cursor_y);
    info->attribute = m.attribute;
    info->window = m.window;
    return 1;
}
int set_text_attribute(uint16_t attribute) {
    the_console->attribute = attribute;
    return 1;
}
int fill_attribute(uint16_t attribute, int count, int x, int y) {
    return fill_run(count, x, y, [&](ConsoleCell& c) { c.attribute = attribute; });
}
int fill_character(uint16_t ch, int count, int x, int y, int wide) {
    // A narrow call stores only the low byte of the character.
    const uint16_t v = wide ? ch : static_cast<uint16_t>(ch & 0xFF);
    return fill_run(count, x, y, [&](ConsoleCell& c) { c.ch = v; });
}
int write_cells(const ConsoleCell* cells, int count, int x, int y, int wide) {
    MemoryConsole& m = *the_console;
    if (count <= 0) return 0;
    // Unlike fill_run, a row overflow counts as out of range yet is still written up to the row's
    // end, e.g. count 10 at x 75 in an 80-wide grid writes 5 cells and returns 1. Only a bad start
    // refuses the call.
    if (!in_buffer(x, y) || count > m.width - x) {
        ++m.out_of_range;
        if (!in_buffer(x, y)) return 0;
    }
    const int n = std::min(count, m.width - x);
    for (int i = 0; i < n; ++i) {
        ConsoleCell c = cells[i];
        if (!wide) c.ch &= 0xFF;
        m.cells[static_cast<size_t>(y) * m.width + x + i] = c;
    }
    return 1;
}
int scroll_up(ConsoleRect rect, int lines, ConsoleCell fill, int wide) {
    MemoryConsole& m = *the_console;
    ++m.scroll_calls;
    // A rectangle partly outside the grid is counted once, then clipped to it.
    if (rect.left < 0 || rect.top < 0 || rect.right >= m.width || rect.bottom >= m.height)
        ++m.out_of_range;
    const int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, m.width - 1);
    const int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, m.height - 1);
    // An empty clipped rectangle or a non-positive line count changes nothing and returns 0,
    // though scroll_calls has already counted the call.
    if (left > right || top > bottom || lines <= 0) return 0;
    if (!wide) fill.ch &= 0xFF;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // Rows are filled top to bottom, so each source row is read before it is overwritten.
            // Sources below the rectangle give the fill cell, e.g. rows 0-4 scrolled by 2: rows
            // 0-2 take rows 2-4, rows 3-4 get the fill. long long keeps y + lines from
            // overflowing.
            const long long from = static_cast<long long>(y) + lines;
            m.cells[static_cast<size_t>(y) * m.width + x] =
                from <= bottom ? m.cells[static_cast<size_t>(from) * m.width + x] : fill;
        }
    return 1;
}
int set_cursor_position(int x, int y) {
    if (!in_buffer(x, y)) {
        ++the_console->out_of_range;
        return 0;
    }
    the_console->cursor_x = x;
    the_console->cursor_y = y;
    return 1;
}
int get_cursor_visible(int* visible) {
    *visible = the_console->cursor_visible;
    return 1;
}
int set_cursor_visible(int visible) {
    the_console->cursor_visible = visible ? 1 : 0;
    return 1;
}
int set_window(ConsoleRect w) {
    MemoryConsole& m = *the_console;
    // Every request is logged, refused ones too.
    m.windows_set.push_back(w);
    // Refused when an edge leaves the buffer or the rectangle is inverted; window then keeps its
    // previous value.
    if (w.left < 0 || w.top < 0 || w.right >= m.width || w.bottom >= m.height ||
        w.left > w.right || w.top > w.bottom)
        return 0;
    m.window = w;
    return 1;
}
int write_raw(const void* bytes, int count) {
    MemoryConsole& m = *the_console;
    if (count <= 0) return 0;
    // raw_chunk simulates short writes: count 10 with raw_chunk 4 stores and returns 4, leaving
    // the caller to send the rest.
    int n = m.raw_chunk > 0 ? std::min(count, m.raw_chunk) : count;
    if (m.raw_fail_after >= 0) {
        // raw_fail_after caps the total held in raw, e.g. cap 6 with 4 stored accepts at most 2
        // more; at the cap every call returns 0.
        const int room = m.raw_fail_after - static_cast<int>(m.raw.size());
        if (room <= 0) return 0;
        n = std::min(n, room);
    }
    m.raw.append(static_cast<const char*>(bytes), static_cast<size_t>(n));
    return n;
}
void beep(int frequency, int milliseconds) {
    the_console->beeps.emplace_back(frequency, milliseconds);
    // The callback runs after the event is recorded, so it already sees it in beeps; sleep below
    // works the same way.
    if (the_console->on_beep) the_console->on_beep();
}
void sleep(int milliseconds) {
    the_console->sleeps.push_back(milliseconds);
    if (the_console->on_sleep) the_console->on_sleep(milliseconds);
}
void init() { ++the_console->init_calls; }

// Aggregate initialisation is positional, so this order must follow the field order of
// vq::ConsoleBackend.
const vq::ConsoleBackend kMemoryBackend = {
    "memory",         peek_input,         read_input,     us_map_virtual_key, us_vk_key_scan,
    set_ctrl_handler, get_buffer_info,    set_text_attribute, fill_attribute, fill_character,
    write_cells,      scroll_up,          set_cursor_position, get_cursor_visible,
    set_cursor_visible, set_window,       write_raw,      beep,               sleep,
    init,
};

}  // namespace

unsigned us_map_virtual_key(unsigned code, unsigned map_type) {
    switch (map_type) {
        // Character keys are searched before plain keys; unknown codes give 0.
        case 0:  // virtual key to scan code
            for (const UsKey& k : kUsKeys)
                if (k.vk == code) return k.scan;
            for (auto [vk, scan] : kUsPlainKeys)
                if (vk == code) return scan;
            return 0;
        case 1:  // scan code to virtual key
            // Keypad keys share scan codes with the arrow block, so the first entry wins: scan
            // 0x52 maps back to 0x2D, not 0x60.
            for (const UsKey& k : kUsKeys)
                if (k.scan == code) return k.vk;
            for (auto [vk, scan] : kUsPlainKeys)
                if (scan == code) return vk;
            return 0;
        case 2:  // virtual key to its unshifted character, letters in upper case
            for (const UsKey& k : kUsKeys)
                if (k.vk == code) {
                    const unsigned char c = static_cast<unsigned char>(k.normal);
                    // Letters come back in upper case, e.g. key 0x41 gives 'A' (65); control keys
                    // give their byte, such as 13 for Return.
                    return c >= 'a' && c <= 'z' ? c - 32u : c;
                }
            // Keypad keys 0x60-0x69 are not in the character table and give '0'-'9' here.
            if (code >= 0x60 && code <= 0x69) return '0' + (code - 0x60);
            return 0;
        default:
            return 0;
    }
}

int16_t us_vk_key_scan(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Bytes 1-26 other than backspace, tab and carriage return are Ctrl plus a letter: the
    // letter's key with 0x200 set, e.g. 3 gives 0x243. Escape (27) lies outside this range and
    // comes from the table.
    if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13)
        return static_cast<int16_t>(0x200 | ('A' + c - 1));  // Ctrl+letter
    const UsKey* k = key_for_char(ch);
    if (!k) return -1;
    // Shift is set only when ch is the shifted form and differs from the unshifted one, so space
    // and control bytes stay unshifted; 'A' gives 0x141, an unknown character -1.
    const bool shifted = k->shifted == ch && k->normal != ch;
    return static_cast<int16_t>(k->vk | (shifted ? 0x100 : 0));
}

void MemoryConsole::reset(int buffer_width, int buffer_height, int window_top, int window_rows) {
    width = buffer_width;
    height = buffer_height;
    // Every cell starts as a space with attribute 7; the cursor starts at the left of the window's
    // top row.
    cells.assign(static_cast<size_t>(width) * height, ConsoleCell{' ', 7});
    cursor_x = 0;
    cursor_y = window_top;
    cursor_visible = 1;
    attribute = 7;
    // A negative window_rows runs the window to the buffer's last row, e.g. height 25 with
    // window_top 5 shows rows 5-24.
    if (window_rows < 0) window_rows = height - window_top;
    window = {0, static_cast<int16_t>(window_top), static_cast<int16_t>(width - 1),
              static_cast<int16_t>(window_top + window_rows - 1)};
    attached = true;
    input.clear();
    ctrl_installs = 0;
    beeps.clear();
    sleeps.clear();
    on_sleep = nullptr;
    on_beep = nullptr;
    raw.clear();
    raw_chunk = 0;
    raw_fail_after = -1;
    windows_set.clear();
    scroll_calls = 0;
    init_calls = 0;
    out_of_range = 0;
}

std::string MemoryConsole::text(int y, int x, int n) const {
    // n < 0 reads to the row's end; cell() does no bounds check, so x, y and n must stay inside
    // the grid.
    if (n < 0) n = width - x;
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(cell(x + i, y).ch & 0xFF);
    return s;
}

std::string MemoryConsole::line(int y) const {
    std::string s = text(y);
    // For an all-space row find_last_not_of gives npos, and npos + 1 wraps to 0, erasing
    // everything.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::u16string MemoryConsole::wide_text(int y, int x, int n) const {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += static_cast<char16_t>(cell(x + i, y).ch);
    return s;
}

void MemoryConsole::key_event(bool down, uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state,
                              uint16_t repeat) {
    InputRecord r{};
    r.event_type = vq::kKeyEvent;
    r.key.key_down = down ? 1 : 0;
    r.key.repeat_count = repeat;
    r.key.virtual_key = vk;
    r.key.scan_code = scan;
    r.key.character = ch;
    r.key.control_state = state;
    input.push_back(r);
}

void MemoryConsole::press(uint16_t vk, uint16_t scan, uint8_t ch, uint32_t state) {
    key_event(true, vk, scan, ch, state);
    key_event(false, vk, scan, ch, state);
}

// Characters with no key in the table, such as newline, are skipped; each other one becomes a down
// and up event, with Shift state when its shifted form is typed.
void MemoryConsole::type(const std::string& s) {
    for (char ch : s) {
        const UsKey* k = key_for_char(ch);
        if (!k) continue;
        const bool shifted = k->shifted == ch && k->normal != ch;
        press(k->vk, k->scan, static_cast<uint8_t>(ch), shifted ? vq::kShift : 0);
    }
}

void MemoryConsole::press_extended(uint16_t vk, uint16_t scan) {
    // Extended keys carry no character and only the enhanced-key flag, never Shift.
    press(vk, scan, 0, vq::kEnhancedKey);
}

MemoryConsole& memory_console() { return *the_console; }
const vq::ConsoleBackend* memory_console_backend() { return &kMemoryBackend; }

// Resets the grid, installs the backend, then clears the run-time's hooks, key and output state,
// device table and error code, so no earlier test's state carries over.
MemoryConsoleScope::MemoryConsoleScope(int width, int height, int window_top, int window_rows) {
    the_console->reset(width, height, window_top, window_rows);
    vq::set_console_backend(&kMemoryBackend);
    vq::runtime_hooks = vq::RuntimeHooks{};
    vq::reset_console_keys();
    vq::reset_console_output();
    std::memset(vq::device_table, 0, sizeof vq::device_table);
    vq::set_error_code(0);
}

// Hooks are cleared before the backend is removed; the grid and recorded effects stay readable
// until the next reset.
MemoryConsoleScope::~MemoryConsoleScope() {
    vq::runtime_hooks = vq::RuntimeHooks{};
    vq::set_console_backend(nullptr);
}

}  // namespace vqtest
