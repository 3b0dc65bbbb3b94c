// Console output on the in-memory console: printing, pending wrap, scrolling
// and window sliding, clearing, cursor placement, the view-print range, the
// device print layer and redirected output.
#include <gtest/gtest.h>
#include <climits>
#include <random>
#include <string>
#include <vector>
#include "runtime/console_defaults.h"
#include "runtime/console_output.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using namespace vqtest;

// Passes the string's bytes and length straight through. Mode 0 is an ordinary print; the tests
// use mode 8 to settle an owed new line.
void print(const std::string& s, int mode = 0) {
    print_bytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), mode);
}

// fill_rows overwrites the character of every buffer cell, including rows below the window when
// the buffer is taller.
class ConsoleOutput : public ::testing::Test {
protected:
    MemoryConsoleScope scope;
    MemoryConsole& con = scope.console();
    void fill_rows(char ch) {
        for (auto& c : con.cells) c.ch = static_cast<uint8_t>(ch);
    }
};

// The console stores the cursor 0-based, while cursor_position, cursor_column and cursor_row
// report it 1-based: x 8 reads as column 9. Cells past the printed text keep the default attribute
// 7.
TEST_F(ConsoleOutput, PrintsAtTheCursorWithTheConsoleAttribute) {
    con.cursor_x = 3;
    con.cursor_y = 2;
    con.attribute = 0x1E;
    print("hello");
    EXPECT_EQ(con.text(2, 3, 5), "hello");
    EXPECT_EQ(con.cell(3, 2).attribute, 0x1E);
    EXPECT_EQ(con.cell(8, 2).attribute, 7);
    EXPECT_EQ(con.cursor_x, 8);
    EXPECT_EQ(con.cursor_y, 2);
    int column, row;
    cursor_position(&column, &row);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(cursor_column(), 9);
    EXPECT_EQ(console::cursor_row(), 3);
}

// A full 80-character line on the last row stops at column 79 with a wrap owed instead of
// scrolling. The next character settles it: one scroll moves the x line up to row 23, and 'y'
// lands at the start of row 24.
TEST_F(ConsoleOutput, PendingWrapOnTheLastRow) {
    ASSERT_EQ(locate_cursor(25, 1, -1), 0);
    con.cells[0].ch = 'T';
    print(std::string(80, 'x'));
    EXPECT_EQ(con.line(24), std::string(80, 'x'));
    EXPECT_EQ(con.cursor_x, 79);
    EXPECT_EQ(con.cursor_y, 24);
    EXPECT_EQ(console_pending_wrap(), 1);
    EXPECT_EQ(con.scroll_calls, 0);
    EXPECT_EQ(con.line(0), "T");
    print("y");
    EXPECT_EQ(console_pending_wrap(), 0);
    EXPECT_EQ(con.line(23), std::string(80, 'x'));
    EXPECT_EQ(con.line(24), "y");
    EXPECT_EQ(con.cursor_x, 1);
    EXPECT_EQ(con.line(0), "");  // the top row scrolled away
}

// A mode-0 print of length 0 does nothing at all, while the mode-8 empty print takes the owed new
// line. Starting at column 71, the ten x's fill cells 70 to 79 of the row that then scrolls up.
TEST_F(ConsoleOutput, PendingWrapSettledByAnEmptyPrintOrCancelledByLocate) {
    locate_cursor(25, 71, -1);
    print(std::string(10, 'x'));
    ASSERT_EQ(console_pending_wrap(), 1);
    print("");  // mode 0, length 0: nothing at all
    EXPECT_EQ(console_pending_wrap(), 1);
    print("", 8);
    EXPECT_EQ(console_pending_wrap(), 0);
    EXPECT_EQ(con.cursor_x, 0);
    EXPECT_EQ(con.cursor_y, 24);
    EXPECT_EQ(con.line(23), std::string(70, ' ') + std::string(10, 'x'));

    print(std::string(80, 'y'));
    ASSERT_EQ(console_pending_wrap(), 1);
    locate_cursor(0, 0, -1);  // any placement cancels the owed new line
    EXPECT_EQ(console_pending_wrap(), 0);
    print("z");
    EXPECT_EQ(con.cell(79, 24).ch, 'z');
}

