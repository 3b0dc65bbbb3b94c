// The "OpenGL" driver, for programs that draw with OpenGL themselves: a
// window with a rendering context current on the program's thread, display
// mode changes for full screen, and `flip` to present a frame. It shows no
// frame buffer and runs no thread; the window's messages are dispatched in
// `flip`. opengl32.dll is loaded at run time.
#include <windows.h>
#include <cstdlib>
#include "graphics/core.h"
#include "graphics/win32/drivers.h"
#include "graphics/win32/window.h"

namespace vq::win32 {

namespace {

using CreateContextProc = HGLRC(WINAPI*)(HDC);
using MakeCurrentProc = BOOL(WINAPI*)(HDC, HGLRC);
using DeleteContextProc = BOOL(WINAPI*)(HGLRC);

// init loads these after the window is set up; exit unbinds and frees them.
HMODULE library = nullptr;
CreateContextProc create_context = nullptr;
MakeCurrentProc make_current = nullptr;
DeleteContextProc delete_context = nullptr;
HGLRC context = nullptr;
HDC device_context = nullptr;

bool full_screen() { return (window_state.flags & kScreenFullScreen) != 0; }

template <typename Proc>
Proc entry_point(const char* name) {
    // Reads the global library handle, so it may be called only after LoadLibrary succeeded.
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Sets the window up for the current flags: a display mode and a popup
// covering it in full screen, a centred captioned window otherwise. Also run
// by the full-screen switch, which keeps the window and the context.
int open_window() {
    WindowState& w = window_state;
    // The window stays hidden while it is restyled and resized; SWP_SHOWWINDOW in SetWindowPos
    // shows it again.
    ShowWindow(w.window, SW_HIDE);
    DWORD style;
    HWND z_order;
    int x, y, width, height;
    if (full_screen()) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmBitsPerPel = static_cast<DWORD>(w.depth);
        mode.dmPelsWidth = static_cast<DWORD>(w.width);
        mode.dmPelsHeight = static_cast<DWORD>(w.height);
        mode.dmDisplayFrequency = static_cast<DWORD>(w.refresh_rate);  // not in dmFields: not asked for
        // A failed mode change returns -1 with the window still hidden.
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return -1;
        style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        z_order = HWND_TOPMOST;
        x = y = 0;
        width = w.width;
        height = w.height;
    } else {
        style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                ((w.flags & kScreenNoSwitch) ? 0 : WS_MAXIMIZEBOX);
        z_order = HWND_NOTOPMOST;
        RECT r{0, 0, w.width, w.height};
        AdjustWindowRectEx(&r, style, FALSE, 0);
        x = (GetSystemMetrics(SM_CXSCREEN) - r.right) >> 1;
        y = (GetSystemMetrics(SM_CYSCREEN) - r.bottom) >> 1;
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    // The new style takes effect through the following SetWindowPos.
    SetWindowLongA(w.window, GWL_STYLE, static_cast<LONG>(style));
    SetWindowPos(w.window, z_order, x, y, width, height, SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetForegroundWindow(w.window);
    w.active = 1;
    // The first call, from init, comes before GetDC, so it reports 0. Later calls, such as the
    // full-screen switch, read VREFRESH.
    if (ScreenContext* s = screen_context)
        s->refresh_rate = device_context ? reported_refresh_rate(GetDeviceCaps(device_context, VREFRESH)) : 0;
    return 0;
}

void close_window() {
    // Only the display mode is restored; the window and the context are kept.
    if (full_screen()) ChangeDisplaySettingsA(nullptr, 0);
}

// Nothing to repaint: frames are presented by flip.
void repaint() {}

// There is no frame buffer, so lock, unlock and palette changes do nothing.
void no_lock() {}
void no_palette(int, int, int, int) {}

void flip() {
    // Key states are read and messages dispatched before the buffers are swapped.
    read_key_states();
    drain_messages();
    if (device_context) SwapBuffers(device_context);
}

void exit() {
    WindowState& w = window_state;
    if (library) {
        if (context) {
            // The context is unbound before it is deleted, and the device context is released
            // before the window is destroyed.
            make_current(nullptr, nullptr);
            delete_context(context);
        }
        if (device_context) ReleaseDC(w.window, device_context);
        if (full_screen()) ChangeDisplaySettingsA(nullptr, 0);
    }
    if (w.window) DestroyWindow(w.window);
    w.window = nullptr;
    if (library) FreeLibrary(library);
    library = nullptr;
    context = nullptr;
    device_context = nullptr;
    // The shared window layer is stopped after this driver's own teardown.
    window_stop();
}

int init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    WindowState& w = window_state;
    clear_window_state();
    library = nullptr;
    context = nullptr;
    device_context = nullptr;
    if (!(flags & kScreenOpenGL)) return -1;
    w.hooks = WindowHooks{open_window, close_window, repaint, nullptr};
    // The window layer starts before opengl32.dll is loaded; a failure after this point returns -1
    // with it started.
    if (window_start(title, width, height, depth < 8 ? 8 : depth, refresh_rate, flags) != 0) return -1;

    library = LoadLibraryA("opengl32.dll");
    if (!library) return -1;
    create_context = entry_point<CreateContextProc>("wglCreateContext");
    make_current = entry_point<MakeCurrentProc>("wglMakeCurrent");
    delete_context = entry_point<DeleteContextProc>("wglDeleteContext");
    if (!create_context || !make_current || !delete_context) return -1;

    // A 320x200 window is a placeholder, which open_window restyles, resizes and places.
    w.window = CreateWindowExA(0, w.class_name, w.title,
                               WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                                   WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                               0, 0, 320, 200, nullptr, nullptr, w.instance, nullptr);
    if (!w.window) return -1;
    if (open_window() != 0) return -1;

    device_context = GetDC(w.window);
    if (!device_context) return -1;
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    // Example: depth 32 with kScreenStencil asks for 32 colour bits, a 32-bit depth buffer and 8
    // stencil bits, with no accumulation buffer unless kScreenAccum is set.
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = static_cast<BYTE>(w.depth);
    request.cDepthBits = 32;
    request.cStencilBits = (flags & kScreenStencil) ? 8 : 0;
    request.cAccumBits = (flags & kScreenAccum) ? 32 : 0;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(device_context, &request);
    if (format == 0 || !SetPixelFormat(device_context, format, &request)) return -1;
    context = create_context(device_context);
    if (!context) return -1;
    // The context becomes current on the calling thread, so later OpenGL calls must run on the
    // thread that called init.
    make_current(device_context, context);
    return 0;
}

uint32_t* fetch_modes(int depth, int* count) {
    uint32_t* entries = nullptr;
    int n = 0;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    // Mode numbers count up from 0 until EnumDisplaySettingsA returns false.
    for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &mode); ++number) {
        // Only an exact depth match is taken; a size listed once per frequency appears that many
        // times.
        if (static_cast<int>(mode.dmBitsPerPel) != depth) continue;
        auto* grown = static_cast<uint32_t*>(std::realloc(entries, sizeof(uint32_t) * (n + 1)));
        // If realloc fails, the modes collected so far are returned.
        if (!grown) break;
        entries = grown;
        entries[n++] = mode.dmPelsWidth << 16 | (mode.dmPelsHeight & 0xFFFF);
    }
    if (count) *count = n;
    return entries;
}

}  // namespace

// lock and unlock share no_lock, and flip fills the presenting slot.
const DisplayDriver opengl_driver = {
    "OpenGL",    init,        exit,          no_lock,
    no_lock,     no_palette,  wait_vsync,    get_mouse,
    set_mouse,   set_window_title, fetch_modes, flip,
    {},
};

}  // namespace vq::win32
