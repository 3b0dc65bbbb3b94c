// The "DirectX" driver: its display-free decisions (blitter type, full-screen
// mode search, keyboard state) and, under a real window, the screen it opens,
// its refresh cycle, the full-screen switch, mode listing and refusals.
#include <windows.h>
#include <ddraw.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>
#include "graphics/display/driver_list.h"
#include "graphics/display/win32/directdraw.h"
#include "graphics/display/win32/drivers.h"
#include "graphics/display/win32/window.h"
#include "graphics/screen_state.h"
#include "support/screen.h"
#include "support/wait.h"
#include "vq/vq.h"

namespace {

using namespace vq;
namespace w32 = vq::win32;

using vqtest::wait_until;

DDPIXELFORMAT rgb_format(DWORD bits, DWORD red, DWORD green, DWORD blue) {
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = bits;
    f.dwRBitMask = red;
    f.dwGBitMask = green;
    f.dwBBitMask = blue;
    return f;
}

// Each row gives a surface's bit count and red, green and blue masks, with the blitter type and
// red-low flag expected back. For example, 16 bits with red 0x7C00 gives type 15, and the same
// masks with red and blue swapped (red 0x001F) also set red-low.
TEST(DirectDrawDecisions, BlitterTypeAndOrderFollowThePixelFormat) {
    struct Case {
        DWORD bits, red, green, blue;
        int type;
        bool red_low;
    } cases[] = {
        {8, 0, 0, 0, 8, false},
        {16, 0xF800, 0x07E0, 0x001F, 16, false},
        {16, 0x001F, 0x07E0, 0xF800, 16, true},
        {16, 0x7C00, 0x03E0, 0x001F, 15, false},
        {16, 0x001F, 0x03E0, 0x7C00, 15, true},
        {24, 0xFF0000, 0xFF00, 0xFF, 24, false},
        {24, 0xFF, 0xFF00, 0xFF0000, 24, true},
        {32, 0xFF0000, 0xFF00, 0xFF, 32, false},
        {32, 0xFF, 0xFF00, 0xFF0000, 32, true},
        // A 5-bit red mask means red-low only on 15/16-bit surfaces.
        {32, 0x1F, 0xFF00, 0xFF0000, 32, true},
        {8, 0x1F, 0, 0, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, red " << std::hex << c.red);
        int type = 0;
        // Both outputs start at a value no row expects: type 0, and the opposite of the expected
        // flag. A call that leaves either output unwritten therefore fails the checks.
        bool red_low = !c.red_low;
        w32::surface_blitter_type(rgb_format(c.bits, c.red, c.green, c.blue), type, red_low);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(red_low, c.red_low);
    }
}

// The program's thread and the refresh thread share the DirectDraw object:
// every level asks DirectDraw to guard it.
TEST(DirectDrawDecisions, CooperativeLevelIsMultithreaded) {
    // Full screen asks for exclusive, full-screen and reboot-allowed access, while windowed asks
    // for normal access; both include the multithreaded flag.
    EXPECT_EQ(w32::cooperative_level(true),
              static_cast<DWORD>(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_MULTITHREADED));
    EXPECT_EQ(w32::cooperative_level(false), static_cast<DWORD>(DDSCL_NORMAL | DDSCL_MULTITHREADED));
}

// Only a 16-bit format with a 5-bit green mask (0x3E0) reports 15. The 32-bit row has the same
// green mask and still reports its bit count of 32.
TEST(DirectDrawDecisions, ModeDepthCounts555As15) {
    EXPECT_EQ(w32::mode_depth(rgb_format(16, 0x7C00, 0x3E0, 0x1F)), 15);
    EXPECT_EQ(w32::mode_depth(rgb_format(16, 0xF800, 0x7E0, 0x1F)), 16);
    EXPECT_EQ(w32::mode_depth(rgb_format(32, 0xFF0000, 0x3E0, 0xFF)), 32);
    EXPECT_EQ(w32::mode_depth(rgb_format(8, 0, 0, 0)), 8);
}

// A display that accepts a fixed set of modes and records every attempt.
struct FakeDisplay {
    // The modes the fake accepts; a set_mode call succeeds only when width, height and depth all
    // match one of them.
    std::vector<std::tuple<int, int, int>> modes;  // width, height, depth
    struct Attempt {
        int width, height, depth, refresh;
        unsigned flags;
    };
    // Every set_mode call is appended here in call order, including the failed ones, so the tests
    // can check the whole search sequence.
    std::vector<Attempt> attempts;

    // Matches the search's callback shape, with the fake passed back through the context pointer.
    // Refresh and flags are recorded but never used for matching.
    static bool set_mode(void* context, int width, int height, int depth, int refresh, unsigned flags) {
        auto* display = static_cast<FakeDisplay*>(context);
        display->attempts.push_back({width, height, depth, refresh, flags});
        for (const auto& [w, h, d] : display->modes)
            if (w == width && h == height && d == depth) return true;
        return false;
    }
};

// Traced for "350 lines in a 480-line mode": the search tries 350/32, then 350/24 (32 and 24 stand
// in for each other), then 480/32. That succeeds, so mode_height is 480 and neither 480/24 nor the
// 600 mode is tried. Eight bits has no alternative depth, and 16 falls back to 15.
TEST(DirectDrawDecisions, FullScreenModeSearch) {
    struct Case {
        const char* name;
        int width, height, depth;
        std::vector<std::tuple<int, int, int>> modes;
        bool found;
        int mode_height;
        std::vector<std::pair<int, int>> attempts;  // height, depth
    } cases[] = {
        {"exact mode", 640, 480, 32, {{640, 480, 32}}, true, 480, {{480, 32}}},
        {"350 lines in a 480-line mode", 640, 350, 32, {{640, 480, 32}, {640, 600, 32}}, true, 480,
         {{350, 32}, {350, 24}, {480, 32}}},
        {"32 bits on hardware with only 24", 640, 480, 32, {{640, 480, 24}}, true, 480,
         {{480, 32}, {480, 24}}},
        {"16 bits on hardware with only 15", 320, 240, 16, {{320, 240, 15}}, true, 240,
         {{240, 16}, {240, 15}}},
        {"24 bits falls to 32", 800, 600, 24, {{800, 600, 32}}, true, 600, {{600, 24}, {600, 32}}},
        {"8 bits has no alternative", 640, 400, 8, {{640, 600, 8}}, true, 600,
         {{400, 8}, {480, 8}, {600, 8}}},
        {"nothing fits", 640, 400, 8, {{800, 600, 8}}, false, 0,
         {{400, 8}, {480, 8}, {600, 8}, {768, 8}, {1024, 8}}},
        {"1024 lines and nothing fits", 640, 1024, 32, {}, false, 0, {{1024, 32}, {1024, 24}}},
        {"taller than every standard height", 640, 1200, 32, {}, false, 0, {{1200, 32}, {1200, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each row, so the attempt list holds only this search.
        FakeDisplay display{c.modes, {}};
        int mode_height = 0;
        // The refresh rate 75 is passed in and checked below to reach every attempt unchanged,
        // with flags 0 because no row here is 320 x 200 at 8 bits.
        const bool found = w32::search_display_mode(c.width, c.height, c.depth, 75, FakeDisplay::set_mode,
                                                    &display, mode_height);
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_EQ(mode_height, c.mode_height);
        }
        // Asserted rather than expected, so the indexed loop below never reads past either list.
        ASSERT_EQ(display.attempts.size(), c.attempts.size());
        for (size_t i = 0; i < c.attempts.size(); ++i) {
            EXPECT_EQ(display.attempts[i].width, c.width) << i;
            EXPECT_EQ(display.attempts[i].height, c.attempts[i].first) << i;
            EXPECT_EQ(display.attempts[i].depth, c.attempts[i].second) << i;
            EXPECT_EQ(display.attempts[i].refresh, 75) << i;
            EXPECT_EQ(display.attempts[i].flags, 0u) << i;
        }
    }
}

// An empty fake refuses every mode, so the search returns false after recording all of its
// attempts. Only the first attempt of exactly 320 x 200 x 8 carries the standard VGA flag.
TEST(DirectDrawDecisions, StandardVgaModeOnlyFor320x200At8Bits) {
    struct Case {
        int width, height, depth;
        unsigned first_flags;
    } cases[] = {{320, 200, 8, DDSDM_STANDARDVGAMODE}, {320, 200, 16, 0}, {320, 240, 8, 0}, {640, 200, 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        FakeDisplay display;
        int mode_height = 0;
        EXPECT_FALSE(w32::search_display_mode(c.width, c.height, c.depth, 0, FakeDisplay::set_mode,
                                              &display, mode_height));
        ASSERT_FALSE(display.attempts.empty());
        EXPECT_EQ(display.attempts[0].flags, c.first_flags);
        // Taller retries of 320 x 200 are no longer the VGA mode.
        for (size_t i = 1; i < display.attempts.size(); ++i) EXPECT_EQ(display.attempts[i].flags, 0u) << i;
    }
}

// Turns a 256-byte keyboard state into 128 scan-code entries of 0 or 1. Bytes from 0x80 upward
// land on their low seven bits, so 0x9D lands on 29, 0xC8 on 72 and 0xFF on 127. A key counts as
// down only when bit 7 of its byte is set.
TEST(DirectDrawDecisions, KeyStatesFromKeyboardState) {
    struct Case {
        int byte;
        uint8_t value;
        int scan_code;  // the entry that must read 1; -1 for none
    } cases[] = {
        {0x1E, 0x80, 0x1E},  // A
        {0x1D, 0x80, 29},    // Left Ctrl
        {0x9D, 0x80, 29},    // Right Ctrl: extended twin of 29
        {0xC8, 0x80, 72},    // Up arrow: extended twin of 72
        {0x01, 0xFF, 1},     // any value with bit 7
        {0x02, 0x7F, -1},    // bit 7 clear: not down
        {0xFF, 0x80, 127},
        {0x00, 0x80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        uint8_t keys[256] = {};
        uint8_t states[128];
        // Filled with 0xEE so that every one of the 128 entries must be written, since each has to
        // read exactly 0 or 1.
        std::memset(states, 0xEE, sizeof states);
        keys[c.byte] = c.value;
        w32::key_states_from_keyboard(keys, states);
        for (int i = 0; i < 128; ++i) EXPECT_EQ(states[i], i == c.scan_code ? 1 : 0) << i;
    }
}

// Each test here forces the "DirectX" driver through the driver variable. TearDown closes the
// screen, clears the error code and unsets the variable, so later tests choose their driver in the
// default way.
class DirectDrawWindow : public ::testing::Test {
protected:
    void SetUp() override { vqtest::set_driver_variable("DirectX"); }
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
        vqtest::set_driver_variable(nullptr);
    }
    // Opens a screen and returns its window; null when DirectX did not open it.
    static HWND open(int mode, int depth, int flags = 0) {
        set_screen_mode(mode, depth, 1, flags, 0);
        ScreenContext* s = current_screen();
        // If another driver took the screen, this returns null, so callers fail on their assertion
        // instead of probing some other driver's window.
        if (!s || !s->driver || std::strcmp(s->driver->name, "DirectX") != 0) return nullptr;
        return w32::window_state.window;
    }
    static SIZE client_size(HWND window) {
        RECT r{};
        GetClientRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // True once the refresh thread has copied every dirty line.
    static bool dirty_lines_drawn() {
        ScreenContext* s = current_screen();
        return wait_until([&] {
            w32::lock();
            bool clean = true;
            for (int y = 0; y < s->height; ++y) clean = clean && !s->dirty[y];
            w32::unlock();
            return clean;
        });
    }
};

// Mode 13's 320 x 200 keeps its size in the window. A depth below 8 runs at 8 internally, which is
// checked against window_state.depth. Adding kScreenNoSwitch removes the maximise box.
TEST_F(DirectDrawWindow, OpensCentredWindowOfTheScreenSize) {
    struct Case {
        int mode, depth, flags, width, height;
        bool maximise_box;
    } cases[] = {
        {18, 32, 0, 640, 480, true},
        {13, 8, 0, 320, 200, true},
        {2, 1, 0, 640, 400, true},  // every line shown twice
        {12, 4, kScreenNoSwitch, 640, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        HWND window = open(c.mode, c.depth, c.flags);
        ASSERT_NE(window, nullptr) << "DirectX did not open a window";
        const SIZE size = client_size(window);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        const LONG style = GetWindowLongA(window, GWL_STYLE);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.maximise_box);
        EXPECT_FALSE(style & WS_THICKFRAME);
        RECT outer{};
        GetWindowRect(window, &outer);
        // The window is centred to within one pixel, since halving the integer edges can round
        // either way.
        EXPECT_NEAR((outer.left + outer.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR((outer.top + outer.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        char text[256] = {};
        GetClassNameA(window, text, sizeof text);
        EXPECT_EQ(std::string(text), std::string("vqgfxclass_") + window_title());
        EXPECT_NE(w32::window_state.blitter, nullptr);
        EXPECT_EQ(w32::window_state.depth, c.depth < 8 ? 8 : c.depth);
        EXPECT_TRUE(dirty_lines_drawn());

        // Each row closes its screen before the next opens, and the window must be destroyed by
        // then.
        set_screen_mode(0, 0, 0, 0, 0);
        EXPECT_FALSE(IsWindow(window));
    }
}

// Each round marks one line near the top (0, 100, 200) and one near the bottom (479, 478, 477).
// Each must be cleared again, which shows the refresh loop keeps running after a cycle with
// nothing to copy.
TEST_F(DirectDrawWindow, RefreshKeepsCopyingAfterEveryChange) {
    HWND window = open(18, 32);
    ASSERT_NE(window, nullptr);
    ScreenContext* s = current_screen();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        w32::lock();
        s->dirty[round * 100] = s->dirty[479 - round] = 1;
        w32::unlock();
        EXPECT_TRUE(dirty_lines_drawn());
    }
    // A repaint request is served without disturbing the loop.
    InvalidateRect(window, nullptr, FALSE);
    w32::lock();
    s->dirty[5] = 1;
    w32::unlock();
    EXPECT_TRUE(dirty_lines_drawn());
}

// Full screen is had here only at the display's own mode; Xvfb's 1280 x 1024
// is screen mode 21.
bool desktop_is_mode_21() {
    return GetSystemMetrics(SM_CXSCREEN) == 1280 && GetSystemMetrics(SM_CYSCREEN) == 1024;
}

// Skipped unless the desktop is 1280 x 1024, because only that size gives a full-screen mode here;
// the popup window must then cover the whole display from 0, 0.
TEST_F(DirectDrawWindow, FullScreenAtTheDisplayModeAndBack) {
    if (!desktop_is_mode_21()) GTEST_SKIP() << "no screen mode of the display's size";
    HWND window = open(21, 32, kScreenFullScreen);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(w32::window_state.flags & kScreenFullScreen);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    EXPECT_TRUE(dirty_lines_drawn());

    // Alt+Enter: the same screen in a window, then full screen again.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        // Bit 29 of lParam marks Alt as held, so this is Alt+Enter; the window procedure answers
        // it with 0.
        EXPECT_EQ(SendMessageA(w32::window_state.window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
        // The window is read afresh after each switch and never compared with the earlier handle,
        // so a switch may replace it.
        HWND now = w32::window_state.window;
        ASSERT_TRUE(IsWindow(now));
        EXPECT_EQ((w32::window_state.flags & kScreenFullScreen) != 0, full);
        EXPECT_EQ((GetWindowLongA(now, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, !full);
        EXPECT_TRUE(dirty_lines_drawn());
    }
    set_screen_mode(0, 0, 0, 0, 0);
    // Closing the screen must leave the desktop at its own mode.
    EXPECT_TRUE(desktop_is_mode_21());
}

TEST_F(DirectDrawWindow, NoSwitchFlagKeepsTheWindow) {
    HWND window = open(13, 8, kScreenNoSwitch);
    ASSERT_NE(window, nullptr);
    // With kScreenNoSwitch, neither Alt+Enter nor a maximise request may replace the window.
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
    EXPECT_EQ(SendMessageA(window, WM_SIZE, SIZE_MAXIMIZED, 0), 0);
    EXPECT_EQ(w32::window_state.window, window);
}

TEST_F(DirectDrawWindow, CloseRequestPostsCloseKey) {
    HWND window = open(18, 32);
    ASSERT_NE(window, nullptr);
    // Drains any queued keys first, so the next key read can only come from the posted WM_CLOSE.
    while (pop_key() != 0) {
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_until([] { return key_available() != 0; }));
    EXPECT_EQ(pop_key(), kKeyClose);
    // The close request becomes kKeyClose for the program to handle; the window itself stays open.
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(DirectDrawWindow, WaitForRetraceReturns) {
    ASSERT_NE(open(18, 32), nullptr);
    const DisplayDriver* d = current_screen()->driver;
    ASSERT_NE(d->wait_vsync, nullptr);
    // Three waits in a row must each return; a wait that never ends hangs the test.
    for (int i = 0; i < 3; ++i) d->wait_vsync();
}

// Every listed mode has a size and belongs to the asked depth.
void expect_valid_modes(const uint32_t* modes, int count) {
    if (count == 0) {
        EXPECT_EQ(modes, nullptr);
        return;
    }
    ASSERT_NE(modes, nullptr);
    for (int i = 0; i < count; ++i) {
        EXPECT_GT(modes[i] >> 16, 0u) << i;
        EXPECT_GT(modes[i] & 0xFFFF, 0u) << i;
    }
}

// Lists are released with std::free, so fetch_modes must allocate them in a way free accepts.
// Depth 7 must yield no modes at all.
TEST_F(DirectDrawWindow, FetchModesWithAndWithoutAnOpenScreen) {
    const DisplayDriver& d = w32::directx_driver;
    ASSERT_NE(d.fetch_modes, nullptr);
    // Without a screen: a temporary DirectDraw object.
    for (int depth : {8, 15, 16, 24, 32, 7}) {
        SCOPED_TRACE(depth);
        int count = -1;
        uint32_t* modes = d.fetch_modes(depth, &count);
        EXPECT_GE(count, 0);
        expect_valid_modes(modes, count);
        if (depth == 7) {
            EXPECT_EQ(count, 0);
        }
        std::free(modes);
    }
    int closed_count = -1;
    uint32_t* closed = d.fetch_modes(32, &closed_count);
    ASSERT_NE(open(18, 32), nullptr);
    int open_count = -1;
    uint32_t* opened = d.fetch_modes(32, &open_count);
    // The open object lists what a temporary one lists.
    EXPECT_EQ(open_count, closed_count);
    if (open_count == closed_count && open_count > 0) {
        EXPECT_EQ(std::memcmp(opened, closed, sizeof(uint32_t) * open_count), 0);
    }
    std::free(opened);
    std::free(closed);
}

// The record must name this file's window functions. Its wait_vsync must be set but differ from
// w32::wait_vsync, and its flip and reserved slots must be empty.
TEST(DirectDrawDriver, RecordAndRefusals) {
    const DisplayDriver& d = w32::directx_driver;
    EXPECT_STREQ(d.name, "DirectX");
    EXPECT_EQ(d.exit, &w32::window_stop);
    EXPECT_EQ(d.lock, &w32::lock);
    EXPECT_EQ(d.unlock, &w32::unlock);
    EXPECT_EQ(d.set_palette, &w32::set_palette);
    EXPECT_EQ(d.get_mouse, &w32::get_mouse);
    EXPECT_EQ(d.set_mouse, &w32::set_mouse);
    EXPECT_EQ(d.set_window_title, &w32::set_window_title);
    EXPECT_NE(d.wait_vsync, nullptr);
    EXPECT_NE(d.wait_vsync, &w32::wait_vsync);
    EXPECT_EQ(d.flip, nullptr);
    for (void* r : d.reserved) EXPECT_EQ(r, nullptr);
    // The OpenGL flag is refused before anything is opened.
    EXPECT_NE(d.init("t", 640, 480, 32, 0, kScreenOpenGL), 0);
    EXPECT_EQ(w32::window_state.initialised, 0);
    d.exit();
}

// The list is null-terminated after exactly three drivers, in the order DirectX, GDI, OpenGL.
TEST(DriverList, DirectXThenGdiThenOpenGL) {
    const DisplayDriver* const* list = driver_list();
    ASSERT_NE(list[0], nullptr);
    ASSERT_NE(list[1], nullptr);
    ASSERT_NE(list[2], nullptr);
    EXPECT_STREQ(list[0]->name, "DirectX");
    EXPECT_STREQ(list[1]->name, "GDI");
    EXPECT_STREQ(list[2]->name, "OpenGL");
    EXPECT_EQ(list[3], nullptr);
}

// With the variable unset, mode 18 at 32 bits must be opened by DirectX, the first driver in the
// list.
TEST(DriverChoice, WithoutVqgfxDirectXOpensTheWindow) {
    vqtest::set_driver_variable(nullptr);
    set_screen_mode(18, 32, 1, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->driver->name, "DirectX");
    set_screen_mode(0, 0, 0, 0, 0);
}

}  // namespace
