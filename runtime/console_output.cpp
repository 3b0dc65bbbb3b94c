// Console output: colours, clearing, cursor placement and queries, text size,
// the view-print range, printing through the print engine, the device print
// layer and the beep. The public dispatchers read their hook slot afresh at
// every call and use the console version when it is empty.
#include "runtime/console_output.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include "runtime/console_backend.h"
#include "runtime/console_defaults.h"
#include "runtime/errors.h"
#include "runtime/print_engine.h"
#include "vq/console.h"
#include "vq/runtime.h"

namespace vq {
namespace {

// The console area: full buffer width, the window's rows; read lazily and
// again on a view refresh. An empty area means no console is attached.
bool area_read = false;
ConsoleRect area{};
ConsoleRect saved_window{};

// View-print range, 0-based text rows; -1 while unset.
int view_first = -1, view_last = -1;

int pending_wrap = 0;
int current_foreground = 7, current_background = 0;

const ConsoleBackend* backend() { return console_backend(); }

// Marks the area as read even when the query fails, so a missing console is not queried again
// until a view refresh or reset. Example: a buffer 120 wide whose window shows rows 10 to 39 gives
// area {0, 10, 119, 39}, which is 120 columns and 30 rows.
void read_area() {
    ScreenBufferInfo info{};
    area_read = true;
    if (backend()->get_buffer_info(&info)) {
        area = {0, info.window.top, static_cast<int16_t>(info.width - 1), info.window.bottom};
        saved_window = info.window;
    } else {
        area = {};
        saved_window = {};
    }
}

void ensure_area() {
    if (!area_read) read_area();
}

// A zeroed area, left after a failed query, counts as empty, and so does any area whose left
// equals its right or whose top equals its bottom.
bool area_empty() { return area.left == area.right || area.top == area.bottom; }

int area_columns() { return area.right - area.left + 1; }
int area_rows() { return area.bottom - area.top + 1; }

// Text position (1-based, relative to the area) to buffer coordinates,
// clamped so that far-off positions stay far off without overflow.
int to_buffer(int origin, int position) {
    // Example: origin 10 and row 1 give buffer row 10. The sum is widened to 64 bits before
    // clamping, so an extreme row or column cannot overflow.
    const long long v = static_cast<long long>(origin) + position - 1;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
}

// Falls back to attribute 7 when the buffer cannot be read.
uint16_t current_attribute() {
    ScreenBufferInfo info{};
    return backend()->get_buffer_info(&info) ? info.attribute : 7;
}

// ---------------------------------------------------------------- printing

// Owner data of the console's text window writer.
struct ConsolePrintData {
    // Start as 80 by 25 with attribute 7, and are replaced from the buffer info when console_print
    // can read it.
    int buffer_width, buffer_height;
    uint16_t attribute;
    int restricted;  // 0 when the range covers the whole console area
    int wide;
};

// When the range covers the whole area, the window first slides down through the buffer, so the
// text above it stays. Only the lines left over scroll the whole buffer. Example: buffer height
// 300, bottom 298 and 3 lines give a shift of 1, then 2 lines of scroll. A restricted range
// scrolls only the given rectangle.
template <typename Char>
void console_scroll(TextWindowWriterT<Char>* w, int left, int top, int right, int bottom, int lines) {
    const ConsolePrintData& d = *static_cast<const ConsolePrintData*>(w->owner);
    const ConsoleBackend* b = backend();
    ConsoleRect rect{};
    if (lines > 0 && !d.restricted) {
        // Slide the window down through the buffer before scrolling it.
        if (w->bottom < d.buffer_height - 1) {
            const int shift = std::min(lines, d.buffer_height - w->bottom - 1);
            w->top += shift;
            w->bottom += shift;
            lines -= shift;
        }
        rect = {0, 0, static_cast<int16_t>(d.buffer_width - 1),
                static_cast<int16_t>(d.buffer_height - 1)};
    } else {
        rect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
    }
    if (lines > 0) {
        // Blanks only the writer's own rows, row by row, rather than the whole rectangle.
        if (lines >= rect.bottom - rect.top + 1) {
            // Everything scrolls out: blank the window instead.
            const int width = w->right - w->left + 1;
            for (int y = w->top; y <= w->bottom; ++y) {
                b->fill_attribute(d.attribute, width, w->left, y);
                b->fill_character(' ', width, w->left, y, d.wide);
            }
        } else {
            b->scroll_up(rect, lines, ConsoleCell{' ', d.attribute}, d.wide);
        }
    }
    // Set whether or not anything moved, so the engine continues on the bottom row.
    w->cursor_y = w->bottom;
}

// Sends at most 256 cells per backend call, each starting at cursor_x plus the cells already sent,
// all on cursor_y. Returns 0 at the first failed chunk. The cursor is left where it was.
template <typename Char>
int console_write(TextWindowWriterT<Char>* w, const Char* chars, int count) {
    const ConsolePrintData& d = *static_cast<const ConsolePrintData*>(w->owner);
    ConsoleCell cells[256];
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, 256);
        for (int i = 0; i < n; ++i) cells[i] = {static_cast<uint16_t>(chars[done + i]), d.attribute};
        if (!backend()->write_cells(cells, n, w->cursor_x + done, w->cursor_y, d.wide)) return 0;
        done += n;
    }
    return 1;
}

