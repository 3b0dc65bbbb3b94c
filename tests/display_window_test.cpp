// The window state and rules that every window layer shares, without any
// window: the palette store, the mouse answers, the dirty-line scan and the
// full-screen switch with its fallback.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "graphics/display/driver_list.h"
#include "graphics/display/window.h"
#include "support/pixels.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using display::SharedWindowState;

// Every test shares one window state. open_window clears it first, so no earlier case leaks
// palette, mouse or flag state into the next.
SharedWindowState window;

void open_window(int width, int height, int flags) {
    window.clear();
    window.set_window("shared", width, height, 32, 0, flags);
    window.active = 1;
}

// Each palette entry is stored as one word: red | green << 8 | blue << 16 | extra << 24, with each
// component cut to its low byte. So 0x102 stores 2 and -1 stores 255. Indices outside 0..255 store
// nothing and set no change mark.
TEST(SharedWindow, PaletteStoreKeepsOneWordAnEntry) {
    struct Case {
        int index, red, green, blue;
        uint8_t extra;
        uint32_t stored;  // at index & 0xFF
        bool changed;
    } cases[] = {
        {5, 44, 0x102, -1, 0, 44u | 2u << 8 | 255u << 16, true},
        {0, 1, 2, 3, 0x04, 1u | 2u << 8 | 3u << 16 | 4u << 24, true},
        {255, 9, 8, 7, 0, 9u | 8u << 8 | 7u << 16, true},
        {-1, 1, 2, 3, 0, 0, false},
        {256, 1, 2, 3, 0, 0, false},  // would be entry 0 if the index were masked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        window.palette.clear();
        window.palette.set(c.index, c.red, c.green, c.blue, c.extra);
        EXPECT_EQ(window.palette.entries[c.index & 0xFF].load(), c.stored);
        // take_changed returns the mark and clears it.
        EXPECT_EQ(window.palette.take_changed(), c.changed);
        EXPECT_FALSE(window.palette.take_changed()) << "the mark is taken once";
    }
}

// report_mouse returns 0 and fills in the position only for an active window with the pointer over
// it and inside width by height. Otherwise it returns -1, and an active window forgets its
// buttons. In full screen the pointer is held inside the window even when it is not over it. A
// wheel turn of -240 is reported as one notch down.
TEST(SharedWindow, MouseAnswersForAPointerAt) {
    struct Case {
        const char* name;
        int flags, active, x, y;
        bool inside;
        int result, want_x, want_y;
    } cases[] = {
        {"inside", 0, 1, 100, 50, true, 0, 100, 50},
        {"bottom right pixel", 0, 1, 319, 199, true, 0, 319, 199},
        {"one right of the window", 0, 1, 320, 10, true, -1, 0, 0},
        {"one below the window", 0, 1, 10, 200, true, -1, 0, 0},
        {"left of the window", 0, 1, -1, 10, true, -1, 0, 0},
        {"not over the window", 0, 1, 100, 50, false, -1, 0, 0},
        {"inactive", 0, 0, 100, 50, true, -1, 0, 0},
        {"full screen holds it inside", kScreenFullScreen, 1, 5000, -7, false, 0, 319, 0},
        {"full screen, top left", kScreenFullScreen, 1, -3, 900, true, 0, 0, 199},
        {"full screen, inactive", kScreenFullScreen, 0, 5, 5, true, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_window(320, 200, c.flags);
        window.active = c.active;
        window.mouse.press(display::kMouseLeft, true);
        window.mouse.press(display::kMouseMiddle, true);
        window.mouse.turn_wheel(-240);
        int x = 0, y = 0, wheel = 0, buttons = 0;
        ASSERT_EQ(display::report_mouse(window, c.x, c.y, c.inside, &x, &y, &wheel, &buttons), c.result);
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
        if (c.result == 0) {
            EXPECT_EQ(wheel, -1);
            EXPECT_EQ(buttons, display::kMouseLeft | display::kMouseMiddle);
        } else if (c.active) {
            EXPECT_EQ(window.mouse.buttons.load(), 0) << "buttons outside the window are forgotten";
        }
    }
    open_window(320, 200, 0);
    // Null output pointers are accepted.
    EXPECT_EQ(display::report_mouse(window, 1, 1, true, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(SharedWindow, MouseStateFollowsButtonsAndWheel) {
    open_window(320, 200, 0);
    display::MouseState& m = window.mouse;
    m.press(display::kMouseRight, true);
    m.press(display::kMouseLeft, true);
    m.press(display::kMouseRight, false);
    EXPECT_EQ(m.buttons.load(), display::kMouseLeft);
    // Each call adds one notch in the turn's sign: 120 adds 1, 480 adds 1, 0 adds nothing and -1
    // takes 1 away, which leaves 1.
    for (const int turn : {120, 480, 0, -1}) m.turn_wheel(turn);
    EXPECT_EQ(m.wheel.load(), 1) << "one notch a turn, none for 0";
}

TEST(SharedWindow, PointerTargetAndCursorRequests) {
    struct Case {
        int x, y;
        bool moves;
        int want_x, want_y;
    } cases[] = {
        {-1, 5, false, -1, 5}, {0, 0, true, 0, 0},    {5000, 7, true, 319, 7},
        {3, -9, true, 3, 0},   {8, 900, true, 8, 199}, {319, 199, true, 319, 199},
    };
    open_window(320, 200, 0);
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        // A negative x leaves the pointer where it is. Any other target is held inside 0..319 by
        // 0..199, so (5000, 7) moves to (319, 7).
        EXPECT_EQ(display::pointer_target(window, x, y), c.moves) << c.x << "," << c.y;
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
    }
    // Each change is asked for once; the cursor starts shown.
    const int requests[] = {1, -1, 0, 0, -1, 5, 1};
    // -1 means nothing to do. Starting shown, a request of 1 gives -1, 0 hides the cursor (0), a
    // second 0 gives -1, 5 shows it again (1) and a further 1 gives -1. Negative requests give -1
    // in every case.
    const int changes[] = {-1, -1, 0, -1, -1, 1, -1};
    for (size_t i = 0; i < std::size(requests); ++i)
        EXPECT_EQ(display::cursor_change(window, requests[i]), changes[i]) << "request " << i;
}

class SharedWindowScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // With a scanline factor of 2, the 200 screen lines cover 400 window lines.
        // dirty_window_lines counts those 400.
        s = vqtest::open_null_screen(2);  // 640x200, every line shown twice
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->scanline_factor, 2);
        vqtest::clear_dirty_lines(s);
    }
    void TearDown() override { vqtest::close_screen(); }
    int dirty_window_lines() const {
        int n = 0;
        for (int i = 0; i < s->height * s->scanline_factor; ++i) n += s->dirty[i] != 0;
        return n;
    }
    ScreenContext* s = nullptr;
};

