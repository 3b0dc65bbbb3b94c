// The "OpenGL" driver: a window with an OpenGL rendering context current on
// the program's thread, for programs that draw with OpenGL themselves. It
// shows no frame buffer and has no thread: the window's messages are
// dispatched in flip, which also presents the frame.
#include <windows.h>
#include <cstdlib>
#include "graphics/display/win32/drivers.h"
#include "graphics/display/win32/window.h"
#include "graphics/screen_state.h"

namespace vq::win32 {

namespace {

// The build stops if either structure's size differs from the layout this code fills in field by
// field.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40 && sizeof(DEVMODEA) == 156);

using CreateContextFn = HGLRC(WINAPI*)(HDC);
using MakeCurrentFn = BOOL(WINAPI*)(HDC, HGLRC);
using DeleteContextFn = BOOL(WINAPI*)(HGLRC);

constexpr DWORD kWindowStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                               WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The opengl32 entry points are looked up at run time. init resets every field to zero first, and
// exit_driver treats a non-null library as the sign that the other fields may need releasing.
struct OpenGlState {
    HMODULE library;
    CreateContextFn create_context;
    MakeCurrentFn make_current;
    DeleteContextFn delete_context;
    HGLRC context;
    HDC dc;
    bool display_mode_changed;  // ChangeDisplaySettingsA took effect: restore it
};
OpenGlState gl;

template <typename T>
T entry_point(const char* name) {
    // GetProcAddress returns a generic function pointer, so the cast goes through void*. A missing
    // export gives null, which init checks.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(gl.library, name)));
}

void restore_display_mode() {
    // The flag makes this safe to call twice, from close_window and again from exit_driver. It
    // also keeps the desktop mode untouched when no change took effect.
    if (gl.display_mode_changed) {
        ChangeDisplaySettingsA(nullptr, 0);
        gl.display_mode_changed = false;
    }
}

// Sets the display mode and places the window for the current flags; also the
// second half of the full-screen switch (same window, same context).
int open_window() {
    WindowState& w = window_state;
    ShowWindow(w.window, SW_HIDE);
    DWORD style;
    HWND z_order;
    // These are the full-screen values: the origin and exactly the mode's size. The windowed
    // branch overwrites them.
    int x = 0, y = 0, cx = w.width, cy = w.height;
    if (w.flags & kScreenFullScreen) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmBitsPerPel = static_cast<DWORD>(w.depth);
        mode.dmPelsWidth = static_cast<DWORD>(w.width);
        mode.dmPelsHeight = static_cast<DWORD>(w.height);
        mode.dmDisplayFrequency = static_cast<DWORD>(w.refresh_rate);  // not in dmFields: not asked for
        // On failure the flag stays false, so nothing is restored later. switch_full_screen then
        // flips the bit back and reopens in the old mode.
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return -1;
        gl.display_mode_changed = true;
        style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        z_order = HWND_TOPMOST;
    } else {
        style = (w.flags & kScreenNoSwitch) ? kWindowStyle & ~WS_MAXIMIZEBOX : kWindowStyle;
        z_order = HWND_NOTOPMOST;
        RECT r{0, 0, w.width, w.height};
        // This grows the client rectangle by the frame, making left and top negative. For example,
        // on a 1920-wide screen with r.right at 648, x = (1920 - 648) >> 1 = 636, and cx is the
        // whole outer width.
        AdjustWindowRectEx(&r, style, FALSE, 0);
        x = (GetSystemMetrics(SM_CXSCREEN) - r.right) >> 1;
        y = (GetSystemMetrics(SM_CYSCREEN) - r.bottom) >> 1;
        cx = r.right - r.left;
        cy = r.bottom - r.top;
    }
    SetWindowLongA(w.window, GWL_STYLE, static_cast<LONG>(style));
    SetWindowPos(w.window, z_order, x, y, cx, cy, SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetForegroundWindow(w.window);
    w.active = 1;
    if (screen_context) {
        // The class has CS_OWNDC, so this is the window's own device context.
        HDC dc = gl.dc ? gl.dc : GetDC(w.window);
        // A VREFRESH of 0 or 1 is stored as 0, meaning the hardware default.
        report_refresh_rate(dc ? GetDeviceCaps(dc, VREFRESH) : 0);
        // Only a DC fetched here is released. During init this call runs before gl.dc exists;
        // gl.dc itself stays held until exit_driver.
        if (dc && dc != gl.dc) ReleaseDC(w.window, dc);
    }
    return 0;
}

// The full-screen switch's first half: back to the desktop's mode.
void close_window() {
    // Only a full-screen window changed the desktop mode. This runs before the switch flips the
    // bit, so the flags still describe the mode being left.
    if (window_state.flags & kScreenFullScreen) restore_display_mode();
}

// The program draws the window itself, so WM_PAINT goes straight to default processing.
void repaint() {}

int init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    reset_window_state();
    gl = OpenGlState{};
    if (!(flags & kScreenOpenGL)) return -1;
    // There is no refresh_thread hook. window_start returns before starting a thread for OpenGL
    // screens, and the window is created here on the caller's thread.
    window_state.hooks = WindowHooks{open_window, close_window, repaint, nullptr};
    // For example, a depth of 4 becomes 8, both for the window state and for the colour bits
    // requested below.
    if (depth < 8) depth = 8;
    if (window_start(title, width, height, depth, refresh_rate, flags) != 0) return -1;