// No console: the characters go out unchanged, as bytes.
template <typename Char>
void write_redirected(const Char* chars, int length) {
    // Sends length times the character size in bytes, in chunks of at most INT_MAX. Output stops
    // at the first write of zero or less. A reply larger than the chunk is counted as just the
    // chunk.
    const char* p = reinterpret_cast<const char*>(chars);
    long long remaining = static_cast<long long>(length) * static_cast<long long>(sizeof(Char));
    while (remaining > 0) {
        const int chunk = static_cast<int>(std::min<long long>(remaining, INT_MAX));
        const int n = backend()->write_raw(p, chunk);
        if (n <= 0) return;
        const int taken = std::min(n, chunk);
        p += taken;
        remaining -= taken;
    }
}

template <typename Char>
void console_print(const Char* chars, int length, int mode) {
    // A zero length goes on only when mode has bit 0x8, which still applies any owed new line.
    if (length < 0 || (length == 0 && !(mode & 0x8)) || (length > 0 && !chars)) return;
    ensure_area();
    if (area_empty()) {
        write_redirected(chars, length);
        return;
    }
    int first, last;
    view_print_range(&first, &last);
    const int rows = area_rows();
    // Keeps the range inside the area. Example: 25 rows and a range of 2 to 30 become 2 to 24, and
    // first may never pass last.
    last = std::clamp(last, 0, rows - 1);
    first = std::clamp(first, 0, last);
    ConsolePrintData data{80, 25, 7, !(first == 0 && last == rows - 1),
                          sizeof(Char) == 2 ? 1 : 0};
    TextWindowWriterT<Char> w{};
    w.owner = &data;
    w.scroll = console_scroll<Char>;
    w.write = console_write<Char>;
    w.left = area.left;
    w.right = area.right;
    w.top = area.top + first;
    w.bottom = area.top + last;
    ScreenBufferInfo info{};
    if (backend()->get_buffer_info(&info)) {
        data.buffer_width = info.width;
        data.buffer_height = info.height;
        data.attribute = info.attribute;
        w.cursor_x = info.cursor_x;
        w.cursor_y = info.cursor_y;
    } else {
        w.cursor_x = w.left;
        w.cursor_y = w.top;
    }
    // Kept so that a slide of the window by console_scroll can be detected afterwards.
    const int start_top = w.top;
    // Performs the new line that the previous print owed before any new text goes out, scrolling
    // if that moves past the bottom row.
    if (pending_wrap) {
        pending_wrap = 0;
        w.cursor_x = w.left;
        ++w.cursor_y;
        if (w.cursor_y > w.bottom) w.scroll(&w, w.left, w.top, w.right, w.bottom, w.cursor_y - w.bottom);
    }
    run_print_engine(&w, chars, length, 1);
    // The cursor ended at the left edge just below the range, so the text exactly filled the
    // bottom row. The cursor is parked at the right end of that row and the scroll waits for the
    // next output. Any other overshoot scrolls now.
    if (w.cursor_x == w.left && w.cursor_y == w.bottom + 1) {
        // The text filled the last line: owe the new line to the next print.
        pending_wrap = 1;
        w.cursor_x = w.right;
        w.cursor_y = w.bottom;
    } else if (w.cursor_y > w.bottom) {
        w.scroll(&w, w.left, w.top, w.right, w.bottom, w.cursor_y - w.bottom);
    }
    backend()->set_cursor_position(w.cursor_x, w.cursor_y);
    // Keeps the window's old columns from saved_window and takes its new rows from the writer.
    if (w.top != start_top && !data.restricted) {
        // Follow the output down the buffer, keeping the window's columns.
        backend()->set_window({saved_window.left, static_cast<int16_t>(w.top), saved_window.right,
                               static_cast<int16_t>(w.bottom)});
    }
    // Reread because printing may have moved the window, and saved_window must match it.
    read_area();
}

