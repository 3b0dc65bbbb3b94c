// Text on the graphics screen: glyph drawing, text cells, the pending wrap,
// scrolling, cursor placement, text size, cell read-back, line input and the
// emulated palette ports.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "graphics/mouse.h"
#include "graphics/palette_ports.h"
#include "graphics/text.h"
#include "runtime/line_editor.h"
#include "support/counting_driver.h"
#include "support/hostile.h"
#include "support/memory_console.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;

class TextTest : public ::testing::Test {
protected:
    void open(int mode, int depth = 0, int pages = 1) {
        s = vqtest::open_null_screen(mode, depth, pages);
        ASSERT_NE(s, nullptr);
        while (pop_key()) {
        }
    }
    void TearDown() override { set_screen_mode(0, 0, 0, 0, 0); }
    void print(const std::string& text) {
        print_bytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), 0);
    }
    uint32_t pixel(int x, int y) const { return vqtest::page_pixel(s, s->work_page, x, y); }
    int cell(int column, int row) const { return screen_cell(column, row, 0); }
    ScreenContext* s = nullptr;
};

TEST_F(TextTest, GlyphIsDrawnOpaqueLeastSignificantBitLeftmost) {
    open(13);
    select_colors(14, 1);
    print("A");
    const FontRecord* f = s->font;
    for (int r = 0; r < static_cast<int>(f->height); ++r)
        for (int b = 0; b < 8; ++b) {
            const bool on = (f->glyphs['A' * f->height + r] >> b) & 1;
            ASSERT_EQ(pixel(b, r), on ? 14u : 1u) << r << "," << b;
        }
    EXPECT_EQ(cell(1, 1), 'A');
    EXPECT_EQ(gfx::cursor_column(), 2);
}

TEST_F(TextTest, FullLastRowLeavesAPendingWrapWithoutScrolling) {
    open(18, 8);
    ASSERT_EQ(s->text_columns, 80);
    gfx::locate_cursor(29, 1, -1);
    print("x");
    gfx::locate_cursor(30, 1, -1);
    print(std::string(80, 'w'));
    EXPECT_EQ(s->text_row, 29);
    EXPECT_EQ(s->text_column, 79);
    EXPECT_TRUE(s->flags & kFlagPendingWrap);
    EXPECT_EQ(cell(1, 29), 'x');  // not scrolled
    print("n");
    EXPECT_EQ(cell(1, 28), 'x');  // scrolled up one row
    EXPECT_EQ(cell(1, 29), 'w');
    EXPECT_EQ(cell(1, 30), 'n');
    EXPECT_EQ(cell(2, 30), ' ');
    EXPECT_EQ(s->text_row, 29);
    EXPECT_EQ(s->text_column, 1);
}

TEST_F(TextTest, LocateClearsPendingWrapAndReportsPosition) {
    open(18, 8);
    gfx::locate_cursor(30, 1, -1);
    print(std::string(80, 'w'));
    ASSERT_TRUE(s->flags & kFlagPendingWrap);
    EXPECT_EQ(gfx::locate_cursor(0, 0, -1), 80 + 30 * 256);
    EXPECT_FALSE(s->flags & kFlagPendingWrap);
    EXPECT_EQ(gfx::locate_cursor(5, 7, -1), 7 + 5 * 256);
    print("z");
    EXPECT_EQ(cell(7, 5), 'z');
    EXPECT_EQ(console_print_device()->line_count, 6);  // the 0-based column that locate set
}

TEST_F(TextTest, LineFeedGoesToColumnZeroOfTheNextRow) {
    open(18, 8);
    gfx::locate_cursor(3, 10, -1);
    print("ab\ncd");
    EXPECT_EQ(cell(10, 3), 'a');
    EXPECT_EQ(cell(1, 4), 'c');
    EXPECT_EQ(gfx::cursor_column(), 3);
    EXPECT_EQ(cursor_row(), 4);
}

TEST_F(TextTest, PrintingMarksDirtyOnlyOnTheVisiblePage) {
    open(18, 32, 2);
    std::memset(s->dirty, 0, 480);
    gfx::locate_cursor(2, 1, -1);
    print("hi");
    for (int y = 0; y < 480; ++y) ASSERT_EQ(s->dirty[y], (y >= 16 && y < 32) ? 1 : 0) << y;
    set_pages(1, 0);
    std::memset(s->dirty, 0, 480);
    print("hidden");
    for (int y = 0; y < 480; ++y) ASSERT_EQ(s->dirty[y], 0) << y;
}