TEST_F(SharedWindowScreen, DirtyRangeFromFirstToLastDirtyLine) {
    struct Case {
        std::vector<int> dirty;
        int first, end;
    } cases[] = {
        {{}, 0, 0}, {{0}, 0, 1}, {{199}, 199, 200}, {{3, 7}, 3, 8}, {{0, 199}, 0, 200},
    };
    for (const Case& c : cases) {
        vqtest::clear_dirty_lines(s);
        for (int line : c.dirty) s->dirty[line] = 1;
        // The range runs from the first dirty screen line to one past the last. With no dirty
        // line, first and end are both 0.
        const display::DirtyRange range = display::dirty_range(s);
        EXPECT_EQ(range.first, c.first) << testing::PrintToString(c.dirty);
        EXPECT_EQ(range.end, c.end) << testing::PrintToString(c.dirty);
    }
    // With no screen the range is empty.
    const display::DirtyRange none = display::dirty_range(nullptr);
    EXPECT_EQ(none.first, none.end);
}

TEST_F(SharedWindowScreen, MarkingAndClearingCoverEveryWindowLine) {
    display::mark_all_dirty(s);
    EXPECT_EQ(dirty_window_lines(), 400);
    display::clear_dirty(s);
    EXPECT_EQ(dirty_window_lines(), 0);
    display::mark_all_dirty(nullptr);
    display::clear_dirty(nullptr);
}

TEST_F(SharedWindowScreen, ActivationReleasesKeysAndButtonsAndRedraws) {
    open_window(640, 400, 0);
    for (const bool active : {false, true}) {
        window.mouse.press(display::kMouseRight, true);
        s->key_states[30] = s->key_states[127] = 1;
        vqtest::clear_dirty_lines(s);
        // Both gaining and losing focus release the mouse buttons and held keys and mark every
        // window line for redrawing.
        display::activation_changed(window, s, active);
        EXPECT_EQ(window.active.load(), active ? 1 : 0);
        EXPECT_EQ(window.mouse.buttons.load(), 0);
        EXPECT_EQ(s->key_states[30] + s->key_states[127], 0);
        EXPECT_EQ(dirty_window_lines(), 400);
    }
}

// A window layer that logs its steps and fails to open the modes it is told.
std::string steps;
bool full_screen_fails = false;
bool window_fails = false;
std::vector<uint32_t> palette_sent;

void log_close() { steps += "close "; }
// The layer decides which mode it is opening from the window's flags and returns -1 when that mode
// is set to fail.
int log_open() {
    const bool full = window.flags & kScreenFullScreen;
    steps += full ? "open-full " : "open-window ";
    return (full ? full_screen_fails : window_fails) ? -1 : 0;
}
void log_palette(int index, int red, int green, int blue) {
    // An entry is recorded only when its index is the next one expected, so the list reaches 256
    // only if the entries come in order from 0.
    if (index == static_cast<int>(palette_sent.size()))
        palette_sent.push_back(static_cast<uint32_t>(red | green << 8 | blue << 16));
}