// ------------------------------------------------------------ device print

int console_device_write(DeviceRecord*, const uint8_t* bytes, int count) {
    // Goes through the public print_bytes, so a graphics hook receives device 0 output too.
    print_bytes(bytes, count, 0);
    return 0;
}

int console_device_write_wide(DeviceRecord*, const uint16_t* chars, int count) {
    print_wide(chars, count, 0);
    return 0;
}

// Empty until device_write or device_write_wide fills in the operation that is needed;
// reset_console_output empties it again.
DeviceOperations console_device_operations{};

// 0 gives the console device, initialising it if needed. -1 gives slot 1 and 1 to 254 give slot
// number + 1, so 3 gives slot 4. Any other number gives null.
DeviceRecord* device_for(int number) {
    if (number == 0) return console_print_device();
    if (number == -1) return &device_table[1];
    if (number >= 1 && number <= 254) return &device_table[number + 1];
    return nullptr;
}

bool is_line_end(unsigned ch) { return ch == '\r' || ch == '\n'; }

// Keeps the count of characters on the device's current line.
template <typename Char>
void update_line_count(DeviceRecord* d, const Char* chars, int length) {
    // With no CR or LF in the text, the length is added to the count; otherwise the count restarts
    // after the last line end. Example: count 10 and "ab\ncd" give 2. Width 80, count 78 and 5
    // plain characters give 83 mod 80 = 3.
    long long count = std::max(d->line_count, 0);
    int last_end = -1;
    for (int i = 0; i < length; ++i)
        if (is_line_end(static_cast<unsigned>(chars[i]))) last_end = i;
    count = last_end < 0 ? count + length : length - last_end - 1;
    if (d->width > 0) count %= d->width;
    d->line_count = static_cast<int>(std::min<long long>(count, INT_MAX));
}

// Writes through the device's operation and counts; false when the device
// has no such operation.
bool device_write(DeviceRecord* d, const uint8_t* bytes, int length) {
    // Installs device 0's write operation only at first use; the lookup below then succeeds.
    if (d == &device_table[0]) console_device_operations.write = console_device_write;
    if (!d->operations->write) return false;
    // An empty write reports success without calling the device or changing the count.
    if (length > 0) {
        d->operations->write(d, bytes, length);
        update_line_count(d, bytes, length);
    }
    return true;
}

bool device_write_wide(DeviceRecord* d, const uint16_t* chars, int length) {
    if (d == &device_table[0]) console_device_operations.write_wide = console_device_write_wide;
    if (!d->operations->write_wide) return false;
    if (length > 0) {
        d->operations->write_wide(d, chars, length);
        update_line_count(d, chars, length);
    }
    return true;
}

