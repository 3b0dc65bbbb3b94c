// The "OpenGL" driver under a real window: only the OpenGL flag selects it,
// the context is current on the program's thread and renders into the
// window's pixel format, flip dispatches the window's messages, and exit
// gives back everything.
#include <windows.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "graphics/display/win32/drivers.h"
#include "graphics/display/win32/window.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;
namespace w32 = vq::win32;

// The few GL and WGL calls the tests make. The tests hold a reference of
// their own to the library, so it stays loaded while the driver's comes and
// goes.
struct Gl {
    void(WINAPI* clear_color)(GLclampf, GLclampf, GLclampf, GLclampf);
    void(WINAPI* clear)(GLbitfield);
    void(WINAPI* finish)();
    void(WINAPI* read_pixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
    HGLRC(WINAPI* current_context)();
    HDC(WINAPI* current_dc)();
    bool load() {
        static HMODULE library = LoadLibraryA("opengl32.dll");
        if (!library) return false;
        auto get = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
        clear_color = reinterpret_cast<decltype(clear_color)>(get("glClearColor"));
        clear = reinterpret_cast<decltype(clear)>(get("glClear"));
        finish = reinterpret_cast<decltype(finish)>(get("glFinish"));
        read_pixels = reinterpret_cast<decltype(read_pixels)>(get("glReadPixels"));
        current_context = reinterpret_cast<decltype(current_context)>(get("wglGetCurrentContext"));
        current_dc = reinterpret_cast<decltype(current_dc)>(get("wglGetCurrentDC"));
        return clear_color && clear && finish && read_pixels && current_context && current_dc;
    }
};
Gl gl;

class OpenGlScreen : public ::testing::Test {
protected:
    void SetUp() override {
        vqtest::set_driver_variable(nullptr);
        ASSERT_TRUE(gl.load());
    }
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
    }
    // Opens an OpenGL screen and returns its window; null when another
    // driver (or none) took it.
    static HWND open(int mode, int flags) {
        set_screen_mode(mode, 32, 1, flags, 0);
        ScreenContext* s = current_screen();
        if (!s || !s->driver || std::strcmp(s->driver->name, "OpenGL") != 0) return nullptr;
        return w32::window_state.window;
    }
};

TEST(OpenGlDriver, RecordAndRefusals) {
    const DisplayDriver& d = w32::opengl_driver;
    EXPECT_STREQ(d.name, "OpenGL");
    EXPECT_EQ(d.wait_vsync, &w32::wait_vsync);
    EXPECT_EQ(d.get_mouse, &w32::get_mouse);
    EXPECT_EQ(d.set_mouse, &w32::set_mouse);
    EXPECT_EQ(d.set_window_title, &w32::set_window_title);
    EXPECT_NE(d.flip, nullptr);
    EXPECT_NE(d.fetch_modes, nullptr);
    EXPECT_NE(d.lock, &w32::lock);
    EXPECT_NE(d.set_palette, &w32::set_palette);
    for (void* r : d.reserved) EXPECT_EQ(r, nullptr);
    // Only the OpenGL flag is accepted; the window drivers refuse it.
    for (int flags : {0, kScreenFullScreen, kScreenNoSwitch | kScreenStencil}) {
        EXPECT_NE(d.init("refused", 640, 480, 32, 0, flags), 0) << flags;
        d.exit();
        EXPECT_EQ(w32::window_state.window, nullptr);
    }
    for (const DisplayDriver* other : {&w32::directx_driver, &w32::gdi_driver}) {
        EXPECT_NE(other->init("refused", 640, 480, 32, 0, kScreenOpenGL), 0) << other->name;
        other->exit();
    }
    // Its lock and palette do nothing and never fail.
    d.lock();
    d.unlock();
    d.set_palette(3, 1, 2, 3);
}