TEST_F(TextTest, ScrollMovesPixelsAndCells) {
    open(13);
    select_colors(7, 0);
    gfx::locate_cursor(25, 1, -1);
    print("A\n");  // a line feed on the last row scrolls at once
    EXPECT_EQ(cell(1, 24), 'A');
    EXPECT_FALSE(s->flags & kFlagPendingWrap);
    print("B");
    // 'A' moved from row 24 to row 23 (0-based), pixels included.
    EXPECT_EQ(cell(1, 24), 'A');
    EXPECT_EQ(cell(1, 25), 'B');
    EXPECT_EQ(cell(2, 25), ' ');
    const FontRecord* f = s->font;
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(pixel(b, 23 * 8 + r), ((f->glyphs['A' * 8 + r] >> b) & 1) ? 7u : 0u);
    for (int x = 8; x < 320; ++x) ASSERT_EQ(pixel(x, 24 * 8 + 3), 0u);
}

TEST_F(TextTest, SetTextSize) {
    open(18, 8);
    EXPECT_EQ(set_text_size(80, 60), 80 + 30 * 65536);
    EXPECT_EQ(s->text_columns, 80);
    EXPECT_EQ(s->text_rows, 60);
    EXPECT_EQ(s->font->height, 8u);
    EXPECT_EQ(cell(80, 60), ' ');
    EXPECT_EQ(set_text_size(100, 30), 80 + 60 * 65536);  // 6-pixel glyphs: refused
    EXPECT_EQ(s->text_rows, 60);
    EXPECT_EQ(set_text_size(0, 0), 80 + 60 * 65536);
    EXPECT_EQ(set_text_size(-5, 30), 80 + 60 * 65536);  // keeps the columns, 16-pixel rows
    EXPECT_EQ(s->text_rows, 30);
    EXPECT_EQ(s->font->height, 16u);
}

TEST_F(TextTest, ScreenCellColours) {
    struct Case {
        int mode, depth, flag;
        int want;
    };
    const Case cases[] = {
        {12, 0, 0, 65}, {12, 0, 1, 14 + 1 * 16}, {13, 0, 1, 14 + 1 * 256},
        {18, 32, 1, 0x00FFFF55}, {18, 32, 2, 0x000000AA}, {18, 32, 3, 0x00FFFF55},
    };
    for (const auto& c : cases) {
        open(c.mode, c.depth);
        if (s->depth > 8)
            select_colors(0x00FFFF55, 0x000000AA);
        else
            select_colors(14, 1);
        gfx::locate_cursor(2, 3, -1);
        print("A");
        EXPECT_EQ(screen_cell(3, 2, c.flag), c.want) << c.mode << "/" << c.flag;
    }
    EXPECT_EQ(screen_cell(0, 1, 0), 0);
    EXPECT_EQ(screen_cell(1, 0, 0), 0);
    EXPECT_EQ(screen_cell(s->text_columns + 1, 1, 0), 0);
    EXPECT_EQ(screen_cell(1, s->text_rows + 1, 0), 0);
}

TEST_F(TextTest, WidePrinting) {
    open(13);
    const uint16_t text[] = {0x00E9, 0xD83D, 0xDE00, 0x263A, 'x', 0xD800};
    gfx::print_wide(text, 6, 0);
    EXPECT_EQ(cell(1, 1), 0xE9);
    EXPECT_EQ(cell(2, 1), '?');  // the surrogate pair
    EXPECT_EQ(cell(3, 1), '?');
    EXPECT_EQ(cell(4, 1), 'x');
    EXPECT_EQ(cell(5, 1), '?');  // a lone leading surrogate at the end
    EXPECT_EQ(cell(6, 1), ' ');
}

TEST_F(TextTest, HostileArgumentsStayInside) {
    open(13);
    print_bytes(nullptr, 5, 0);
    print_bytes(reinterpret_cast<const uint8_t*>("x"), -3, 0);
    gfx::locate_cursor(1000, 1000, 0);  // the raw hook, unvalidated
    print("beyond");
    gfx::locate_cursor(-5, -5, 0);
    EXPECT_EQ(screen_cell(INT32_MIN, INT32_MAX, 0), 0);
    set_text_size(INT32_MAX, INT32_MIN);
    set_text_size(INT32_MIN, INT32_MAX);
}