// A tab advances to the next multiple of 8, so "ab" plus a tab puts 'c' at cell 8. The backspace
// lets 'Y' overwrite 'X', and the bell beeps without printing anything. A line feed on the last
// row scrolls.
TEST_F(ConsoleOutput, ControlCharactersOnTheConsole) {
    print("ab\tc\r\nX\bY\x07");
    EXPECT_EQ(con.line(0), "ab      c");
    EXPECT_EQ(con.line(1), "Y");
    EXPECT_EQ(con.beeps.size(), 1u);
    locate_cursor(25, 1, -1);
    print("last\n");
    EXPECT_EQ(con.line(23), "last");
    EXPECT_EQ(con.line(24), "");
    EXPECT_EQ(con.cursor_y, 24);
    EXPECT_EQ(con.cursor_x, 0);
}

// A thousand line feeds leave every window row blank, painted with the current attribute 0x20.
TEST_F(ConsoleOutput, ManyLineFeedsBlankTheWindowWithoutScrolling) {
    fill_rows('q');
    con.attribute = 0x20;
    locate_cursor(25, 1, -1);
    print(std::string(1000, '\n'));
    for (int y = 0; y < 25; ++y) EXPECT_EQ(con.line(y), "") << y;
    EXPECT_EQ(con.cell(40, 12).attribute, 0x20);
    EXPECT_EQ(con.cursor_y, 24);
}

// The range 5..10 comes back packed as first | last << 16 and covers rows 4 to 9 of the buffer. A
// line feed on its last row scrolls only those rows, and no window is set.
TEST_F(ConsoleOutput, RestrictedRangeScrollsOnlyItsRows) {
    fill_rows('o');
    ASSERT_EQ(set_view_print(5, 10, 0), 5 | (10 << 16));
    locate_cursor(10, 1, -1);
    print("new\n");
    EXPECT_EQ(con.line(3), std::string(80, 'o'));  // row 4, above the range
    EXPECT_EQ(con.line(8), "new" + std::string(77, 'o'));  // moved up from row 10
    EXPECT_EQ(con.line(9), "");                     // blank last range row
    EXPECT_EQ(con.line(10), std::string(80, 'o'));  // row 11, below the range
    EXPECT_TRUE(con.windows_set.empty());
}

// The buffer has 40 rows and the window 25. Two new lines slide the window down by two (rows 2 to
// 26), and positions are reported relative to it: buffer row 26 is row 25. Twenty more would need
// row 46: the window slides 13 rows to reach bottom 39, and the remaining 7 scroll the buffer,
// moving 'a' from row 24 to row 17.
TEST_F(ConsoleOutput, UnrestrictedPrintSlidesTheWindowDownTheBuffer) {
    MemoryConsoleScope tall(80, 40, 0, 25);
    MemoryConsole& c = tall.console();
    c.cells[0].ch = 'T';
    locate_cursor(25, 1, -1);
    print("a\nb\nc");
    // Two lines were added below the window: it slid, nothing scrolled.
    EXPECT_EQ(c.scroll_calls, 0);
    ASSERT_EQ(c.windows_set.size(), 1u);
    EXPECT_EQ(c.window.top, 2);
    EXPECT_EQ(c.window.bottom, 26);
    EXPECT_EQ(c.line(24), "a");
    EXPECT_EQ(c.line(26), "c");
    EXPECT_EQ(c.cursor_y, 26);
    int column, row;
    cursor_position(&column, &row);  // relative to the new window
    EXPECT_EQ(row, 25);
    EXPECT_EQ(column, 2);
    // At the buffer's end the whole buffer scrolls.
    print(std::string(20, '\n'));
    EXPECT_EQ(c.window.bottom, 39);
    EXPECT_EQ(c.line(0), "");  // the 'T' scrolled off the top of the buffer
    EXPECT_EQ(c.line(17), "a");  // slid 13 rows, then scrolled 7
}

// view_changed makes the output take up the new window, and the slide keeps its left and right
// columns.
TEST_F(ConsoleOutput, WindowNarrowerThanTheBufferKeepsItsColumns) {
    MemoryConsoleScope wide(120, 40, 0, 25);
    MemoryConsole& c = wide.console();
    c.window = {10, 0, 89, 24};
    view_changed();
    locate_cursor(25, 1, -1);
    print("\n");
    ASSERT_EQ(c.windows_set.size(), 1u);
    EXPECT_EQ(c.window.left, 10);
    EXPECT_EQ(c.window.right, 89);
    EXPECT_EQ(c.window.top, 1);
}

