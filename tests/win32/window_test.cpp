// The window layer and the GDI driver under a real window: window set-up and
// teardown, the window procedure's messages, mouse, palette store, the
// full-screen switch and the refresh cycle.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "graphics/display/driver_list.h"
#include "graphics/display/key_states.h"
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

// Fixture for the GDI driver. SetUp selects it by name, and TearDown closes any screen with mode
// 0, clears the error code and unsets the driver variable, so each test starts with no window and
// no leftover error.
class GdiWindow : public ::testing::Test {
protected:
    void SetUp() override { vqtest::set_driver_variable("GDI"); }
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
        vqtest::set_driver_variable(nullptr);
    }
    // Opens a screen and returns its window (null when none opened).
    HWND open(int mode, int depth, int flags = 0) {
        set_screen_mode(mode, depth, 1, flags, 0);
        ScreenContext* s = current_screen();
        // Returns null when no screen opened or another driver was chosen, so a wrong driver
        // choice fails the caller's ASSERT_NE instead of testing the wrong window.
        if (!s || !s->driver || std::strcmp(s->driver->name, "GDI") != 0) return nullptr;
        // The window handle comes from the shared window_state, not from the screen context.
        return w32::window_state.window;
    }
    // Measures the client area only, so caption and border don't count towards the expected screen
    // size.
    static SIZE client_size(HWND window) {
        RECT r{};
        GetClientRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(GdiWindow, OpensWindowOfScreenSizeAndClosesItAgain) {
    struct Case {
        int mode, depth, width, height;
    } cases[] = {{18, 32, 640, 480}, {13, 8, 320, 200}, {2, 1, 640, 400}, {12, 4, 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        HWND window = open(c.mode, c.depth);
        ASSERT_NE(window, nullptr);
        const SIZE size = client_size(window);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, window_title());
        GetClassNameA(window, text, sizeof text);
        // The window class name is "vqgfxclass_" followed by the current title.
        EXPECT_EQ(std::string(text), std::string("vqgfxclass_") + window_title());
        const LONG style = GetWindowLongA(window, GWL_STYLE);
        // A fixed-size window: it has a caption but no maximise box and no resizing frame.
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_FALSE(style & WS_MAXIMIZEBOX);
        EXPECT_FALSE(style & WS_THICKFRAME);
        // Depths below 8 are kept as 8: mode 2 at depth 1 and mode 12 at depth 4 both expect 8; 32
        // and 8 stay as they are.
        EXPECT_EQ(w32::window_state.depth, c.depth < 8 ? 8 : c.depth);
        // The class name is copied out here because the check after closing still needs it.
        const std::string class_name = text;

        // Mode 0 closes the screen: the window must be destroyed and its class unregistered, as
        // the two checks below confirm.
        set_screen_mode(0, 0, 0, 0, 0);
        EXPECT_FALSE(IsWindow(window));
        WNDCLASSA wc;
        EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), class_name.c_str(), &wc));
    }
}

