// The window layer: window_start / window_stop, the refresh thread, the window
// procedure and the shared driver operations (lock, palette store, timed
// retrace wait, mouse, title).
#include "graphics/display/win32/window.h"
#include <process.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "graphics/display/key_states.h"
#include "graphics/display/window_rules.h"
#include "graphics/screen_state.h"
#include "vq/console.h"
#include "vq/graphics.h"

namespace vq::win32 {

WindowState window_state;
UINT cursor_message = 0;
std::atomic<int> mouse_buttons{0};
std::atomic<int> mouse_wheel{0};

namespace {

int cursor_shown = 1;  // program thread only
BOOL saved_screen_saver = FALSE;
CRITICAL_SECTION section;
bool section_ready = false;
HANDLE refresh_thread = nullptr;

// A key posted repeat-count times. The queue holds 15 codes, so more than 16
// posts of one code leave it exactly as 16 do.
void post_repeated(int code, int count) {
    for (int i = std::min(count, 16); i > 0; --i) post_key(code);
}

unsigned __stdcall thread_entry(void* start_event) {
    window_state.hooks.refresh_thread(static_cast<HANDLE>(start_event));
    return 0;
}

bool key_pressed(const BYTE* keys, int virtual_key) { return (keys[virtual_key] & 0x80) != 0; }

// Control-key state in the console's encoding, for translate_key_event.
uint32_t control_key_state(const BYTE* keys, bool extended) {
    uint32_t state = 0;
    if (key_pressed(keys, VK_LSHIFT) || key_pressed(keys, VK_SHIFT) || key_pressed(keys, VK_RSHIFT))
        state |= 0x10;
    if (key_pressed(keys, VK_CONTROL) || key_pressed(keys, VK_LCONTROL)) state |= 0x8;
    if (key_pressed(keys, VK_RCONTROL)) state |= 0x4;
    if (key_pressed(keys, VK_MENU) || key_pressed(keys, VK_LMENU)) state |= 0x2;
    if (key_pressed(keys, VK_RMENU)) state |= 0x1;
    if (extended) state |= 0x100;
    return state;
}

// WM_KEYDOWN and active WM_SYSKEYDOWN: keys without a character go to the
// queue here; characters arrive through WM_CHAR.
LRESULT key_down_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const int virtual_key = static_cast<int>(wparam & 0xFFFF);
    const int scan_code = static_cast<int>((lparam >> 16) & 0xFF);
    const int repeat = static_cast<int>(lparam & 0xFFFF);
    const bool extended = (lparam >> 24) & 1;
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const uint32_t state = control_key_state(keys, extended);
    char ch = 0;
    if (static_cast<int>(MapVirtualKeyA(virtual_key, MAPVK_VK_TO_CHAR)) >= 0) {
        WORD buffer = 0;
        if (ToAscii(virtual_key, scan_code, keys, &buffer, 0) == 1)
            ch = static_cast<char>(buffer & 0xFF);
    }
    const int code = translate_key_event(ch, scan_code, virtual_key, static_cast<int>(state));
    if (code > 255) post_repeated(code, repeat);
    // F10 and Alt would hand the keyboard to the system menu; Alt+F4 would
    // close the window instead of reporting the close key.
    if (virtual_key == VK_F10 || virtual_key == VK_MENU || code == kKeyClose) return 0;
    return DefWindowProcA(window, message, wparam, lparam);
}

void flip_full_screen() { window_state.flags ^= kScreenFullScreen; }
void close_window() { window_state.hooks.close_window(); }
int open_window() { return window_state.hooks.open_window(); }

// Alt+Enter or maximise: reopen the window with the full-screen bit flipped,
// falling back to the previous mode when that fails.
LRESULT full_screen_switch() {
    WindowState& w = window_state;
    const display::ScreenSwitch layer = {.close = close_window,
                                         .open = open_window,
                                         .flip_full_screen = flip_full_screen,
                                         .set_palette = set_palette};
    if (display::switch_full_screen(w.flags, layer, screen_context)) w.active = 1;
    return 0;
}

}  // namespace

void clear_window_state() {
    WindowState& w = window_state;
    w.platform_version = 0;
    w.instance = nullptr;
    w.window_class = WNDCLASSA{};
    w.window = nullptr;
    for (auto& entry : w.palette) entry = 0;
    w.blitter = nullptr;
    w.initialised = 0;
    w.palette_changed = 0;
    w.active = 0;
    w.width = w.height = w.depth = w.flags = w.refresh_rate = 0;
    std::memset(w.title, 0, sizeof w.title);
    std::memset(w.class_name, 0, sizeof w.class_name);
    w.hooks = WindowHooks{};
}