// Each case starts from a reset console. Modes 2 and kOmitted clear the view-print rows 4 to 9 and
// move the cursor to the top of that range. Mode 1 clears nothing and leaves the cursor in place.
// Modes 0, 3 and INT_MIN clear all 25 rows. Cleared cells take 0x1E from colours 14 on 1, and
// every mode zeroes the device's line count.
TEST_F(ConsoleOutput, ClearModes) {
    struct Case {
        int mode;
        int first_blank, last_blank;  // -1: nothing cleared
        int cursor_y;
    };
    const Case cases[] = {
        {kOmitted, 4, 9, 4},
        {2, 4, 9, 4},
        {1, -1, -1, 7},
        {0, 0, 24, 0},
        {3, 0, 24, 0},
        {INT_MIN, 0, 24, 0},
    };
    for (const Case& c : cases) {
        con.reset();
        reset_console_output();
        fill_rows('x');
        set_view_print(5, 10, 0);
        select_colors(14, 1);
        locate_cursor(8, 9, -1);
        device_table[0].line_count = 33;
        clear_display(c.mode);
        for (int y = 0; y < 25; ++y) {
            const bool blank = y >= c.first_blank && y <= c.last_blank;
            EXPECT_EQ(con.line(y), blank ? "" : std::string(80, 'x')) << c.mode << " row " << y;
            if (blank) {
                EXPECT_EQ(con.cell(79, y).attribute, 0x1E) << c.mode;
            }
        }
        EXPECT_EQ(con.cursor_y, c.cursor_y) << c.mode;
        EXPECT_EQ(con.cursor_x, c.mode == 1 ? 8 : 0) << c.mode;
        EXPECT_EQ(device_table[0].line_count, 0) << c.mode;
    }
}

// select_colors returns the previous colours packed as foreground | background << 16. Only the low
// four bits of the foreground are used (0x13 gives 3, INT_MAX gives 0xF), and a background of -1
// or INT_MIN keeps the current one.
TEST_F(ConsoleOutput, ColoursAreConsoleAttributes) {
    EXPECT_EQ(select_colors(14, 1), 7);
    EXPECT_EQ(con.attribute, 0x1E);
    EXPECT_EQ(select_colors(-1, 2), 14 | (1 << 16));
    EXPECT_EQ(con.attribute, 0x2E);
    EXPECT_EQ(select_colors(0x13, INT_MIN), 14 | (2 << 16));
    EXPECT_EQ(con.attribute, 0x23);
    EXPECT_EQ(select_colors(INT_MAX, -1), 3 | (2 << 16));
    EXPECT_EQ(con.attribute, 0x2F);
}

// packed receives the state from before the call: 0x10000 when visible, row << 8, and column, all
// 1-based. Row and column 0 each keep their current value, and any nonzero visibility (5 here)
// shows the cursor. Column 7 also sets the print device's line count to 6.
TEST_F(ConsoleOutput, LocateZeroZeroChangesOnlyTheVisibility) {
    int packed = 0;
    ASSERT_EQ(locate_cursor(3, 5, -1, &packed), 0);
    EXPECT_EQ(packed, 0x10000 | (3 << 8) | 5);
    EXPECT_EQ(con.cursor_x, 4);
    EXPECT_EQ(con.cursor_y, 2);
    ASSERT_EQ(locate_cursor(0, 0, 0, &packed), 0);
    EXPECT_EQ(packed, 0x10000 | (3 << 8) | 5);  // visible before the call
    EXPECT_EQ(con.cursor_visible, 0);
    EXPECT_EQ(con.cursor_x, 4);
    EXPECT_EQ(con.cursor_y, 2);
    locate_cursor(0, 7, 5, &packed);
    EXPECT_EQ(packed, (3 << 8) | 7);
    EXPECT_EQ(con.cursor_visible, 1);
    EXPECT_EQ(con.cursor_x, 6);
    EXPECT_EQ(device_table[0].line_count, 6);
}

// With the view-print range at 5..10, rows outside it and columns outside 1..80 are refused with
// kErrIllegalCall. packed, the cursor and its visibility are then left untouched. out_of_range
// counts console writes outside the buffer.
TEST_F(ConsoleOutput, LocateRefusesPositionsOutsideTheTextArea) {
    set_view_print(5, 10, 0);
    locate_cursor(6, 2, -1);
    const int before_x = con.cursor_x, before_y = con.cursor_y;
    struct Case {
        int row, column;
    };
    const Case bad[] = {{4, 1},  {11, 1},       {1, 1},       {6, 81},      {6, -1},
                        {-1, 0}, {INT_MIN, 0},  {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}};
    for (const Case& c : bad) {
        int packed = 12345;
        set_error_code(0);
        EXPECT_EQ(locate_cursor(c.row, c.column, 0, &packed), kErrIllegalCall) << c.row << "," << c.column;
        EXPECT_EQ(error_code(), kErrIllegalCall);
        EXPECT_EQ(packed, 12345);
        EXPECT_EQ(con.cursor_x, before_x);
        EXPECT_EQ(con.cursor_y, before_y);
        EXPECT_EQ(con.cursor_visible, 1);
    }
    EXPECT_EQ(locate_cursor(10, 80, -1), 0);
    EXPECT_EQ(locate_cursor(5, 1, -1), 0);
    EXPECT_EQ(con.out_of_range, 0);
}