TEST_F(GdiWindow, RefusesFullScreenAndOpenGL) {
    const int refused[] = {kScreenFullScreen, kScreenOpenGL, kScreenFullScreen | kScreenNoSwitch};
    for (int flags : refused) {
        SCOPED_TRACE(flags);
        // Calling init directly with full screen, OpenGL, or full screen with no-switch makes GDI
        // refuse with -1.
        EXPECT_EQ(w32::gdi_driver.init("refused", 320, 200, 8, 0, flags), -1);
        // exit after a refused init must leave no window behind.
        w32::gdi_driver.exit();
        EXPECT_EQ(w32::window_state.window, nullptr);
    }
    // With GDI alone, a full-screen request still ends in a window: the
    // selection flips the bit.
    const DisplayDriver* const gdi_only[] = {&w32::gdi_driver, nullptr};
    // With only GDI in the list, the full-screen request is still served, but the bit is cleared;
    // the list is reset right after opening so later tests get the normal selection.
    set_driver_list(gdi_only);
    HWND window = open(18, 32, kScreenFullScreen);
    set_driver_list(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(w32::window_state.flags & kScreenFullScreen);
}

// Codes waiting in the key queue, oldest first.
std::vector<int> queued_keys() {
    std::vector<int> codes;
    // pop_key returns 0 on an empty queue, so a stored code of 0 would also end the drain.
    for (int code; (code = pop_key()) != 0;) codes.push_back(code);
    return codes;
}

TEST_F(GdiWindow, CloseRequestPostsCloseKeyAndLeavesWindowOpen) {
    HWND window = open(13, 8);
    ASSERT_NE(window, nullptr);
    // Drains keys left over from opening, so only this test's codes are compared.
    queued_keys();
    // WM_CLOSE and SC_CLOSE are both answered with 0 and leave the window open; each only queues
    // the code 0x6BFF once.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(queued_keys(), (std::vector<int>{0x6BFF, 0x6BFF}));
}

TEST_F(GdiWindow, CharactersAndKeysReachTheQueue) {
    HWND window = open(13, 8);
    ASSERT_NE(window, nullptr);
    queued_keys();
    struct Case {
        UINT message;
        WPARAM wparam;
        // Example: 3 | 45 << 16 is a repeat count of 3 and scan code 45, so 'x' is queued three
        // times.
        LPARAM lparam;  // repeat count, scan code, extended bit
        std::vector<int> codes;
    } cases[] = {
        {WM_CHAR, 'A', 1 | 30 << 16, {'A'}},
        {WM_CHAR, 'x', 3 | 45 << 16, {'x', 'x', 'x'}},
        {WM_CHAR, 13, 1 | 28 << 16, {13}},
        {WM_CHAR, 0x100, 1, {}},  // not an ANSI character
        {WM_CHAR, 'q', 0, {}},     // repeat count 0
        {WM_KEYDOWN, VK_F1, 1 | 59 << 16, {0x3BFF}},
        {WM_KEYDOWN, VK_UP, 2 | 72 << 16 | 1 << 24, {0x48FF, 0x48FF}},
        {WM_KEYDOWN, VK_DELETE, 1 | 83 << 16 | 1 << 24, {0x53FF}},
        {WM_KEYDOWN, 'A', 1 | 30 << 16, {}},  // a character: it comes as WM_CHAR
    };
    // Non-character keys become scan code in the high byte and 0xFF in the low byte: F1 has scan
    // code 59, which is 0x3B, giving 0x3BFF; VK_UP with repeat 2 gives 0x48FF twice.
    for (const Case& c : cases) {
        SendMessageA(window, c.message, c.wparam, c.lparam);
        EXPECT_EQ(queued_keys(), c.codes) << c.message << " " << c.wparam;
    }
    // The conversion to code page 437 is only checked where the ANSI code page is 1252, where 0xE4
    // becomes 0x84.
    if (GetACP() == 1252) {
        SendMessageA(window, WM_CHAR, 0xE4, 1);  // a-umlaut
        EXPECT_EQ(queued_keys(), std::vector<int>{0x84});
    }
    // A long repeat fills the queue with the key and nothing older.
    post_key(0x3BFF);
    // 40000 fits in the low word, so it is a repeat count of 40000 with scan code 0. The
    // expectation shows the queue keeps 15 codes and drops the oldest, so the F1 code posted
    // before is gone.
    SendMessageA(window, WM_CHAR, 'z', 40000);
    EXPECT_EQ(queued_keys(), std::vector<int>(15, 'z'));
}

TEST_F(GdiWindow, MouseButtonsAndWheel) {
    HWND window = open(18, 32);
    ASSERT_NE(window, nullptr);
    struct Step {
        UINT message;
        WPARAM wparam;
        // Expected button mask and wheel count after each step. The steps show left is 1, right is
        // 2 and middle is 4, e.g. left, middle and right down give 7.
        int buttons, wheel;
    } steps[] = {
        {WM_LBUTTONDOWN, 0, 1, 0},           {WM_MBUTTONDOWN, 0, 5, 0},
        {WM_RBUTTONDOWN, 0, 7, 0},           {WM_LBUTTONUP, 0, 6, 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 6, 1}, {WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 6, 2},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 6, 1},
        {WM_MBUTTONUP, 0, 2, 1},             {WM_RBUTTONUP, 0, 0, 1},
    };
    // Each wheel message moves the count by one in the direction of its sign, whatever its size:
    // 120 gives 1, then 240 gives 2, not 3, and -120 goes back to 1.
    for (const Step& step : steps) {
        SendMessageA(window, step.message, step.wparam, 0);
        EXPECT_EQ(w32::window_state.mouse.buttons, step.buttons) << step.message;
        EXPECT_EQ(w32::window_state.mouse.wheel, step.wheel) << step.message;
    }
}