int window_start(const char* title, int width, int height, int depth, int refresh_rate,
                 int flags) {
    WindowState& w = window_state;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version))
        w.platform_version = static_cast<int>(version.dwMajorVersion * 256 + version.dwMinorVersion);

    cursor_message = RegisterWindowMessageA("VQ mouse cursor");
    cursor_shown = 1;

    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &saved_screen_saver, 0);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);

    w.instance = GetModuleHandleA(nullptr);
    if (!title) title = "";
    std::snprintf(w.title, sizeof w.title, "%s", title);
    std::snprintf(w.class_name, sizeof w.class_name, "vqgfxclass_%s", w.title);
    w.flags = flags;
    w.width = width;
    w.height = height;
    w.depth = depth;
    w.refresh_rate = refresh_rate;

    WNDCLASSA& c = w.window_class;
    c = WNDCLASSA{};
    c.style = CS_HREDRAW | CS_VREDRAW | ((flags & kScreenOpenGL) ? CS_OWNDC : 0);
    c.lpfnWndProc = window_procedure;
    c.hInstance = w.instance;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hIcon = LoadIconA(w.instance, "VQ_PROGRAM_ICON");
    if (!c.hIcon) c.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    c.lpszClassName = w.class_name;
    RegisterClassA(&c);

    mouse_wheel = 0;
    mouse_buttons = 0;
    w.initialised = 1;

    if (flags & kScreenOpenGL) return 0;

    InitializeCriticalSection(&section);
    section_ready = true;
    HANDLE start_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!start_event) return -1;
    // _beginthreadex rather than _beginthread: its handle stays valid after the
    // thread ends, so both waits on it are safe.
    const uintptr_t thread = _beginthreadex(nullptr, 0, thread_entry, start_event, 0, nullptr);
    if (thread == 0) {
        CloseHandle(start_event);
        return -1;
    }
    refresh_thread = reinterpret_cast<HANDLE>(thread);
    HANDLE objects[2] = {start_event, refresh_thread};
    const DWORD which = WaitForMultipleObjects(2, objects, FALSE, INFINITE);
    CloseHandle(start_event);
    if (which != WAIT_OBJECT_0) {
        // The thread ended without opening its window.
        WaitForSingleObject(refresh_thread, INFINITE);
        CloseHandle(refresh_thread);
        refresh_thread = nullptr;
        return -1;
    }
    SetThreadPriority(refresh_thread, THREAD_PRIORITY_ABOVE_NORMAL);
    return 0;
}

void window_stop() {
    WindowState& w = window_state;
    if (!w.initialised) return;
    w.initialised = 0;
    if (refresh_thread) {
        WaitForSingleObject(refresh_thread, INFINITE);
        CloseHandle(refresh_thread);
        refresh_thread = nullptr;
    }
    if (section_ready) {
        DeleteCriticalSection(&section);
        section_ready = false;
    }
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, saved_screen_saver, nullptr, 0);
    UnregisterClassA(w.class_name, w.instance);
}

void lock() {
    if (section_ready) EnterCriticalSection(&section);
}

void unlock() {
    if (section_ready) LeaveCriticalSection(&section);
}

void set_palette(int index, int red, int green, int blue) {
    if (index < 0 || index > 255) return;
    const uint32_t entry = static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                           static_cast<uint32_t>(blue & 0xFF) << 16 |
                           static_cast<uint32_t>(PC_NOCOLLAPSE) << 24;
    window_state.palette[index].store(entry, std::memory_order_relaxed);
    window_state.palette_changed = 1;
}

void wait_vsync() {
    const ScreenContext* s = screen_context;
    const int rate = s ? s->refresh_rate : 0;
    Sleep(rate > 0 ? static_cast<DWORD>(1000 / rate) : 16);
}

int reported_refresh_rate(int vrefresh) { return vrefresh > 1 ? vrefresh : 0; }