// A refused range returns 0 and keeps the old one. -1 keeps a bound, and 0 resets it to the full
// screen: 0 for first gives 1, and 0 for last gives 25. A nonzero move puts the cursor at the
// start of the range.
TEST_F(ConsoleOutput, ViewPrintRange) {
    int first, last;
    view_print_range(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 24);
    struct Case {
        int first, last, move;
        int result;  // 0: refused
        int range_first, range_last;  // 1-based, afterwards
    };
    const Case cases[] = {
        {3, 20, 0, 3 | (20 << 16), 3, 20},
        {-1, -1, 0, 3 | (20 << 16), 3, 20},   // both kept: unchanged
        {0, -1, 0, 1 | (20 << 16), 1, 20},
        {-1, 0, 0, 1 | (25 << 16), 1, 25},
        {10, 5, 0, 0, 1, 25},                 // first after last
        {1, 26, 0, 0, 1, 25},
        {26, 26, 0, 0, 1, 25},
        {INT_MIN, INT_MAX, 0, 0, 1, 25},
        {INT_MAX, INT_MIN, 0, 0, 1, 25},
        {7, 7, 1, 7 | (7 << 16), 7, 7},
        {0, 0, 0, 1 | (25 << 16), 1, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set_view_print(c.first, c.last, c.move), c.result) << c.first << "," << c.last;
        view_print_range(&first, &last);
        EXPECT_EQ(first + 1, c.range_first) << c.first << "," << c.last;
        EXPECT_EQ(last + 1, c.range_last) << c.first << "," << c.last;
        if (c.move) {
            EXPECT_EQ(con.cursor_y, c.range_first - 1);
            EXPECT_EQ(con.cursor_x, 0);
        }
    }
}

// set_view_print picks up the changed console window first, so the view becomes 15 rows high and
// row 1 maps to buffer row 5.
TEST_F(ConsoleOutput, ViewPrintCallsTheViewRefresh) {
    con.window = {0, 5, 79, 19};  // the console window changed
    EXPECT_EQ(set_view_print(1, 5, 0), 1 | (5 << 16));
    int columns, rows;
    text_size(&columns, &rows);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(rows, 15);
    locate_cursor(1, 1, -1);
    EXPECT_EQ(con.cursor_y, 5);
}

// Filled hook slots take over from the console. locate_cursor still checks its arguments against
// the hook's 40x30 size and stores the hook's result in packed. The lambdas capture nothing, so
// they count through static variables. Assigning a default RuntimeHooks empties the slots, and
// printing reaches the console again.
TEST_F(ConsoleOutput, DispatchersPreferTheHookSlots) {
    static int printed, located;
    printed = located = 0;
    runtime_hooks.text_size = [](int* c, int* r) {
        if (c) *c = 40;
        if (r) *r = 30;
    };
    runtime_hooks.print_bytes = [](const uint8_t*, int length, int) { printed += length; };
    runtime_hooks.locate_cursor = [](int row, int column, int) {
        ++located;
        return row << 8 | column;
    };
    int packed = 0;
    EXPECT_EQ(locate_cursor(30, 40, 1, &packed), 0);  // validated against the slot's size
    EXPECT_EQ(packed, (30 << 8) | 40);
    EXPECT_EQ(locate_cursor(1, 41, 1), kErrIllegalCall);
    print("abc");
    EXPECT_EQ(printed, 3);
    EXPECT_EQ(located, 1);
    EXPECT_EQ(con.line(0), "");
    runtime_hooks = RuntimeHooks{};
    print("abc");
    EXPECT_EQ(con.line(0), "abc");
}