TEST_F(GdiWindow, MouseInsideAndOutsideTheWindow) {
    HWND window = open(13, 8);
    ASSERT_NE(window, nullptr);
    // Holding the right button makes every inside reading report buttons 2.
    SendMessageA(window, WM_RBUTTONDOWN, 0, 0);
    struct Case {
        int x, y, want_x, want_y;
    } cases[] = {{100, 50, 100, 50}, {0, 0, 0, 0}, {5000, 7, 319, 7}, {3, -9, 3, 0}, {8, 900, 8, 199}};
    for (const Case& c : cases) {
        w32::set_mouse(c.x, c.y, -1);
        int x = -1, y = -1, wheel = -1, buttons = -1;
        // The pointer moves asynchronously under Wine, and a late event from
        // the display can still report an earlier position for a moment: the
        // answer checked is the one in which the pointer had arrived.
        const bool inside = wait_until(
            [&] { return w32::get_mouse(&x, &y, &wheel, &buttons) == 0 && x == c.want_x && y == c.want_y; });
        ASSERT_TRUE(inside) << c.x << "," << c.y;
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
        EXPECT_EQ(wheel, 0);
        EXPECT_EQ(buttons, 2);
    }
    // Outside the client area: -1, nothing written, buttons forgotten.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Puts the system cursor 20 pixels up and left of the client origin, outside the client area.
    SetCursorPos(origin.x - 20, origin.y - 20);
    // The wait polls with its own variable: polls made before the pointer
    // arrives still see it inside and write their coordinates.
    EXPECT_TRUE(wait_until([] {
        int scratch;
        return w32::get_mouse(&scratch, nullptr, nullptr, nullptr) == -1;
    }));
    int x = 1234;
    // Outside, get_mouse returns -1 and leaves x untouched; it also clears the remembered buttons.
    EXPECT_EQ(w32::get_mouse(&x, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(w32::window_state.mouse.buttons, 0);
}

TEST_F(GdiWindow, DeactivationClearsKeysButtonsAndRedrawsEverything) {
    HWND window = open(2, 1);
    ASSERT_NE(window, nullptr);
    ScreenContext* s = current_screen();
    SendMessageA(window, WM_LBUTTONDOWN, 0, 0);
    // The lock is held while flags are set, the procedure runs and the flags are counted. This
    // keeps the refresh thread from clearing dirty lines in between. Mode 2 has 400 lines and the
    // key state table 128 entries.
    w32::lock();
    std::memset(s->key_states, 1, 128);
    std::memset(s->dirty, 0, 400);
    w32::window_procedure(window, WM_ACTIVATEAPP, FALSE, 0);
    int dirty = 0;
    for (int i = 0; i < 400; ++i) dirty += s->dirty[i];
    int held = 0;
    for (int i = 0; i < 128; ++i) held += s->key_states[i];
    w32::unlock();
    EXPECT_EQ(dirty, 400);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(w32::window_state.mouse.buttons, 0);
    EXPECT_EQ(w32::window_state.active, 0);
    int x;
    // While inactive, get_mouse reports -1 as if the pointer were outside.
    EXPECT_EQ(w32::get_mouse(&x, &x, &x, &x), -1);
    // Alt+Enter while inactive is left to default processing: no switch.
    SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    EXPECT_EQ(w32::window_state.window, window);
    SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(w32::window_state.active, 1);
}

TEST_F(GdiWindow, FullScreenSwitchFallsBackToAWindow) {
    HWND window = open(13, 8);
    ASSERT_NE(window, nullptr);
    ScreenContext* s = current_screen();
    // Entry i gets red i, green 255 - i and blue 7, so the expected values after the switch can be
    // worked out per index.
    for (int i = 0; i < 256; ++i) s->device_palette[i] = static_cast<uint32_t>(i | (255 - i) << 8 | 7 << 16);
    w32::window_state.palette.changed = 0;
    // GDI can't go full screen, so Alt+Enter destroys the window and builds a new windowed one at
    // the same 320x200 size.
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
    HWND reopened = w32::window_state.window;
    EXPECT_FALSE(IsWindow(window));
    ASSERT_TRUE(IsWindow(reopened));
    EXPECT_FALSE(w32::window_state.flags & kScreenFullScreen);
    const SIZE size = client_size(reopened);
    EXPECT_EQ(size.cx, 320);
    EXPECT_EQ(size.cy, 200);
    EXPECT_EQ(w32::window_state.active, 1);
    // The palette was sent again, in the store's encoding.
    EXPECT_EQ(w32::window_state.palette.entries[9] & 0xFFFFFF, 9u | 246u << 8 | 7u << 16);
    EXPECT_EQ(w32::window_state.palette.entries[200] & 0xFFFFFF, 200u | 55u << 8 | 7u << 16);
    // The new window is served by the same refresh loop.
    w32::lock();
    // All 200 lines of the 320x200 screen are marked. The wait succeeds only once the refresh loop
    // has cleared the first and last line for the new window.
    std::memset(s->dirty, 1, 200);
    w32::unlock();
    EXPECT_TRUE(wait_until([&] {
        w32::lock();
        const bool clean = s->dirty[0] == 0 && s->dirty[199] == 0;
        w32::unlock();
        return clean;
    }));
}

TEST_F(GdiWindow, NoSwitchFlagKeepsTheWindow) {
    HWND window = open(13, 8, kScreenNoSwitch);
    ASSERT_NE(window, nullptr);
    // With the no-switch flag, neither Alt+Enter nor a maximise request rebuilds the window; the
    // handle stays the same.
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
    EXPECT_EQ(w32::window_state.window, window);
    EXPECT_EQ(SendMessageA(window, WM_SIZE, SIZE_MAXIMIZED, 0), 0);
    EXPECT_EQ(w32::window_state.window, window);
}

TEST_F(GdiWindow, TitleAndPaletteStore) {
    HWND window = open(13, 8);
    ASSERT_NE(window, nullptr);
    w32::set_window_title("a new title");
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, "a new title");

    w32::lock();  // keep the refresh thread from taking the flag meanwhile
    w32::window_state.palette.changed = 0;
    // Each component keeps its low 8 bits: 0x345 becomes 0x45 and -1 becomes 0xFF. PC_NOCOLLAPSE
    // goes in the top byte.
    w32::set_palette(17, 0x12, 0x345, -1);
    const uint32_t stored = w32::window_state.palette.entries[17];
    const int changed = w32::window_state.palette.changed;
    w32::window_state.palette.changed = 0;
    // Indices outside 0..255 are ignored and leave the changed flag at 0.
    w32::set_palette(-1, 1, 2, 3);
    w32::set_palette(256, 1, 2, 3);
    const int changed_by_bad_index = w32::window_state.palette.changed;
    w32::unlock();
    EXPECT_EQ(stored, 0x12u | 0x45u << 8 | 0xFFu << 16 | static_cast<uint32_t>(PC_NOCOLLAPSE) << 24);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(changed_by_bad_index, 0);
}

TEST_F(GdiWindow, RefreshCopiesDirtyLinesAndClearsTheirFlags) {
    HWND window = open(18, 32);
    ASSERT_NE(window, nullptr);
    ScreenContext* s = current_screen();
    w32::lock();
    // pitch is in bytes, so the row starts 300 pitches into the visible buffer and is then read as
    // 32-bit pixels.
    uint32_t* row = reinterpret_cast<uint32_t*>(s->visible_pixels + 300 * s->pitch);
    // 0x00FF8040 is stored as 0x00RRGGBB, which GetPixel later reads back as RGB(0xFF, 0x80,
    // 0x40).
    for (int x = 0; x < 640; ++x) row[x] = 0x00FF8040;
    s->dirty[10] = s->dirty[300] = 1;
    w32::unlock();
    ASSERT_TRUE(wait_until([&] {
        w32::lock();
        const bool clean = !s->dirty[10] && !s->dirty[300];
        w32::unlock();
        return clean;
    }));
    HDC dc = GetDC(window);
    const COLORREF shown = GetPixel(dc, 123, 300);
    ReleaseDC(window, dc);
    EXPECT_EQ(shown, RGB(0xFF, 0x80, 0x40));
}

TEST(WindowLayer, AnsiCharactersBecomeCodePage437) {
    if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
    struct Case {
        int ansi, oem;
    } cases[] = {{'A', 'A'}, {13, 13}, {27, 27}, {0xE9, 0x82}, {0xFC, 0x81},
                 {0xA3, 0x9C}, {0xC4, 0x8E}, {0xDF, 0xE1}, {0xB0, 0xF8}};
    for (const Case& c : cases)
        EXPECT_EQ(w32::ansi_to_oem437(static_cast<unsigned char>(c.ansi)), c.oem) << c.ansi;
}

TEST(WindowLayer, RefreshRateReport) {
    // Rates of 1 and below, including negative ones, are reported as 0; 60 and 75 pass through
    // unchanged.
    const int cases[][2] = {{0, 0}, {1, 0}, {-3, 0}, {60, 60}, {75, 75}};
    for (const auto& c : cases) EXPECT_EQ(w32::reported_refresh_rate(c[0]), c[1]) << c[0];
}

TEST(WindowLayer, ScanKeyTableRows) {
    bool seen[128] = {};
    for (const display::ScanKeyRow& row : display::scan_key_table) {
        ASSERT_LT(row.scan_code, 128);
        // Each scan code appears once, is below 128 and has a non-zero virtual key. The checks
        // below require 0, 74 and 76 to be absent and 127 to be present.
        EXPECT_FALSE(seen[row.scan_code]) << int(row.scan_code);
        seen[row.scan_code] = true;
        EXPECT_NE(row.virtual_key, 0);
    }
    EXPECT_FALSE(seen[0]);
    EXPECT_FALSE(seen[74]);
    EXPECT_FALSE(seen[76]);
    EXPECT_TRUE(seen[127]);
}

}  // namespace