TEST_F(TextTest, ReadLineRaw) {
    open(13);
    for (int k : std::initializer_list<int>{'a', 'b', 8, 0x48FF, 'c', 13}) post_key(k);
    uint8_t buffer[16];
    ASSERT_EQ(read_line_raw(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "ac\r");
    EXPECT_EQ(cell(1, 1), 'a');
    EXPECT_EQ(cell(2, 1), 'c');
    EXPECT_EQ(cell(3, 1), ' ');  // the block was overwritten by a space
    // A full buffer ignores everything but Enter, which stores no 13.
    for (int k : std::initializer_list<int>{'x', 'y', 'z', 13}) post_key(k);
    uint8_t small[3];
    ASSERT_EQ(read_line_raw(small, sizeof small), small);
    EXPECT_STREQ(reinterpret_cast<char*>(small), "xy");
}

// The block cursor starts on the last cell of the range: the typed character
// takes the block's place, and no block is left behind.
TEST_F(TextTest, ReadLineRawFromTheLastCell) {
    open(13);  // 40 x 25
    ASSERT_EQ(locate_cursor(25, 40, -1), 0);
    for (int k : std::initializer_list<int>{'a', 13}) post_key(k);
    uint8_t buffer[8];
    ASSERT_EQ(read_line_raw(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "a\r");
    EXPECT_EQ(cell(40, 24), 'a');  // where the block was, scrolled up by the new line
    EXPECT_EQ(cell(1, 25), ' ');
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 40; ++column)
            ASSERT_NE(cell(column, row), 219) << column << "," << row;
}

// A prompt that exactly fills the last row owes a new line: the typed text
// goes on a fresh row and the prompt stays whole, in both forms alike.
TEST_F(TextTest, LineInputAfterAPromptThatFillsTheLastRow) {
    struct Case {
        bool wide;
        int prompt_length, question_mark;
    } cases[] = {{false, 40, 0}, {true, 40, 0}, {false, 38, 1}, {true, 38, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wide ? "wide" : "narrow") << " prompt " << c.prompt_length);
        open(13);  // 40 x 25
        ASSERT_EQ(locate_cursor(25, 1, -1), 0);
        for (int k : std::initializer_list<int>{'x', 'y', 13}) post_key(k);
        const std::string prompt(static_cast<size_t>(c.prompt_length), 'p');
        const std::u16string wide_prompt(prompt.begin(), prompt.end());
        StringDescriptor destination{};
        const int error =
            c.wide ? input_line_wide(reinterpret_cast<const uint16_t*>(wide_prompt.c_str()), &destination, -1,
                                     c.question_mark, 0)
                   : input_line(prompt.c_str(), &destination, -1, 0, c.question_mark, 0);
        EXPECT_EQ(error, 0);
        for (int column = 1; column <= c.prompt_length; ++column) ASSERT_EQ(cell(column, 24), 'p') << column;
        if (c.question_mark) {
            EXPECT_EQ(cell(39, 24), '?');
        }
        EXPECT_EQ(cell(1, 25), 'x');
        EXPECT_EQ(cell(2, 25), 'y');
        EXPECT_EQ(cell(1, 23), ' ');  // scrolled exactly once
        EXPECT_EQ(cursor_row(), 25);
        EXPECT_EQ(cursor_column(), 3);
        std::free(destination.data);
    }
}