    gl.library = LoadLibraryA("opengl32.dll");
    if (!gl.library) return -1;
    gl.create_context = entry_point<CreateContextFn>("wglCreateContext");
    gl.make_current = entry_point<MakeCurrentFn>("wglMakeCurrent");
    gl.delete_context = entry_point<DeleteContextFn>("wglDeleteContext");
    if (!gl.create_context || !gl.make_current || !gl.delete_context) return -1;

    WindowState& w = window_state;
    // The 320x200 size is only a start: open_window restyles, moves and resizes the window at
    // once.
    w.window = CreateWindowExA(0, w.class_name, w.title, WS_VISIBLE | kWindowStyle, 0, 0, 320, 200,
                               nullptr, nullptr, w.instance, nullptr);
    if (!w.window) return -1;
    if (open_window() != 0) return -1;

    gl.dc = GetDC(w.window);
    if (!gl.dc) return -1;
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = static_cast<BYTE>(w.depth);
    // ChoosePixelFormat returns the closest format the device has, so the depth, stencil and
    // accumulation bits actually granted may differ from those asked for.
    request.cDepthBits = 32;
    request.cStencilBits = (flags & kScreenStencil) ? 8 : 0;
    request.cAccumBits = (flags & kScreenAccum) ? 32 : 0;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(gl.dc, &request);
    if (format == 0 || !SetPixelFormat(gl.dc, format, &request)) return -1;

    gl.context = gl.create_context(gl.dc);
    if (!gl.context) return -1;
    // The context is made current on the calling thread, so that thread must draw and call flip.
    // On any earlier failure, init returns -1 and leaves the partial state for exit_driver.
    gl.make_current(gl.dc, gl.context);
    return 0;
}

// Releases exactly what init made, then stops the window layer.
void exit_driver() {
    WindowState& w = window_state;
    // Everything else is acquired after the library, so a failure before loading it leaves nothing
    // here to release.
    if (gl.library) {
        if (gl.context) {
            // The context is unbound before it is deleted, and the DC is released before the
            // window is destroyed.
            gl.make_current(nullptr, nullptr);
            gl.delete_context(gl.context);
        }
        if (gl.dc) ReleaseDC(w.window, gl.dc);
        restore_display_mode();
        if (w.window) DestroyWindow(w.window);
        w.window = nullptr;
        FreeLibrary(gl.library);
    }
    // The reset makes a second call a no-op apart from window_stop, which checks its own state.
    gl = OpenGlState{};
    window_stop();
}

// Presents the frame the program drew, after the window's pending messages.
void flip() {
    if (window_state.active) read_key_states();
    // With no refresh thread, key posts, activation changes and the full-screen switch all happen
    // inside this call.
    drain_messages();
    if (gl.dc) SwapBuffers(gl.dc);
}

// Each enumerated mode at the requested depth adds one entry, width << 16 | height, so 800x600
// gives 0x03200258. Modes differing only in other fields repeat an entry. The caller frees the
// array with free; it is null, with *count 0, when nothing matches.
uint32_t* fetch_modes(int depth, int* count) {
    uint32_t* entries = nullptr;
    int n = 0;
    for (DWORD number = 0;; ++number) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(nullptr, number, &mode)) break;
        if (static_cast<int>(mode.dmBitsPerPel) != depth) continue;
        auto* grown = static_cast<uint32_t*>(
            std::realloc(entries, (static_cast<size_t>(n) + 1) * sizeof *entries));
        // If growing fails, the entries gathered so far are returned.
        if (!grown) break;
        entries = grown;
        entries[n++] = (mode.dmPelsWidth & 0xFFFF) << 16 | (mode.dmPelsHeight & 0xFFFF);
    }
    if (count) *count = n;
    return entries;
}

}  // namespace

// The layer's shared window slots are used, except that lock, unlock and set_palette are replaced
// by no-ops.
constinit const DisplayDriver opengl_driver = display::with_window_slots(
    {
        .name = "OpenGL",
        .init = init,
        .exit = exit_driver,
        .fetch_modes = fetch_modes,
        .flip = flip,
    },
    display::without_frame_buffer(kWindowSlots));

}  // namespace vq::win32