TEST_F(SharedWindowScreen, FullScreenSwitchFallsBackToTheModeItHad) {
    // Each device palette entry is i | (255 - i) << 8 | 7 << 16, so entry 9 should arrive as 9 |
    // 246 << 8 | 7 << 16.
    for (int i = 0; i < 256; ++i) s->device_palette[i] = static_cast<uint32_t>(i | (255 - i) << 8 | 7 << 16);
    struct Case {
        const char* name;
        int flags;
        bool full_fails, window_fails, with_close;
        bool tried;
        const char* steps;
        int flags_after;
    } cases[] = {
        {"to full screen", 0, false, false, true, true, "close open-full ", kScreenFullScreen},
        {"back to a window", kScreenFullScreen, false, false, true, true, "close open-window ", 0},
        {"full screen refused", 0, true, false, true, true, "close open-full close open-window ", 0},
        {"no close step", 0, true, false, false, true, "open-full open-window ", 0},
        {"both refused: the flags stay", kScreenFullScreen, true, true, true, true,
         "close open-window close open-full ", kScreenFullScreen},
        {"switching forbidden", kScreenNoSwitch, false, false, true, false, "", kScreenNoSwitch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_window(640, 400, c.flags);
        window.active = 0;
        steps.clear();
        palette_sent.clear();
        full_screen_fails = c.full_fails;
        window_fails = c.window_fails;
        vqtest::clear_dirty_lines(s);
        const display::ScreenSwitch layer = {.close = c.with_close ? log_close : nullptr,
                                             .open = log_open,
                                             .set_palette = log_palette};
        // The switch closes the window and opens the other mode. If that fails, it closes again
        // and reopens the mode it had. If the reopen also fails, the flags are left at the mode it
        // had. Without a close slot the close steps are left out. kScreenNoSwitch stops it before
        // any step, and it then returns false.
        EXPECT_EQ(display::switch_full_screen(window, layer, s), c.tried);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(window.flags.load(), c.flags_after);
        // After any attempt the whole device palette is sent again, every line is marked dirty and
        // the window is active once more.
        if (c.tried) {
            ASSERT_EQ(palette_sent.size(), 256u) << "the whole palette, in index order";
            EXPECT_EQ(palette_sent[9], 9u | 246u << 8 | 7u << 16);
            EXPECT_EQ(dirty_window_lines(), 400);
            EXPECT_EQ(window.active.load(), 1);
        } else {
            EXPECT_TRUE(palette_sent.empty());
            EXPECT_EQ(dirty_window_lines(), 0);
            EXPECT_EQ(window.active.load(), 0);
        }
    }
}

TEST(SharedWindow, ClearForgetsEverythingAndSetWindowCutsTheTitle) {
    open_window(320, 200, kScreenFullScreen);
    window.palette.set(3, 1, 2, 3);
    window.mouse.press(display::kMouseLeft, true);
    window.mouse.turn_wheel(1);
    window.mouse.move_to(4, 5);
    window.cursor_shown = 0;
    // clear sets every size, flag, palette entry and mouse value to 0, but it shows the cursor
    // again and empties the title.
    window.clear();
    EXPECT_EQ(window.width + window.height + window.depth + window.refresh_rate, 0);
    EXPECT_EQ(window.flags.load() + window.active.load(), 0);
    EXPECT_EQ(window.palette.entries[3].load(), 0u);
    EXPECT_FALSE(window.palette.take_changed());
    EXPECT_EQ(window.mouse.buttons.load() + window.mouse.wheel.load() + window.mouse.x.load() +
                  window.mouse.y.load(),
              0);
    EXPECT_EQ(window.cursor_shown, 1);
    EXPECT_STREQ(window.title, "");

    const std::string long_title(300, 't');
    window.set_window(long_title.c_str(), 1, 2, 8, 60, kScreenNoSwitch);
    // A long title is cut to fit the title buffer with its terminator, and a null title leaves it
    // empty.
    EXPECT_EQ(std::string(window.title), long_title.substr(0, sizeof window.title - 1));
    window.set_window(nullptr, 1, 2, 8, 60, 0);
    EXPECT_STREQ(window.title, "");
}

// Every driver of the platform's list is a window driver: the slots that the
// core calls without a test, init and exit, and the window layer's slots.
TEST(SharedWindow, EveryPlatformDriverHasItsSlots) {
    int drivers = 0;
    // platform_drivers ends with a null pointer. Every driver must fill these slots, leave its
    // reserved slots null, and there must be at least two drivers.
    for (const DisplayDriver* const* d = platform_drivers; *d; ++d, ++drivers) {
        const DisplayDriver& r = **d;
        ASSERT_NE(r.name, nullptr);
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(r.init && r.exit && r.lock && r.unlock && r.set_palette);
        EXPECT_TRUE(r.wait_vsync && r.get_mouse && r.set_mouse && r.set_window_title);
        for (void* slot : r.reserved) EXPECT_EQ(slot, nullptr);
    }
    EXPECT_GE(drivers, 2);
}

}  // namespace