// The plain buffer of the wide form holds `size` 16-bit characters, the
// terminating 0 included, and nothing past it is written.
TEST_F(TextTest, WideLineInputIntoAPlainBuffer) {
    open(18, 32);
    struct Case {
        int size;
        const char16_t* want;
    } cases[] = {{1, u""}, {4, u"abc"}, {7, u"abcdef"}, {10, u"abcdef"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        for (int k : std::initializer_list<int>{'a', 'b', 'c', 'd', 'e', 'f', 13}) post_key(k);
        vqtest::GuardedBlock block(static_cast<size_t>(c.size) * 2);
        EXPECT_EQ(input_line_wide(nullptr, reinterpret_cast<StringDescriptor*>(block.data()), c.size, 0, 1), 0);
        EXPECT_TRUE(block.intact());
        const std::u16string want(c.want);
        EXPECT_EQ(std::memcmp(block.data(), want.c_str(), (want.size() + 1) * 2), 0);
    }
    // A descriptor gets the line as 16-bit units with a whole 16-bit terminator.
    for (int k : std::initializer_list<int>{0xE9, 'z', 13}) post_key(k);
    StringDescriptor destination{};
    EXPECT_EQ(input_line_wide(nullptr, &destination, -1, 0, 1), 0);
    ASSERT_EQ(destination.length, 4u);
    ASSERT_GE(destination.capacity, 6u);
    const char16_t want[] = {0xE9, 'z', 0};
    EXPECT_EQ(std::memcmp(destination.data, want, sizeof want), 0);
    std::free(destination.data);
}

// Line-input blocks from an allocator whose call number `failing_call`
// (counted from 1) fails.
int allocation_calls = 0, failing_call = 0;
void* failing_realloc(void* block, size_t size) {
    if (++allocation_calls == failing_call) return nullptr;
    return std::realloc(block, size);
}

// The line-input operations work through the dispatchers; here they run on
// the in-memory console, whose input holds any number of keys.
class LineInputMemory : public ::testing::Test {
protected:
    vqtest::MemoryConsoleScope scope;
    vqtest::MemoryConsole& con = scope.console();
    void SetUp() override { line_realloc = failing_realloc; }
    void TearDown() override {
        line_realloc = std::realloc;
        failing_call = 0;
    }
    void fail_call(int n) {
        allocation_calls = 0;
        failing_call = n;
    }
};

// Memory that runs short while a line is typed: the keys that found no room
// are dropped, the rest of the line is kept and stored, and error 4 says so.
TEST_F(LineInputMemory, ShortMemoryKeepsWhatWasTypedAndReportsError4) {
    // The editor's first block holds 15 characters; the 16th asks for a
    // bigger one (call 2), and the wide form then widens the line (call 3).
    struct Case {
        bool wide;
        int failing_call;
        const char* want;  // null: the destination keeps its old value
    } cases[] = {
        {false, 2, "abcdefghijklmnoqrst"},  // p found no room
        {true, 2, "abcdefghijklmnoqrst"},
        {true, 3, nullptr},  // no block to widen the line into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wide ? "wide" : "narrow") << " " << c.failing_call);
        con.type("abcdefghijklmnopqrst\r");
        StringDescriptor destination{};
        string_set(&destination, "old", 3);
        fail_call(c.failing_call);
        const int error = c.wide ? input_line_wide(nullptr, &destination, -1, 0, 1)
                                 : input_line(nullptr, &destination, -1, 0, 0, 1);
        failing_call = 0;
        EXPECT_EQ(error, 4);
        EXPECT_EQ(error_code(), 4);
        std::string got;
        const uint32_t step = c.wide && c.want ? 2 : 1;
        for (uint32_t i = 0; i < destination.length; i += step) got += destination.data[i];
        EXPECT_EQ(got, c.want ? c.want : "old");
        std::free(destination.data);
        EXPECT_EQ(temp_strings_in_use(), 0);
    }
    // With memory again, the same call succeeds and says so.
    con.type("ok\r");
    StringDescriptor destination{};
    EXPECT_EQ(input_line(nullptr, &destination, -1, 0, 0, 1), 0);
    EXPECT_EQ(error_code(), 0);
    EXPECT_STREQ(destination.data, "ok");
    std::free(destination.data);
}

// A text that cannot be copied for editing is left as it was.
TEST_F(LineInputMemory, EditLineWithoutMemoryLeavesTheText) {
    con.type("x\r");
    StringDescriptor text{};
    string_set(&text, "keep", 4);
    fail_call(1);
    EXPECT_EQ(edit_line(&text), 4);
    EXPECT_EQ(error_code(), 4);
    EXPECT_STREQ(text.data, "keep");
    std::free(text.data);
}

// A bell in graphics text sounds after the display lock is released: while
// it sounds (250 ms) the window's refresh and key posting must not wait.
TEST(GraphicsBell, SoundsOutsideTheDisplayLock) {
    vqtest::MemoryConsoleScope console;
    std::vector<bool> locked_at_bell;
    console.console().on_beep = [&] { locked_at_bell.push_back(vqtest::driver_log.locked); };
    ASSERT_NE(vqtest::open_counting_screen(13), nullptr);
    static const uint8_t text[] = {'a', 7, 'b', 7};
    print_bytes(text, sizeof text, 0);
    EXPECT_EQ(locked_at_bell, (std::vector<bool>{false, false}));
    EXPECT_EQ(screen_cell(1, 1, 0), 'a');
    EXPECT_EQ(screen_cell(2, 1, 0), 'b');
    EXPECT_EQ(vqtest::driver_log.locks, vqtest::driver_log.unlocks);
    vqtest::close_screen();
}

TEST_F(TextTest, InputLineStoresTheEditedLine) {
    open(18, 32);
    for (int k : std::initializer_list<int>{'h', 'i', 13}) post_key(k);
    StringDescriptor destination{};
    EXPECT_EQ(input_line("Name", &destination, -1, 0, 1, 1), 0);
    ASSERT_NE(destination.data, nullptr);
    EXPECT_STREQ(destination.data, "hi");
    EXPECT_EQ(cell(1, 1), 'N');
    EXPECT_EQ(cell(5, 1), '?');
    EXPECT_EQ(cell(7, 1), 'h');
    EXPECT_EQ(cursor_row(), 2);  // the newline option
    std::free(destination.data);
    EXPECT_EQ(temp_strings_in_use(), 0);
    char plain[3];
    for (int k : std::initializer_list<int>{'a', 'b', 'c', 13}) post_key(k);
    EXPECT_EQ(input_line(nullptr, reinterpret_cast<StringDescriptor*>(plain), 3, 0, 0, 0), 0);
    EXPECT_STREQ(plain, "ab");
}

TEST_F(TextTest, PalettePorts) {
    open(13);
    EXPECT_EQ(port_write(0x3C8, 5), 0);
    for (int v : {63, 0, 21, 1, 2, 3}) EXPECT_EQ(port_write(0x3C9, v), 0);
    EXPECT_EQ(s->device_palette[5], 254u | (0u << 8) | (84u << 16));
    EXPECT_EQ(s->device_palette[6], 4u | (8u << 8) | (12u << 16));
    port_write(0x3C7, 5);
    EXPECT_EQ(port_read(0x3C9), 63);
    EXPECT_EQ(port_read(0x3C9), 0);
    EXPECT_EQ(port_read(0x3C9), 21);
    EXPECT_EQ(port_read(0x3C9), 1);  // index moved on to 6
    EXPECT_EQ(port_read(0x3DA), 8);
    EXPECT_EQ(port_read(0x3C0), -1);
    open(18, 32);
    EXPECT_EQ(port_write(0x3C8, 5), -1);
    EXPECT_EQ(port_read(0x3C9), -1);
}

TEST_F(TextTest, PalettePortsWithAttributeMap) {
    open(9);  // 64 colours, index 6 shows built-in entry 20
    std::memset(s->dirty, 0, s->height);
    port_write(0x3C8, 20);
    for (int v : {10, 20, 30}) port_write(0x3C9, v);
    const uint32_t c = (10u << 2) | (20u << 10) | (30u << 18);
    EXPECT_EQ(s->mode_colors[20], c);
    EXPECT_EQ(s->device_palette[6], c);
    EXPECT_EQ(s->dirty[0], 1);
    EXPECT_EQ(s->dirty[s->height - 1], 1);
}

// In the two-colour modes too a palette-port write reaches every index that
// shows the DAC entry written, and only those.
TEST_F(TextTest, PalettePortsInTwoColourModes) {
    for (int mode : {10, 11}) {
        SCOPED_TRACE(mode);
        open(mode);
        set_palette_entry(0, 1, -1, -1);  // index 0 now shows entry 1 as well
        port_write(0x3C8, 1);
        for (int v : {10, 20, 30}) port_write(0x3C9, v);
        const uint32_t c = (10u << 2) | (20u << 10) | (30u << 18);
        EXPECT_EQ(s->device_palette[0], c);
        EXPECT_EQ(s->device_palette[1], c);
        set_palette_entry(-1, 0, 0, 0);  // index i shows entry i again
        port_write(0x3C8, 0);
        for (int v : {1, 2, 3}) port_write(0x3C9, v);
        const uint32_t d = (1u << 2) | (2u << 10) | (3u << 18);
        EXPECT_EQ(s->device_palette[0], d);
        EXPECT_EQ(s->device_palette[1], s->mode_colors[1]);
    }
}

TEST_F(TextTest, MouseWithoutDriverSupport) {
    open(13);
    int x = 0, y = 0, w = 0, b = 0;
    EXPECT_EQ(get_mouse_state(&x, &y, &w, &b), 1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(get_mouse_state(&x, &y, nullptr, nullptr), 1);
    EXPECT_EQ(set_mouse_state(1, 2, 1), 1);
}

}  // namespace