// The CR LF brings the line count back to 0. A zone mark then goes to the next 14-column zone, or
// starts a new line when that zone would lie within the last 14 columns of a device with a width.
int apply_end_mark(DeviceRecord* d, int end_mark) {
    static const uint8_t kNewLine[2] = {'\r', '\n'};
    if (end_mark & (kEndLine | kEndLineToo))
        if (!device_write(d, kNewLine, 2)) return kErrIllegalCall;
    if (end_mark & kEndZone) {
        // Zones are 14 columns wide; z is the 1-based column of the next one.
        const long long a = std::max(d->line_count, 0);
        // Example: a = 5 gives z = 19 / 14 * 14 + 1 = 15 and writes 9 spaces; a = 14 gives z = 29.
        // With width 80 and a = 60, z = 71 is greater than 66, so a new line is written instead.
        long long z = (a + 14) / 14 * 14 + 1;
        if (d->width != 0 && static_cast<unsigned long long>(z) >
                                 static_cast<unsigned long long>(static_cast<unsigned>(d->width) - 14u))
            z = 1;
        if (a + 1 >= z) {
            if (!device_write(d, kNewLine, 2)) return kErrIllegalCall;
        } else {
            static const uint8_t kSpaces[14] = {' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                ' ', ' ', ' ', ' ', ' ', ' ', ' '};
            // Here z - a - 1 lies between 1 and 14, within kSpaces.
            if (!device_write(d, kSpaces, static_cast<int>(z - a - 1))) return kErrIllegalCall;
        }
    }
    return 0;
}

}  // namespace

// Puts every piece of output state back as at start-up; the area is read again at next use.
void reset_console_output() {
    area_read = false;
    area = saved_window = {};
    view_first = view_last = -1;
    pending_wrap = 0;
    current_foreground = 7;
    current_background = 0;
    console_device_operations = {};
}

int console_pending_wrap() { return pending_wrap; }

// ------------------------------------------------------ public operations

DeviceRecord* console_print_device() {
    // Initialised on first use only: mode 4, width from the text columns, and line count from the
    // current cursor column. The operations pointer is set last and marks the device as ready.
    DeviceRecord* d = &device_table[0];
    if (!d->operations) {
        int columns = 0;
        text_size(&columns, nullptr);
        d->mode = 4;
        d->width = std::max(columns, 0);
        d->line_count = std::max(cursor_column() - 1, 0);
        d->operations = &console_device_operations;
    }
    return d;
}

int device_print_string(int device, const void* string, int size, int end_mark) {
    const uint8_t* bytes = nullptr;
    int length = 0;
    StringDescriptor* descriptor = nullptr;
    // Size -1 passes a StringDescriptor, whose length has the kTemporaryString flag masked out.
    // Otherwise the bytes end at a NUL, and a positive size bounds that scan.
    if (size == -1) {
        descriptor = static_cast<StringDescriptor*>(const_cast<void*>(string));
        if (descriptor && descriptor->data) {
            bytes = reinterpret_cast<const uint8_t*>(descriptor->data);
            length = static_cast<int>(descriptor->length & ~kTemporaryString);
        }
    } else if (string) {
        bytes = static_cast<const uint8_t*>(string);
        const size_t limit = size > 0 ? static_cast<size_t>(size) : SIZE_MAX;
        length = static_cast<int>(std::min<size_t>(strnlen(reinterpret_cast<const char*>(bytes), limit), INT_MAX));
    }
    DeviceRecord* d = device_for(device);
    int error = 0;
    // An unknown device, a device not yet set up, and a device without a byte writer all give
    // kErrIllegalCall.
    if (!d || !d->operations || !device_write(d, bytes, length))
        error = kErrIllegalCall;
    else
        error = apply_end_mark(d, end_mark);
    // The descriptor is released whatever the outcome.
    if (descriptor) release_string(descriptor);
    return report_error(error);
}

int device_print_wide(int device, const uint16_t* chars, int length, int end_mark) {
    if (!chars) length = 0;
    // A negative length counts up to the NUL terminator.
    if (length < 0) {
        length = 0;
        while (chars[length] && length < INT_MAX) ++length;
    }
    DeviceRecord* d = device_for(device);
    if (!d || !d->operations || !device_write_wide(d, chars, length))
        return report_error(kErrIllegalCall);
    return report_error(apply_end_mark(d, end_mark));
}