int get_mouse(int* x, int* y, int* wheel, int* buttons) {
    const WindowState& w = window_state;
    if (!w.active) return -1;
    POINT p;
    if (!GetCursorPos(&p)) return -1;
    if (w.flags & kScreenFullScreen) {
        p.x = std::clamp<LONG>(p.x, 0, std::max(w.width - 1, 0));
        p.y = std::clamp<LONG>(p.y, 0, std::max(w.height - 1, 0));
    } else {
        ScreenToClient(w.window, &p);
        if (p.x < 0 || p.x >= w.width || p.y < 0 || p.y >= w.height) {
            mouse_buttons = 0;
            return -1;
        }
    }
    if (x) *x = p.x;
    if (y) *y = p.y;
    if (wheel) *wheel = mouse_wheel;
    if (buttons) *buttons = mouse_buttons;
    return 0;
}

void set_mouse(int x, int y, int cursor) {
    const WindowState& w = window_state;
    if (x >= 0) {
        POINT p{std::min(x, std::max(w.width - 1, 0)), std::clamp(y, 0, std::max(w.height - 1, 0))};
        if (!(w.flags & kScreenFullScreen)) ClientToScreen(w.window, &p);
        SetCursorPos(p.x, p.y);
    }
    // ShowCursor counts per thread: the window's thread shows and hides it.
    if (cursor == 0 && cursor_shown) {
        PostMessageA(w.window, cursor_message, 0, 0);
        cursor_shown = 0;
    } else if (cursor > 0 && !cursor_shown) {
        PostMessageA(w.window, cursor_message, 1, 0);
        cursor_shown = 1;
    }
}

void set_window_title(const char* text) { SetWindowTextA(window_state.window, text ? text : ""); }

void drain_messages() {
    MSG message;
    while (PeekMessageA(&message, window_state.window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void run_refresh_loop(HANDLE start_event, void (*update)()) {
    WindowState& w = window_state;
    if (w.hooks.open_window() != 0) {
        w.hooks.close_window();
        return;
    }
    // Active before the start signal, so the program's thread never sees the
    // window open and inactive.
    w.active = 1;
    SetEvent(start_event);
    while (w.initialised) {
        lock();
        update();
        drain_messages();
        unlock();
        Sleep(10);
    }
    w.hooks.close_window();
}

void read_key_states() {
    ScreenContext* s = screen_context;
    if (!s || !s->key_states || !window_state.active) return;
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return;
    bool down[256];
    for (int i = 0; i < 256; ++i) down[i] = key_pressed(keys, i);
    display::fill_key_states(down, s->key_states);
}

int ansi_to_oem437(unsigned char ch) {
    const char in = static_cast<char>(ch);
    wchar_t wide = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &in, 1, &wide, 1) != 1) return -1;
    char out[2] = {};
    if (WideCharToMultiByte(437, 0, &wide, 1, out, sizeof out, nullptr, nullptr) < 1) return -1;
    return static_cast<unsigned char>(out[0]);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowState& w = window_state;
    if (cursor_message != 0 && message == cursor_message) {
        ShowCursor(wparam != 0);
        return 0;
    }
    switch (message) {
    case WM_SYSKEYDOWN:
        if (!w.active) break;
        if (wparam == VK_RETURN && (lparam & (1 << 29))) return full_screen_switch();
        return key_down_message(window, message, wparam, lparam);
    case WM_SIZE:
        if (wparam == SIZE_MAXIMIZED && w.active) return full_screen_switch();
        break;
    case WM_KEYDOWN:
        return key_down_message(window, message, wparam, lparam);
    case WM_CHAR:
        if (wparam <= 255) {
            const int code = ansi_to_oem437(static_cast<unsigned char>(wparam));
            if (code >= 0) post_repeated(code, static_cast<int>(lparam & 0xFFFF));
        }
        break;
    case WM_CLOSE:
        post_key(kKeyClose);
        return 0;
    case WM_PAINT:
        if (w.hooks.repaint) w.hooks.repaint();
        break;
    case WM_ACTIVATEAPP:
        w.active = wparam != 0;
        display::activation_changed(screen_context, mouse_buttons);
        break;
    case WM_LBUTTONDOWN: mouse_buttons |= kMouseLeft; break;
    case WM_LBUTTONUP: mouse_buttons &= ~kMouseLeft; break;
    case WM_RBUTTONDOWN: mouse_buttons |= kMouseRight; break;
    case WM_RBUTTONUP: mouse_buttons &= ~kMouseRight; break;
    case WM_MBUTTONDOWN: mouse_buttons |= kMouseMiddle; break;
    case WM_MBUTTONUP: mouse_buttons &= ~kMouseMiddle; break;
    case WM_MOUSEWHEEL:
        if (w.platform_version > 0x409) mouse_wheel += static_cast<int32_t>(wparam) > 0 ? 1 : -1;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace vq::win32