namespace {

// Inherits GdiWindow's teardown and client_size and only selects DirectX by name; open_directx
// also returns null when another driver was chosen.
class DirectXWindow : public GdiWindow {
protected:
    void SetUp() override { vqtest::set_driver_variable("DirectX"); }
    HWND open_directx(int mode, int depth, int flags = 0) {
        set_screen_mode(mode, depth, 1, flags, 0);
        ScreenContext* s = current_screen();
        if (!s || !s->driver || std::strcmp(s->driver->name, "DirectX") != 0) return nullptr;
        return w32::window_state.window;
    }
};

TEST_F(DirectXWindow, WindowedScreenAndItsMaximiseBox) {
    struct Case {
        int flags;
        bool maximise_box;
    } cases[] = {{0, true}, {kScreenNoSwitch, false}};
    for (const Case& c : cases) {
        HWND window = open_directx(18, 32, c.flags);
        ASSERT_NE(window, nullptr) << c.flags;
        const SIZE size = client_size(window);
        EXPECT_EQ(size.cx, 640);
        EXPECT_EQ(size.cy, 480);
        EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZEBOX) != 0, c.maximise_box) << c.flags;
        ASSERT_NE(w32::window_state.blitter, nullptr);
        set_screen_mode(0, 0, 0, 0, 0);
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST_F(DirectXWindow, FullScreenSwitchKeepsTheScreenWorking) {
    HWND window = open_directx(18, 32);
    ASSERT_NE(window, nullptr);
    ScreenContext* s = current_screen();
    // Twice: into full screen (or back to a window when the display refuses
    // the mode) and out again.
    for (int i = 0; i < 2; ++i) {
        // result starts at 1, so reading 0 proves the window procedure answered. The 30-second
        // timeout turns a hung mode change into a failure instead of a blocked test.
        DWORD_PTR result = 1;
        ASSERT_TRUE(SendMessageTimeoutA(w32::window_state.window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29,
                                        SMTO_NORMAL, 30000, &result));
        EXPECT_EQ(result, 0u);
        ASSERT_TRUE(IsWindow(w32::window_state.window));
        EXPECT_NE(w32::window_state.blitter, nullptr);
    }
    // The size is only checked when the second switch left a window. If the display refused the
    // mode on the first switch, it may have ended full screen.
    if (!(w32::window_state.flags & kScreenFullScreen)) {
        const SIZE size = client_size(w32::window_state.window);
        EXPECT_EQ(size.cx, 640);
        EXPECT_EQ(size.cy, 480);
    }
    w32::lock();
    // 480 lines for the 640x480 screen; the wait shows refresh still clears them after both
    // switches.
    std::memset(s->dirty, 1, 480);
    w32::unlock();
    EXPECT_TRUE(wait_until([&] {
        w32::lock();
        const bool clean = s->dirty[0] == 0 && s->dirty[479] == 0;
        w32::unlock();
        return clean;
    }));
}

TEST_F(DirectXWindow, RefusesOpenGLAndListsModes) {
    EXPECT_EQ(w32::directx_driver.init("refused", 320, 200, 8, 0, kScreenOpenGL), -1);
    w32::directx_driver.exit();
    // Without an open screen the driver asks a temporary DirectDraw object.
    int count = -1;
    // With count 32, the array holds width in the high 16 bits and height in the low 16. It is
    // freed with std::free, and one entry must match the desktop size.
    uint32_t* modes = w32::directx_driver.fetch_modes(32, &count);
    ASSERT_GT(count, 0);
    bool desktop = false;
    for (int i = 0; i < count; ++i) {
        EXPECT_GT(modes[i] >> 16, 0u);
        EXPECT_GT(modes[i] & 0xFFFF, 0u);
        desktop |= static_cast<int>(modes[i] >> 16) == GetSystemMetrics(SM_CXSCREEN) &&
                   static_cast<int>(modes[i] & 0xFFFF) == GetSystemMetrics(SM_CYSCREEN);
    }
    EXPECT_TRUE(desktop);
    std::free(modes);
    // A count of 3 yields no modes: null and count 0.
    uint32_t* none = w32::directx_driver.fetch_modes(3, &count);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(count, 0);
}

// How often each driver hands the picture to the display. GDI sends only
// changed lines, and everything again when the window asks to be painted, so
// a still picture costs nothing. DirectX copies the changed lines to its back
// surface and shows that surface in the window every refresh cycle, so that
// nothing drawn over the window stays.
TEST(FrameBufferWindow, ShowsThePictureWhenItChangesOrEveryCycle) {
    struct Case {
        const char* driver;
        bool every_cycle;
    };
    for (const Case c : {Case{"GDI", false}, Case{"DirectX", true}}) {
        SCOPED_TRACE(c.driver);
        vqtest::set_driver_variable(c.driver);
        set_screen_mode(18, 32, 1, 0, 0);
        ScreenContext* s = current_screen();
        ASSERT_TRUE(s && s->driver && std::strcmp(s->driver->name, c.driver) == 0);
        w32::WindowState& w = w32::window_state;
        // Counts cycles from the counter value at the call. The unsigned difference stays correct
        // even if the counter wraps.
        auto cycles_after = [&](unsigned count) {
            const unsigned start = w.refresh_cycles.load();
            return wait_until([&] { return w.refresh_cycles.load() - start >= count; });
        };
        ASSERT_TRUE(wait_until([&] { return w.frames_shown.load() > 0; }));
        if (c.every_cycle) {
            // 20 cycles without a change show the picture again and again.
            const unsigned shown = w.frames_shown.load();
            ASSERT_TRUE(cycles_after(20));
            // Asks for only 10 shown frames in 20 cycles, which leaves room for cycles that show
            // nothing.
            EXPECT_GE(w.frames_shown.load() - shown, 10u) << "the window is not shown every cycle";
        } else {
            // The first picture, and whatever repaints the new window asks
            // for while it settles; then 20 cycles in a row show nothing.
            bool settled = false;
            unsigned shown = 0;
            // Up to 10 rounds of 20 cycles. A round counts as settled when no frame was shown
            // during it, so early repaints of the new window don't fail the test.
            for (int tries = 0; tries < 10 && !settled; ++tries) {
                shown = w.frames_shown.load();
                ASSERT_TRUE(cycles_after(20));
                settled = w.frames_shown.load() == shown;
            }
            EXPECT_TRUE(settled) << "an unchanged picture is sent again and again";

            // A changed line is sent.
            w32::lock();
            s->dirty[200] = 1;
            w32::unlock();
            EXPECT_TRUE(wait_until([&] { return w.frames_shown.load() > shown; }));

            // So is a window that asks to be painted.
            ASSERT_TRUE(cycles_after(2));
            const unsigned before_paint = w.frames_shown.load();
            // Invalidating without erasing makes Windows send a paint request. With no line
            // changed, only that request can raise the count.
            InvalidateRect(w.window, nullptr, FALSE);
            EXPECT_TRUE(wait_until([&] { return w.frames_shown.load() > before_paint; }));
        }
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
    }
    vqtest::set_driver_variable(nullptr);
}

}  // namespace

