// The line input editor on the in-memory console, driven by scripted keys.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using namespace vqtest;

struct Cursor {
    int x, y;
    bool operator==(const Cursor&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Cursor& c) { return o << "(" << c.x << "," << c.y << ")"; }

class LineEditor : public ::testing::Test {
protected:
    MemoryConsoleScope scope;
    MemoryConsole& con = scope.console();
    std::vector<Cursor> seen;  // the cursor each time the editor waited for keys

    // Runs the editor on text. Each stage queues keys; the editor takes them
    // all, then waits, and the next stage runs. Enter ends the last stage.
    std::string edit(const std::string& text, std::vector<std::function<void()>> stages) {
        size_t next = 0;
        con.on_sleep = [&](int) {
            seen.push_back({con.cursor_x, con.cursor_y});
            if (next < stages.size())
                stages[next++]();
            else
                con.type("\r");
        };
        StringDescriptor* s = new_temp_string();
        if (!text.empty()) string_set(s, text.data(), static_cast<int>(text.size()));
        edit_line(s);
        std::string result = s->data ? std::string(s->data, s->length & ~kTemporaryString) : "";
        release_string(s);
        return result;
    }
    void keys(uint16_t vk, uint16_t scan, int times = 1) {
        for (int i = 0; i < times; ++i) con.press_extended(vk, scan);
    }
    void left(int n = 1) { keys(kVkLeft, 0x4B, n); }
    void right(int n = 1) { keys(kVkRight, 0x4D, n); }
    void home() { keys(kVkHome, 0x47); }
    void end() { keys(kVkEnd, 0x4F); }
    void up() { keys(kVkUp, 0x48); }
    void down() { keys(kVkDown, 0x50); }
    void del() { keys(kVkDelete, 0x53); }
};

TEST_F(LineEditor, InsertInTheMiddle) {
    const std::string line = edit("", {[&] { con.type("abc"); left(2); con.type("X"); }});
    EXPECT_EQ(line, "aXbc");
    EXPECT_EQ(con.line(0), "aXbc");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1], (Cursor{2, 0}));  // right after X
    EXPECT_EQ(con.cursor_x, 4);           // Enter went to the end
}

TEST_F(LineEditor, BackspaceAndDeleteAtTheEnds) {
    const std::string line = edit("", {
        [&] { con.type("\b"); },
        [&] { con.type("ab"); del(); },
        [&] { left(); con.type("\b"); },
        [&] { del(); },
    });
    EXPECT_EQ(line, "");
    EXPECT_EQ(con.beeps.size(), 1u);  // only Delete at the end beeped
    EXPECT_EQ(seen[1], (Cursor{0, 0}));
    EXPECT_EQ(seen[2], (Cursor{2, 0}));
    EXPECT_EQ(seen[3], (Cursor{0, 0}));
    EXPECT_EQ(con.line(0), "");
}

TEST_F(LineEditor, EscapeErasesTheLine) {
    locate_cursor(3, 5, -1);
    const std::string line = edit("", {[&] { con.type("hello world"); left(3); con.type("\x1b"); }});
    EXPECT_EQ(line, "");
    EXPECT_EQ(con.line(2), "");
    EXPECT_EQ(seen[1], (Cursor{4, 2}));
}

TEST_F(LineEditor, UpAndDownMoveByWholeRows) {
    const std::string hundred(100, '.');
    const std::string line = edit(hundred, {
        [&] { home(); right(5); up(); con.type("Y"); },  // Up at 5 does nothing
        [&] { down(); con.type("Z"); },                   // 86 more follow: Down works
        [&] { down(); con.type("W"); },                   // 15 follow: Down does nothing
    });
    std::string expected = hundred;
    expected.insert(5, "Y");
    expected.insert(86, "Z");
    expected.insert(87, "W");
    EXPECT_EQ(line, expected);
    EXPECT_EQ(seen[1], (Cursor{6, 0}));
    EXPECT_EQ(seen[2], (Cursor{7, 1}));
    EXPECT_EQ(seen[3], (Cursor{8, 1}));
    EXPECT_EQ(con.text(1, 0, 22), std::string(6, '.') + "ZW" + std::string(14, '.'));
}

TEST_F(LineEditor, TabStopsOfTheText) {
    locate_cursor(1, 3, -1);  // the screen column does not matter
    const std::string line = edit("", {[&] { con.type("abc\t"); }, [&] { con.type("\tX"); }});
    EXPECT_EQ(line, "abc" + std::string(5, ' ') + std::string(8, ' ') + "X");
    EXPECT_EQ(seen[1], (Cursor{10, 0}));
}

TEST_F(LineEditor, TypingPastTheLastRowScrolls) {
    con.cells[0].ch = 'T';
    locate_cursor(25, 78, -1);
    const std::string line = edit("", {[&] { con.type("abc"); }, [&] { con.type("de"); }});
    EXPECT_EQ(line, "abcde");
    EXPECT_EQ(seen[1], (Cursor{0, 24}));  // right after c, on a new last row
    EXPECT_EQ(con.text(23, 77, 3), "abc");
    EXPECT_EQ(con.line(24), "de");
    EXPECT_EQ(con.line(0), "");  // scrolled once
    EXPECT_EQ(seen[2], (Cursor{2, 24}));
}

