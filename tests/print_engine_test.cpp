// The print engine on a recording text window: runs, control characters,
// wrapping, flushes and scrolls.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "runtime/print_engine.h"
#include "support/memory_console.h"

namespace {

using namespace vq;

// A text window that records every call and keeps its own cell grid.
template <typename Char>
struct Recorder {
    struct Write {
        int x, y;
        std::basic_string<Char> text;
    };
    struct Scroll {
        int lines;
        int cursor_y;
    };
    std::vector<Write> writes;
    std::vector<Scroll> scrolls;
    int fail_after = -1;  // writes that succeed before every write fails
    TextWindowWriterT<Char> w{};

    Recorder(int left, int top, int right, int bottom, int x, int y) {
        w.owner = this;
        w.left = left;
        w.top = top;
        w.right = right;
        w.bottom = bottom;
        w.cursor_x = x;
        w.cursor_y = y;
        w.write = [](TextWindowWriterT<Char>* wr, const Char* chars, int count) {
            auto* r = static_cast<Recorder*>(wr->owner);
            if (r->fail_after >= 0 && static_cast<int>(r->writes.size()) >= r->fail_after) return 0;
            r->writes.push_back({wr->cursor_x, wr->cursor_y, std::basic_string<Char>(chars, static_cast<size_t>(count))});
            return 1;
        };
        w.scroll = [](TextWindowWriterT<Char>* wr, int, int, int, int bottom, int lines) {
            auto* r = static_cast<Recorder*>(wr->owner);
            r->scrolls.push_back({lines, wr->cursor_y});
            wr->cursor_y = bottom;
        };
    }
    void print(const std::basic_string<Char>& s, int newline_returns = 1) {
        run_print_engine(&w, s.data(), static_cast<int>(s.size()), newline_returns);
    }
};
using Bytes = Recorder<uint8_t>;
using B = std::basic_string<uint8_t>;
B bytes(const std::string& s) { return B(s.begin(), s.end()); }

TEST(PrintEngine, ControlCharacters) {
    struct Case {
        const char* name;
        const char* text;
        int start_x;
        int x, y;            // cursor afterwards
        const char* written;  // all writes joined with '|'
    };
    // Window columns 2-11 (width 10), rows 0-4, start row 1.
    const Case cases[] = {
        {"plain run", "abc", 2, 5, 1, "abc"},
        {"tab from the left edge", "\tx", 2, 11, 1, "        x"},
        {"tab 3 columns in gives 5 spaces", "abc\tx", 2, 11, 1, "abc     x"},
        {"tab at a multiple of 8 gives 8", "abcdefgh\t", 2, 8, 2, "abcdefgh  |      "},
        {"backspace moves left without erasing", "ab\bX", 2, 4, 1, "ab|X"},
        {"backspace at the left edge does nothing", "\b\bY", 2, 3, 1, "Y"},
        {"carriage return", "abc\rZ", 2, 3, 1, "abc|Z"},
        {"line feed returns to the left", "ab\ncd", 2, 4, 2, "ab|cd"},
        {"vertical tab and form feed are printed", "\x0b\x0c", 2, 4, 1, "\x0b\x0c"},
        {"wrap at the right edge", "0123456789AB", 2, 4, 2, "0123456789|AB"},
        {"exact fill moves to the next row", "0123456789", 2, 2, 2, "0123456789"},
        {"start mid-row", "abcd", 9, 3, 2, "abc|d"},
        {"cursor right of the window starts a new line", "a", 40, 3, 2, "a"},
        {"cursor left of the window starts at its left", "a", 0, 3, 1, "a"},
    };
    for (const Case& c : cases) {
        Bytes r(2, 0, 11, 4, c.start_x, 1);
        r.print(bytes(c.text));
        std::string joined;
        for (auto& wr : r.writes) joined += (joined.empty() ? "" : "|") + std::string(wr.text.begin(), wr.text.end());
        EXPECT_EQ(joined, c.written) << c.name;
        EXPECT_EQ(r.w.cursor_x, c.x) << c.name;
        EXPECT_EQ(r.w.cursor_y, c.y) << c.name;
        EXPECT_TRUE(r.scrolls.empty()) << c.name;
    }
}

TEST(PrintEngine, LineFeedWithoutReturn) {
    Bytes r(0, 0, 9, 4, 3, 0);
    r.print(bytes("a\nb"), 0);
    ASSERT_EQ(r.writes.size(), 2u);
    EXPECT_EQ(r.writes[1].x, 4);
    EXPECT_EQ(r.writes[1].y, 1);
}

TEST(PrintEngine, BellBeepsAndWritesNothing) {
    vqtest::MemoryConsoleScope scope;
    Bytes r(0, 0, 9, 4, 0, 0);
    r.print(bytes("a\x07" "b"));
    EXPECT_EQ(scope.console().beeps, (std::vector<std::pair<int, int>>{{1000, 250}}));
    ASSERT_EQ(r.writes.size(), 1u);
    EXPECT_EQ(r.writes[0].text, bytes("ab"));
}

TEST(PrintEngine, RunsAreAtMost256AndOneLine) {
    Bytes r(0, 0, 299, -1, 0, 0);
    r.print(B(600, 'x'));
    std::vector<size_t> sizes;
    for (auto& wr : r.writes) sizes.push_back(wr.text.size());
    // 256 | 44 to the end of row 0 ... the appended run splits at 256 bytes,
    // each flush splits at the row's end.
    EXPECT_EQ(sizes, (std::vector<size_t>{256, 44, 212, 88}));
    EXPECT_EQ(r.w.cursor_x, 0);
    EXPECT_EQ(r.w.cursor_y, 2);
}

TEST(PrintEngine, ScrollsOnlyWhenWritingBelowTheBottom) {
    // Filling the last row leaves the cursor below it without a scroll.
    Bytes full(0, 0, 9, 2, 0, 2);
    full.print(B(10, 'x'));
    EXPECT_TRUE(full.scrolls.empty());
    EXPECT_EQ(full.w.cursor_y, 3);
    // One more character scrolls first, then writes on the last row.
    Bytes over(0, 0, 9, 2, 0, 2);
    over.print(B(11, 'x'));
    ASSERT_EQ(over.scrolls.size(), 1u);
    EXPECT_EQ(over.scrolls[0].lines, 1);
    EXPECT_EQ(over.writes.back().y, 2);
    EXPECT_EQ(over.writes.back().x, 0);
    // A final line feed scrolls at the end; three of them scroll three rows.
    Bytes lf(0, 0, 9, 2, 0, 2);
    lf.print(bytes("a\n\n\n"));
    ASSERT_EQ(lf.scrolls.size(), 1u);
    EXPECT_EQ(lf.scrolls[0].lines, 3);
    EXPECT_EQ(lf.w.cursor_y, 2);
    // No bottom: never scrolls.
    Bytes none(0, 0, 9, -1, 0, 2);
    none.print(bytes("\n\n0123456789abc\n"));
    EXPECT_TRUE(none.scrolls.empty());
    EXPECT_EQ(none.w.cursor_y, 6);
}

TEST(PrintEngine, FailedWriteDropsTheRestOfTheRun) {
    Bytes r(0, 0, 3, -1, 0, 0);
    r.fail_after = 1;
    r.print(bytes("abcdefgh\nij"));
    ASSERT_EQ(r.writes.size(), 1u);
    EXPECT_EQ(r.writes[0].text, bytes("abcd"));
    // The line feed still moves: it is not part of the run.
    EXPECT_EQ(r.w.cursor_y, 2);
}

TEST(PrintEngine, RefusesNonsense) {
    Bytes r(0, 0, 9, 4, 0, 0);
    r.print(B());
    run_print_engine(&r.w, nullptr, 5, 1);
    run_print_engine(static_cast<TextWindowWriter*>(nullptr), reinterpret_cast<const uint8_t*>("x"), 1, 1);
    const uint8_t x = 'x';
    run_print_engine(&r.w, &x, -3, 1);
    r.w.right = -1;  // no columns
    run_print_engine(&r.w, &x, 1, 1);
    r.w.left = -2147483647 - 1;
    r.w.right = 2147483647;
    run_print_engine(&r.w, &x, 1, 1);
    EXPECT_TRUE(r.writes.empty());
    EXPECT_TRUE(r.scrolls.empty());
}

TEST(PrintEngine, WideCharactersTakeTheSameRoad) {
    Recorder<uint16_t> r(0, 0, 4, 1, 0, 1);
    const std::u16string text = u"\u03A9\tb\u2500cdefg";
    r.print(std::basic_string<uint16_t>(text.begin(), text.end()));
    ASSERT_GE(r.writes.size(), 2u);
    EXPECT_EQ(r.writes[0].text[0], 0x03A9);
    EXPECT_EQ(r.writes[0].text[1], ' ');  // TAB as 16-bit spaces
    size_t total = 0;
    for (auto& wr : r.writes) total += wr.text.size();
    EXPECT_EQ(total, 15u);
    EXPECT_EQ(r.scrolls.size(), 2u);  // each line below the bottom scrolls before it is written
}

}  // namespace