// Redirected, the zone end mark writes its padding as plain bytes. With width 80, a count of 52
// pads 4 spaces to 56 and 0 pads 14, while 60 ends the line and resets the count. With width 10, 3
// pads 11 spaces to 14, and the stored count is 14 mod 10 = 4.
TEST_F(ConsoleOutput, PrintZones) {
    struct Case {
        int line_count, width;
        std::string written;
        int after;
    };
    const Case cases[] = {
        {13, 80, " ", 14},
        {0, 80, std::string(14, ' '), 14},
        {14, 80, std::string(14, ' '), 28},
        {60, 80, "\r\n", 0},
        {52, 80, std::string(4, ' '), 56},
        {3, 10, std::string(11, ' '), 4},  // narrow widths never wrap; count modulo width
        {5, 0, std::string(9, ' '), 14},
    };
    for (const Case& c : cases) {
        con.reset();
        con.attached = false;  // redirected: the bytes show exactly
        reset_console_output();
        DeviceRecord* d = console_print_device();
        d->line_count = c.line_count;
        d->width = c.width;
        EXPECT_EQ(device_print_end_mark(0, kEndZone), 0);
        EXPECT_EQ(con.raw, c.written) << c.line_count << "/" << c.width;
        EXPECT_EQ(d->line_count, c.after) << c.line_count << "/" << c.width;
    }
}

// On the attached console the zone mark moves the cursor from cell 13 to cell 14, column 15.
TEST_F(ConsoleOutput, ZoneOnTheConsoleMovesTheCursor) {
    print(std::string(13, 'a'));
    device_table[0].line_count = 13;
    device_print_end_mark(0, kEndZone);
    EXPECT_EQ(con.cursor_x, 14);  // column 15
    EXPECT_EQ(con.line(0), std::string(13, 'a'));
}

// A descriptor with length -1 prints its own length and is released when temporary. The line count
// is the number of characters after the last line break, 3 after "ab\ncde". A literal print stops
// at its given buffer size ("unte"), and the end-line marks append "\r\n". Wide text goes out as
// little-endian 16-bit units, so 0x263A becomes the bytes 0x3A 0x26.
TEST_F(ConsoleOutput, DevicePrintOfStrings) {
    con.attached = false;
    StringDescriptor* temp = make_temp_string("ab\ncde", 6);
    EXPECT_EQ(device_print_string(0, temp, -1, 0), 0);
    EXPECT_EQ(temp_strings_in_use(), 0);
    EXPECT_EQ(device_table[0].line_count, 3);
    EXPECT_EQ(device_print_string(0, "xy", 3, kEndLine), 0);
    EXPECT_EQ(device_table[0].line_count, 0);
    EXPECT_EQ(device_print_string(0, "q", 2, kEndLineToo), 0);
    EXPECT_EQ(device_print_string(0, "rs", 3, 0), 0);
    EXPECT_EQ(device_table[0].line_count, 2);
    EXPECT_EQ(device_print_string(0, empty_string(), -1, 0), 0);
    EXPECT_EQ(device_print_string(0, "unterminated", 4, 0), 0);  // stops at the buffer's size
    const uint16_t wide[] = {'w', 0x263A, '\r', 'z', 0};
    EXPECT_EQ(device_print_wide(0, wide, -1, 0), 0);
    EXPECT_EQ(device_table[0].line_count, 1);
    EXPECT_EQ(con.raw, std::string("ab\ncdexy\r\nq\r\nrsunte") +
                           std::string("w\0:\x26\r\0z\0", 8));
}

// Only device 0 has print operations. Every other number is refused with kErrIllegalCall, and the
// temporary string is released anyway.
TEST_F(ConsoleOutput, DevicesWithoutOperationsAreErrors) {
    for (int device : {-1, 1, 254, 255, -2, 300, INT_MIN, INT_MAX}) {
        set_error_code(0);
        StringDescriptor* temp = make_temp_string("x", 1);
        EXPECT_EQ(device_print_string(device, temp, -1, kEndLine), kErrIllegalCall) << device;
        EXPECT_EQ(error_code(), kErrIllegalCall);
        EXPECT_EQ(device_print_end_mark(device, kEndZone), kErrIllegalCall) << device;
        EXPECT_EQ(device_print_wide(device, nullptr, 0, 0), kErrIllegalCall) << device;
    }
    EXPECT_EQ(temp_strings_in_use(), 0);  // released on error too
    EXPECT_EQ(con.line(0), "");
}