TEST_F(LineEditor, InsertNearTheBottomPushesTheTailOnAndBack) {
    locate_cursor(25, 1, -1);
    const std::string line = edit(std::string(79, 'a'), {
        [&] { home(); con.type("b"); },   // the tail now fills the row exactly
        [&] { con.type("c"); },           // and now runs over: the screen scrolls
    });
    EXPECT_EQ(line, "bc" + std::string(79, 'a'));
    EXPECT_EQ(seen[1], (Cursor{1, 24}));
    EXPECT_EQ(seen[2], (Cursor{2, 23}));  // after c, on the row that moved up
    EXPECT_EQ(con.line(23), "bc" + std::string(78, 'a'));
    EXPECT_EQ(con.line(24), "a");
}

TEST_F(LineEditor, TextFillingTheLastRowContinuesOnANewLine) {
    locate_cursor(25, 1, -1);
    const std::string line = edit(std::string(80, 'p'), {[&] { con.type("x"); }});
    EXPECT_EQ(line, std::string(80, 'p') + "x");
    EXPECT_EQ(con.line(23), std::string(80, 'p'));  // nothing overwritten
    EXPECT_EQ(con.line(24), "x");
}

// A prompt that filled the last row owes a new line; the editor makes it
// (the screen scrolls) instead of typing over the prompt's last character.
TEST_F(LineEditor, APromptThatFilledTheLastRowKeepsItsLastCharacter) {
    locate_cursor(25, 1, -1);
    const std::string prompt(80, 'p');
    print_bytes(reinterpret_cast<const uint8_t*>(prompt.data()), 80, 0);
    const std::string line = edit("", {[&] { con.type("x"); }});
    EXPECT_EQ(line, "x");
    EXPECT_EQ(con.line(23), prompt);
    EXPECT_EQ(con.line(24), "x");
    EXPECT_EQ(seen[0], (Cursor{0, 24}));
}

TEST_F(LineEditor, EnterInTheMiddleGoesToTheEnd) {
    const std::string line = edit("", {[&] { con.type("hello"); left(3); }});
    EXPECT_EQ(line, "hello");
    EXPECT_EQ(seen[1], (Cursor{2, 0}));
    EXPECT_EQ(con.cursor_x, 5);
    EXPECT_EQ(con.cursor_y, 0);
}

TEST_F(LineEditor, HomeEndAndIgnoredKeys) {
    const std::string line = edit("mid", {
        [&] { home(); con.type("<"); end(); con.type(">"); },
        [&] { con.press(kVkF1, 0x3B, 0); keys(0x2D, 0x52); con.type("\x01"); },  // F1, Insert, Ctrl+A
    });
    EXPECT_EQ(line, "<mid>");
    EXPECT_EQ(seen[1], (Cursor{5, 0}));
    EXPECT_EQ(seen[2], (Cursor{5, 0}));
}

TEST_F(LineEditor, RestoresTheCursorVisibility) {
    locate_cursor(0, 0, 0);
    std::vector<int> visible_while_waiting;
    con.on_sleep = [&](int) {
        visible_while_waiting.push_back(con.cursor_visible);
        con.type("k\r");
    };
    StringDescriptor* s = new_temp_string();
    edit_line(s);
    EXPECT_EQ(visible_while_waiting, std::vector<int>{1});
    EXPECT_EQ(con.cursor_visible, 0);
    EXPECT_EQ(std::string(s->data), "k");
    release_string(s);
    edit_line(empty_string());  // the shared empty string is never edited
    edit_line(nullptr);
    EXPECT_EQ(empty_string()->data, nullptr);
}

TEST_F(LineEditor, MoveCursorCells) {
    struct Case {
        int column, row, d;
        int to_column, to_row;
    };
    const Case cases[] = {
        {1, 1, 5, 6, 1},    {80, 1, 1, 1, 2},       {1, 2, -1, 80, 1},
        {5, 3, -160, 5, 1}, {1, 1, -1, 1, 1},       // before the screen: refused, stays
        {80, 25, 1, 1, 25},                          // one past the end: scrolls
        {80, 24, 2, 2, 25}, {1, 1, 2001, 1, 1},      // far past the end: refused
        {3, 3, INT_MIN, 3, 3}, {3, 3, INT_MAX, 3, 3},
    };
    for (const Case& c : cases) {
        con.reset();
        locate_cursor(c.row, c.column, -1);
        int column = c.column, row = c.row;
        move_cursor_cells(&column, &row, c.d, 80, 25);
        EXPECT_EQ(column, c.to_column) << c.column << "," << c.row << " by " << c.d;
        EXPECT_EQ(row, c.to_row) << c.column << "," << c.row << " by " << c.d;
        EXPECT_EQ(con.cursor_x, c.to_column - 1) << c.d;
        EXPECT_EQ(con.cursor_y, c.to_row - 1) << c.d;
    }
    EXPECT_EQ(con.scroll_calls, 0);
    con.cells[0].ch = 'T';
    int column = 80, row = 25;
    move_cursor_cells(&column, &row, 1, 80, 25);
    EXPECT_EQ(con.line(0), "");  // the screen scrolled
}

}  // namespace