namespace {

class OpenGLWindow : public GdiWindow {
protected:
    // Inherits GdiWindow's teardown; opening is done in the test itself because the OpenGL flag
    // must be passed.
    void SetUp() override { vqtest::set_driver_variable("OpenGL"); }
};

using ClearColorProc = void(WINAPI*)(float, float, float, float);
using ClearProc = void(WINAPI*)(unsigned);
using ReadPixelsProc = void(WINAPI*)(int, int, int, int, unsigned, unsigned, void*);

TEST_F(OpenGLWindow, ContextOnTheProgramThreadAndMessagesInFlip) {
    // Only the OpenGL driver takes the OpenGL flag, and it takes nothing else.
    EXPECT_EQ(w32::opengl_driver.init("refused", 320, 200, 32, 0, 0), -1);
    w32::opengl_driver.exit();
    set_screen_mode(18, 32, 1, kScreenOpenGL, 0);
    ScreenContext* s = current_screen();
    // A null screen means the OpenGL screen could not be opened, so the test is skipped rather
    // than failed.
    if (!s) GTEST_SKIP() << "no OpenGL pixel format or context here";
    ASSERT_STREQ(s->driver->name, "OpenGL");
    HWND window = w32::window_state.window;
    const SIZE size = client_size(window);
    EXPECT_EQ(size.cx, 640);
    EXPECT_EQ(size.cy, 480);
    EXPECT_EQ(s->driver->lock, w32::opengl_driver.lock);

    // GetModuleHandleA doesn't load the library, so a null here means the driver did not load
    // opengl32.dll.
    HMODULE gl = GetModuleHandleA("opengl32.dll");
    ASSERT_NE(gl, nullptr);
    auto clear_color = reinterpret_cast<ClearColorProc>(reinterpret_cast<void*>(GetProcAddress(gl, "glClearColor")));
    auto clear = reinterpret_cast<ClearProc>(reinterpret_cast<void*>(GetProcAddress(gl, "glClear")));
    auto read_pixels = reinterpret_cast<ReadPixelsProc>(reinterpret_cast<void*>(GetProcAddress(gl, "glReadPixels")));
    ASSERT_TRUE(clear_color && clear && read_pixels);
    // Clearing to magenta and reading back 255, 0, 255 on this thread shows the context is current
    // on the program thread.
    clear_color(1.0f, 0.0f, 1.0f, 1.0f);
    clear(0x4000);  // colour buffer
    uint8_t rgba[4] = {};
    read_pixels(10, 10, 1, 1, 0x1908, 0x1401, rgba);  // RGBA, unsigned bytes
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 255);

    // A close request waits in the window's queue until flip dispatches it.
    queued_keys();
    // Posted, not sent, so the message only waits in the queue; nothing is queued as a key until
    // flip dispatches it.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(queued_keys(), std::vector<int>{});
    s->driver->flip();
    EXPECT_EQ(queued_keys(), std::vector<int>{0x6BFF});
    EXPECT_TRUE(IsWindow(window));

    int count = -1;
    // The OpenGL driver also lists modes once a screen is open; the array is freed with std::free.
    uint32_t* modes = s->driver->fetch_modes(32, &count);
    EXPECT_GT(count, 0);
    std::free(modes);
    // Closing the screen destroys the window, as the check below confirms.
    set_screen_mode(0, 0, 0, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