// A cleared device record is filled in on request from the console: mode 4, width 80, and a line
// count of 8 taken from cursor column 9.
TEST_F(ConsoleOutput, PrintDeviceStartsAtTheCursorColumn) {
    locate_cursor(2, 9, -1);
    device_table[0] = DeviceRecord{};
    DeviceRecord* d = console_print_device();
    EXPECT_EQ(d->mode, 4);
    EXPECT_EQ(d->width, 80);
    EXPECT_EQ(d->line_count, 8);
}

// Redirected output is written byte for byte, controls included, with no beeps. raw_chunk = 3
// accepts at most three bytes per write, so printing must keep writing the rest. Text size reads
// 80x25 and the cursor position 0,0. A write that fails after five bytes ends the print.
TEST_F(ConsoleOutput, RedirectedOutputIsByteExact) {
    con.attached = false;
    con.raw_chunk = 3;  // the output takes a few bytes per call
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    print(all);
    print("\r\n\t\b\x07");
    EXPECT_EQ(con.raw, all + "\r\n\t\b\x07");
    EXPECT_TRUE(con.beeps.empty());
    int columns, rows, column = -1, row = -1;
    text_size(&columns, &rows);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(rows, 25);
    cursor_position(&column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    const uint16_t wide[] = {0x41, 0x2500};
    con.raw.clear();
    print_wide(wide, 2, 0);
    EXPECT_EQ(con.raw, std::string("A\0\0\x25", 4));
    con.raw.clear();
    con.raw_fail_after = 5;  // a failing write ends the print
    print("0123456789");
    EXPECT_EQ(con.raw, "01234");
    clear_display(0);  // nothing to clear
}

// Wide characters land in single cells, and the tab pads to cell 8. From the last cell, the first
// 0x2502 owes a wrap and the second scrolls, which leaves the first at (79, 23).
TEST_F(ConsoleOutput, WidePrintOnTheConsole) {
    const uint16_t text[] = {0x03A9, 'a', '\t', 0x2500, '\n', 'b'};
    print_wide(text, 6, 0);
    EXPECT_EQ(con.wide_text(0, 0, 3), u"\u03A9a ");
    EXPECT_EQ(con.cell(8, 0).ch, 0x2500);
    EXPECT_EQ(con.cell(0, 1).ch, 'b');
    locate_cursor(25, 80, -1);
    const uint16_t two[] = {0x2502, 0x2502};
    print_wide(two, 2, 0);
    EXPECT_EQ(con.cell(79, 23).ch, 0x2502);
    EXPECT_EQ(con.cell(0, 24).ch, 0x2502);
}

// Negative lengths and null buffers print nothing and leave the cursor where it was.
TEST_F(ConsoleOutput, BadLengthsPrintNothing) {
    const uint8_t x[1] = {'x'};
    print_bytes(x, -1, 8);
    print_bytes(x, INT_MIN, 0);
    print_bytes(nullptr, 5, 0);
    print_wide(nullptr, 3, 0);
    EXPECT_EQ(con.line(0), "");
    EXPECT_EQ(con.cursor_x, 0);
}

// With a fixed seed, random text, modes, ranges, clears, placements and zone marks are replayed.
// The test checks that no write fell outside the buffer and that the cursor stayed on rows 0 to
// 24.
TEST_F(ConsoleOutput, ArbitraryInputStaysInsideTheBuffer) {
    std::mt19937 rng(1234);
    const int views[][2] = {{0, 0}, {3, 3}, {1, 25}, {24, 25}, {2, 9}};
    const char alphabet[] = "ab\t\b\r\n\x07\x0b ";
    for (int round = 0; round < 200; ++round) {
        const auto& v = views[round % 5];
        set_view_print(v[0], v[1], static_cast<int>(rng() % 2));
        std::string s(rng() % 700, ' ');
        for (char& ch : s) ch = rng() % 4 ? alphabet[rng() % 9] : static_cast<char>(rng());
        print(s, static_cast<int>(rng() % 16));
        if (rng() % 5 == 0) clear_display(static_cast<int>(rng() % 3));
        if (rng() % 3 == 0) {
            locate_cursor(static_cast<int>(rng() % 30) - 2, static_cast<int>(rng() % 90) - 5,
                          static_cast<int>(rng() % 3) - 1);
        }
        if (rng() % 7 == 0) device_print_end_mark(0, static_cast<int>(rng() % 8));
    }
    EXPECT_EQ(con.out_of_range, 0);
    int first, last;
    view_print_range(&first, &last);
    EXPECT_GE(con.cursor_y, 0);
    EXPECT_LE(con.cursor_y, 24);
}

}  // namespace
