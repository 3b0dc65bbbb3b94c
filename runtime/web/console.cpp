// The console in the browser: an 80 x 25 cell grid (the terminal's grid,
// runtime/posix/terminal_screen.cpp, without its output) shown as coloured
// text in the page's console element, and the page's keys as console key
// events. The page's leaving reaches the control handler as a close event.
#include <emscripten.h>
#include <cstdint>
#include "runtime/console_backend.h"
#include "runtime/posix/terminal.h"
#include "runtime/web/browser.h"
#include "runtime/web/keyboard.h"

namespace vq {
namespace {

// Capacity of the ring of pending key records; queue_input drops any record that arrives while all
// 64 slots are taken.
constexpr int kInputSlots = 64;

// The page's one console state: the cell grid, whether it changed since it was last shown, the
// pending input as a ring (input_first is the oldest slot, input_count how many follow it) and the
// handler for the close event. grid_changed starts true, so the first paint shows the grid.
struct WebConsole {
    terminal::Screen grid;
    bool grid_changed = true;
    InputRecord input[kInputSlots];
    int input_first = 0, input_count = 0;
    int (*ctrl_handler)(int) = nullptr;
};
WebConsole console;

// Shows the grid: cells (character, attribute) row after row, the cursor
// drawn where it is visible.
EM_JS(void, show_console_grid, (const uint16_t* cells, int width, int height, int cursor_x,
                                 int cursor_y, int cursor_visible), {
    var page = Module["vqPage"];
    if (page && page.showConsole)
        page.showConsole(HEAPU16.subarray(cells >> 1, (cells >> 1) + width * height * 2), width,
                         height, cursor_x, cursor_y, cursor_visible);
});

// Called as the console client's paint before the page gets the thread, and it shows nothing while
// the grid is unchanged. The cells go out as one block from cell(0, 0) with two 16-bit values per
// cell, which is why the cell size is asserted: the page reads width * height * 2 values.
void paint() {
    if (!console.grid_changed) return;
    console.grid_changed = false;
    const terminal::Screen& g = console.grid;
    static_assert(sizeof(ConsoleCell) == 4);
    show_console_grid(reinterpret_cast<const uint16_t*>(&g.cell(0, 0)), g.width(), g.height(),
                      g.cursor_x(), g.cursor_y(), g.cursor_visible() ? 1 : 0);
}

// The record goes into the slot after the last queued one, wrapping round the ring: with
// input_first 60 and input_count 10 it lands in slot (60 + 10) % 64 = 6.
void queue_input(const InputRecord& record) {
    if (console.input_count == kInputSlots) return;  // full: the newest key is dropped
    console.input[(console.input_first + console.input_count) % kInputSlots] = record;
    ++console.input_count;
}

// A close goes straight to the control handler and is ignored when none is installed. Key presses
// and releases become key records, and every other event is dropped. Each record stands for one
// event, so repeat_count is 1.
void take_event(const browser::PageEvent& event) {
    using namespace browser;
    if (event.type == kEventClose) {
        if (console.ctrl_handler) console.ctrl_handler(kCtrlClose);
        return;
    }
    if (event.type != kEventKeyDown && event.type != kEventKeyUp) return;
    // The NumLock bit picks between the keypad's digit and its cursor key.
    const PcKey key = pc_key(event.code, event.modifiers & kModNumLock);
    // Keys missing from the table come back with scan 0 and give no record.
    if (!key.scan) return;
    InputRecord record{};
    record.event_type = kKeyEvent;
    record.key.key_down = event.type == kEventKeyDown ? 1 : 0;
    record.key.repeat_count = 1;
    record.key.virtual_key = key.vk;
    record.key.scan_code = key.scan;
    // Only a press types a character; a release keeps character 0.
    if (record.key.key_down)
        record.key.character = static_cast<uint16_t>(key_character(key, event.character, event.modifiers));
    record.key.control_state = static_cast<uint32_t>(control_key_state(event.modifiers, key.extended));
    queue_input(record);
}

// Looks at the oldest record without taking it; a null record only asks whether one is waiting.
// The queue is checked again after yield_if_due, because that yield may have delivered new keys.
int web_peek_input(InputRecord* record) {
    // A program polling for keys lets the page run now and then.
    if (console.input_count == 0) browser::yield_if_due();
    if (console.input_count == 0) return 0;
    if (record) *record = console.input[console.input_first];
    return 1;
}

// Blocks by handing the page the thread 10 ms at a time until a record is queued, then takes the
// oldest; it never reports failure.
int web_read_input(InputRecord* record) {
    while (console.input_count == 0) browser::yield(10);
    if (record) *record = console.input[console.input_first];
    console.input_first = (console.input_first + 1) % kInputSlots;
    --console.input_count;
    return 1;
}

unsigned web_map_virtual_key(unsigned code, unsigned map_type) {
    return terminal::map_virtual_key(code, map_type);
}
int16_t web_vk_key_scan(char ch) { return terminal::vk_key_scan(ch); }

// Removing clears the handler only when it is the one installed, so an older handler cannot remove
// a newer one; both ways report success.
int web_set_ctrl_handler(int (*handler)(int), int install) {
    if (install) console.ctrl_handler = handler;
    else if (console.ctrl_handler == handler) console.ctrl_handler = nullptr;
    return 1;
}

// The window reported is the whole grid, the only window web_set_window accepts.
int web_get_buffer_info(ScreenBufferInfo* info) {
    const terminal::Screen& g = console.grid;
    info->width = static_cast<int16_t>(g.width());
    info->height = static_cast<int16_t>(g.height());
    info->cursor_x = static_cast<int16_t>(g.cursor_x());
    info->cursor_y = static_cast<int16_t>(g.cursor_y());
    info->attribute = g.attribute();
    info->window = ConsoleRect{0, 0, static_cast<int16_t>(g.width() - 1), static_cast<int16_t>(g.height() - 1)};
    return 1;
}

// Every change to the grid is shown at the next yield.
int changed(bool ok) {
    // The grid is marked changed even when the operation reports failure.
    console.grid_changed = true;
    console.grid.take_output();  // the terminal's sequences: the page draws from the cells
    return ok ? 1 : 0;
}

// Not passed through changed(), so setting the attribute alone causes no repaint.
int web_set_text_attribute(uint16_t attribute) {
    console.grid.set_attribute(attribute);
    return 1;
}
int web_fill_attribute(uint16_t attribute, int count, int x, int y) {
    return changed(console.grid.fill_attribute(attribute, count, x, y));
}
int web_fill_character(uint16_t ch, int count, int x, int y, int wide) {
    return changed(console.grid.fill_character(ch, count, x, y, wide != 0));
}
int web_write_cells(const ConsoleCell* cells, int count, int x, int y, int wide) {
    return changed(console.grid.write_cells(cells, count, x, y, wide != 0));
}
int web_scroll_up(ConsoleRect rect, int lines, ConsoleCell fill, int wide) {
    return changed(console.grid.scroll_up(rect, lines, fill, wide != 0));
}
int web_set_cursor_position(int x, int y) { return changed(console.grid.set_cursor(x, y)); }
int web_get_cursor_visible(int* visible) {
    *visible = console.grid.cursor_visible() ? 1 : 0;
    return 1;
}
int web_set_cursor_visible(int visible) {
    console.grid.set_cursor_visible(visible != 0);
    return changed(true);
}
// Succeeds only for the rectangle of the whole grid: for 80 x 25 that is left 0, top 0, right 79,
// bottom 24, and any other window gives 0.
int web_set_window(ConsoleRect window) {
    return window.left == 0 && window.top == 0 && window.right == console.grid.width() - 1 &&
                   window.bottom == console.grid.height() - 1
               ? 1
               : 0;
}
// The grid is always there: nothing goes out as raw bytes.
int web_write_raw(const void*, int) { return 0; }
void web_beep(int, int) {}
// Sleeping yields to the page, which then paints and delivers events; yield turns a negative time
// into 0.
void web_sleep(int milliseconds) { browser::yield(milliseconds); }
void web_init() {}

}  // namespace

namespace browser {
const PageClient console_client = {.event = take_event, .paint = paint};
}  // namespace browser

// Positional initialization: the functions must stay in the order of ConsoleBackend's members.
const ConsoleBackend platform_console_backend = {
    "page",
    web_peek_input,
    web_read_input,
    web_map_virtual_key,
    web_vk_key_scan,
    web_set_ctrl_handler,
    web_get_buffer_info,
    web_set_text_attribute,
    web_fill_attribute,
    web_fill_character,
    web_write_cells,
    web_scroll_up,
    web_set_cursor_position,
    web_get_cursor_visible,
    web_set_cursor_visible,
    web_set_window,
    web_write_raw,
    web_beep,
    web_sleep,
    web_init,
};

}  // namespace vq