int device_print_end_mark(int device, int end_mark) {
    DeviceRecord* d = device_for(device);
    if (!d || !d->operations) return report_error(kErrIllegalCall);
    return report_error(apply_end_mark(d, end_mark));
}

int locate_cursor(int row, int column, int cursor, int* packed) {
    int first, last, columns = 0;
    view_print_range(&first, &last);
    text_size(&columns, nullptr);
    // Rows are checked against the 1-based view range. Example: a view of 0 to 24 allows rows 1 to
    // 25. A zero row or column is not checked and means unchanged.
    const long long top = first + 1LL, bottom = last + 1LL;
    if ((row != 0 && (row < top || row > bottom)) || (column != 0 && (column < 1 || column > columns)))
        return report_error(kErrIllegalCall);
    DeviceRecord* device = console_print_device();
    const int result = runtime_hooks.locate_cursor ? runtime_hooks.locate_cursor(row, column, cursor)
                                                   : console::locate_cursor(row, column, cursor);
    // The device's line count follows the new column, so zone and width handling start from it.
    if (column != 0) device->line_count = column - 1;
    if (packed) *packed = result;
    return report_error(0);
}

int cursor_column() {
    if (auto f = runtime_hooks.cursor_column) return f();
    return console::cursor_column();
}

void cursor_position(int* column, int* row) {
    if (auto f = runtime_hooks.cursor_position) return f(column, row);
    console::cursor_position(column, row);
}

void text_size(int* columns, int* rows) {
    if (auto f = runtime_hooks.text_size) return f(columns, rows);
    console::text_size(columns, rows);
}

void view_print_range(int* first, int* last) {
    // Unset ends are filled lazily: first 0, last the text rows minus 1, or 24 when no rows are
    // reported.
    if (view_first < 0) view_first = 0;
    if (view_last < 0) {
        int rows = 0;
        text_size(nullptr, &rows);
        view_last = rows > 0 ? rows - 1 : 24;
    }
    if (first) *first = view_first;
    if (last) *last = view_last;
}

int set_view_print(int first, int last, int move_cursor) {
    int rows = 0;
    text_size(nullptr, &rows);
    if (rows <= 0) rows = 25;
    int current_first, current_last;
    view_print_range(&current_first, &current_last);
    // Positive values are 1-based rows, 0 means the full extent, and a negative value keeps the
    // current end.
    const int f = first > 0 ? first : first == 0 ? 1 : current_first + 1;
    const int l = last > 0 ? last : last == 0 ? rows : current_last + 1;
    // An invalid range returns 0 without changing anything.
    if (f > l || f < 1 || l < 1 || f > rows || l > rows) return 0;
    // With both arguments negative, nothing changes and only the packed current range is returned.
    if (first >= 0 || last >= 0) {
        view_first = f - 1;
        view_last = l - 1;
        view_changed();
        // When the public locate_cursor reports an error for the new first row, a second call with
        // zeros keeps the current position.
        if (move_cursor && locate_cursor(f, 1, -1) != 0) locate_cursor(0, 0, -1);
    }
    // Example: (5, 0) with 25 rows stores 4 to 24 and returns 5 | 25 << 16 = 0x190005.
    return static_cast<int>(static_cast<unsigned>(f) | (static_cast<unsigned>(l) << 16));
}

void view_changed() {
    if (auto f = runtime_hooks.view_changed) return f();
    console::view_changed();
}

void print_bytes(const uint8_t* bytes, int length, int mode) {
    if (auto f = runtime_hooks.print_bytes) return f(bytes, length, mode);
    console::print_bytes(bytes, length, mode);
}

void print_wide(const uint16_t* chars, int length, int mode) {
    if (auto f = runtime_hooks.print_wide) return f(chars, length, mode);
    console::print_wide(chars, length, mode);
}