TEST_F(OpenGlScreen, ContextIsCurrentAndRendersIntoTheWindow) {
    HWND window = open(18, kScreenOpenGL);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(gl.current_context(), nullptr);
    HDC dc = gl.current_dc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), window);
    EXPECT_TRUE(GetClassLongA(window, GCL_STYLE) & CS_OWNDC);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(IsWindowVisible(window));

    PIXELFORMATDESCRIPTOR pfd{};
    ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof pfd, &pfd), 0);
    EXPECT_TRUE(pfd.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);

    gl.clear_color(1.0f, 0.5f, 0.0f, 1.0f);
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.finish();
    unsigned char pixel[4] = {};
    gl.read_pixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    current_screen()->driver->flip();

    set_screen_mode(0, 0, 0, 0, 0);
    EXPECT_EQ(gl.current_context(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(OpenGlScreen, StencilFlagReachesThePixelFormat) {
    struct Case {
        int flags;
        bool stencil;
    } cases[] = {{0, false}, {kScreenStencil, true}, {kScreenStencil | kScreenAccum, true}, {kScreenAccum, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_NE(open(18, kScreenOpenGL | c.flags), nullptr);
        HDC dc = gl.current_dc();
        PIXELFORMATDESCRIPTOR pfd{};
        ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof pfd, &pfd), 0);
        // The system picks the closest format it has: an asked-for stencil
        // buffer is there whenever some format of the system has one. (The
        // accumulation request is not checked: Wine's chooser passes over it
        // even where formats with one exist.)
        bool any_stencil = false;
        const int formats = DescribePixelFormat(dc, 1, sizeof pfd, nullptr);
        for (int i = 1; i <= formats; ++i) {
            PIXELFORMATDESCRIPTOR other{};
            if (!DescribePixelFormat(dc, i, sizeof other, &other)) continue;
            if (!(other.dwFlags & PFD_SUPPORT_OPENGL) || !(other.dwFlags & PFD_DRAW_TO_WINDOW)) continue;
            any_stencil = any_stencil || other.cStencilBits >= 8;
        }
        if (c.stencil && any_stencil) {
            EXPECT_GE(pfd.cStencilBits, 8);
        }
        EXPECT_GT(pfd.cDepthBits, 0);
        set_screen_mode(0, 0, 0, 0, 0);
    }
}

TEST_F(OpenGlScreen, MessagesAreDispatchedOnlyInFlip) {
    HWND window = open(18, kScreenOpenGL | kScreenNoSwitch);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZEBOX);
    while (pop_key() != 0) {
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_CHAR, 'q', 1);
    EXPECT_EQ(pop_key(), 0);
    current_screen()->driver->flip();
    EXPECT_EQ(pop_key(), kKeyClose);
    EXPECT_EQ(pop_key(), 'q');
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(OpenGlScreen, FullScreenSwitchKeepsWindowAndContext) {
    HWND window = open(18, kScreenOpenGL);
    ASSERT_NE(window, nullptr);
    HGLRC context = gl.current_context();
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Alt+Enter: full screen when the display takes the mode, else back to
    // the window; the same window and context either way.
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
    EXPECT_EQ(w32::window_state.window, window);
    EXPECT_EQ(gl.current_context(), context);
    EXPECT_TRUE(IsWindowVisible(window));
    if (w32::window_state.flags & kScreenFullScreen) {
        EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP);
        EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
    }
    EXPECT_FALSE(w32::window_state.flags & kScreenFullScreen);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    set_screen_mode(0, 0, 0, 0, 0);
    // The desktop keeps (or gets back) its own mode.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
}

TEST_F(OpenGlScreen, FullScreenRequestEndsWithTheDesktopRestored) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = open(18, kScreenOpenGL | kScreenFullScreen);
    // A display that rejects 640 x 480 makes the selection retry in a window.
    ASSERT_NE(window, nullptr);
    EXPECT_NE(gl.current_context(), nullptr);
    set_screen_mode(0, 0, 0, 0, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
}

TEST_F(OpenGlScreen, FullScreenAtTheDisplayModeAndBack) {
    // Xvfb's only mode, 1280 x 1024, is screen mode 21.
    if (GetSystemMetrics(SM_CXSCREEN) != 1280 || GetSystemMetrics(SM_CYSCREEN) != 1024)
        GTEST_SKIP() << "no screen mode of the display's size";
    HWND window = open(21, kScreenOpenGL | kScreenFullScreen);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(w32::window_state.flags & kScreenFullScreen);
    HGLRC context = gl.current_context();
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 1280);
    EXPECT_EQ(r.bottom - r.top, 1024);
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29), 0);
        EXPECT_EQ(w32::window_state.window, window);
        EXPECT_EQ(gl.current_context(), context);
        EXPECT_EQ((w32::window_state.flags & kScreenFullScreen) != 0, full);
        EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, !full);
        EXPECT_EQ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, full);
    }
    current_screen()->driver->flip();
    set_screen_mode(0, 0, 0, 0, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
}

TEST(OpenGlDriver, FetchModesListsTheDesktopMode) {
    DEVMODEA current{};
    current.dmSize = sizeof current;
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
    int count = -1;
    uint32_t* modes = w32::opengl_driver.fetch_modes(static_cast<int>(current.dmBitsPerPel), &count);
    ASSERT_GT(count, 0);
    ASSERT_NE(modes, nullptr);
    const uint32_t desktop = current.dmPelsWidth << 16 | current.dmPelsHeight;
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || modes[i] == desktop;
    EXPECT_TRUE(found);
    std::free(modes);

    modes = w32::opengl_driver.fetch_modes(7, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(modes, nullptr);
}

}  // namespace