// A fixed tone of 1000 Hz for 250 ms.
void beep() { backend()->beep(1000, 250); }

}  // namespace vq

namespace vq::console {

int set_colors(int foreground, int background) {
    // Returns the previous colours packed as foreground | background << 16. A negative argument
    // keeps that colour.
    const int previous = current_foreground | (current_background << 16);
    if (foreground >= 0) current_foreground = foreground & 15;
    if (background >= 0) current_background = background & 15;
    // Colours are masked to 0 to 15, so (14, 1) gives attribute 0x1E. The attribute is applied
    // even when both arguments were negative.
    backend()->set_text_attribute(static_cast<uint16_t>(current_foreground + current_background * 16));
    return previous;
}

// Mode 1 clears nothing. Mode 2 or an omitted mode clears only the view-print rows, and any other
// mode clears the whole area. The fill uses the buffer's current attribute.
void clear_screen(int mode) {
    ensure_area();
    if (area_empty() || mode == 1) return;
    int top = area.top, bottom = area.bottom;
    if (mode == 2 || mode == kOmitted) {
        int first, last;
        view_print_range(&first, &last);
        // Example: an area top of 10 and a view of 2 to 5 clear buffer rows 12 to 15.
        top = std::min<int>(area.top + first, area.bottom);
        bottom = std::min<int>(area.top + last, area.bottom);
    }
    const uint16_t attribute = current_attribute();
    const int width = area_columns();
    for (int y = bottom; y >= top; --y) {
        backend()->fill_attribute(attribute, width, area.left, y);
        backend()->fill_character(' ', width, area.left, y, 0);
    }
    // The cursor goes to the top cleared row, and any owed new line is dropped.
    backend()->set_cursor_position(area.left, top);
    pending_wrap = 0;
}

void cursor_position(int* column, int* row) {
    ScreenBufferInfo info{};
    int c = 0, r = 0;
    // Positions are 1-based within the area, measured from the buffer origin when the area is
    // empty. Both are 0 when the buffer cannot be read.
    if (backend()->get_buffer_info(&info)) {
        ensure_area();
        const int left = area_empty() ? 0 : area.left, top = area_empty() ? 0 : area.top;
        c = info.cursor_x - left + 1;
        r = info.cursor_y - top + 1;
    }
    if (column) *column = c;
    if (row) *row = r;
}

int cursor_column() {
    int column;
    cursor_position(&column, nullptr);
    return column;
}

int cursor_row() {
    int row;
    cursor_position(nullptr, &row);
    return row;
}

int locate_cursor(int row, int column, int cursor) {
    int current_column, current_row;
    cursor_position(&current_column, &current_row);
    // A value below 1 keeps the current position on that axis.
    if (column < 1) column = current_column;
    if (row < 1) row = current_row;
    int visible = 0;
    if (!backend()->get_cursor_visible(&visible)) visible = 0;
    // Packs the target column and row and the visibility as it was before this call. Example: row
    // 3, column 10, visible gives 0x1030A.
    const int result = (column & 0xFF) | ((row & 0xFF) << 8) | (visible ? 0x10000 : 0);
    ensure_area();
    const int left = area_empty() ? 0 : area.left, top = area_empty() ? 0 : area.top;
    // A negative value leaves the visibility alone, 0 hides the cursor and any other value shows
    // it.
    if (cursor >= 0) backend()->set_cursor_visible(cursor != 0);
    pending_wrap = 0;
    backend()->set_cursor_position(to_buffer(left, column), to_buffer(top, row));
    return result;
}

void text_size(int* columns, int* rows) {
    ensure_area();
    const bool empty = area_empty();
    // Without a console the size is 80 by 25.
    if (columns) *columns = empty ? 80 : area_columns();
    if (rows) *rows = empty ? 25 : area_rows();
}

void print_bytes(const uint8_t* bytes, int length, int mode) { console_print(bytes, length, mode); }

void print_wide(const uint16_t* chars, int length, int mode) { console_print(chars, length, mode); }

void view_changed() { read_area(); }

}  // namespace vq::console
