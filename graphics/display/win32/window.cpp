// The window layer: window_start / window_stop, the refresh thread, the window
// procedure and the shared driver operations (lock, palette store, timed
// retrace wait, mouse, title).
#include "graphics/display/win32/window.h"
#include <process.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include "graphics/display/key_states.h"
#include "graphics/screen_state.h"
#include "vq/console.h"
#include "vq/graphics.h"

namespace vq::win32 {

WindowState window_state;
UINT cursor_message = 0;

namespace {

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

// Removes the queued WM_CHAR of character `ch` from the key with this scan
// code, when it is the next character message of the window.
void drop_character_message(HWND window, char ch, int scan_code) {
    MSG next;
    if (PeekMessageA(&next, window, WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
        next.wParam == static_cast<unsigned char>(ch) && ((next.lParam >> 16) & 0xFF) == scan_code)
        PeekMessageA(&next, window, WM_CHAR, WM_CHAR, PM_REMOVE);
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
    if (code > 255) {
        post_repeated(code, repeat);
        // A key that has an extended code and a character as well (Shift+Tab)
        // is one key: the WM_CHAR that TranslateMessage has just queued for
        // it would deliver it a second time.
        if (ch != 0) drop_character_message(window, ch, scan_code);
    }
    // F10 and Alt would hand the keyboard to the system menu; Alt+F4 would
    // close the window instead of reporting the close key.
    if (virtual_key == VK_F10 || virtual_key == VK_MENU || code == kKeyClose) return 0;
    return DefWindowProcA(window, message, wparam, lparam);
}

void close_window() { window_state.hooks.close_window(); }
int open_window() { return window_state.hooks.open_window(); }

// Alt+Enter or maximise: reopen the window with the full-screen bit flipped,
// falling back to the previous mode when that fails.
LRESULT full_screen_switch() {
    const display::ScreenSwitch layer = {.close = close_window, .open = open_window, .set_palette = set_palette};
    display::switch_full_screen(window_state, layer, screen_context);
    return 0;
}

}  // namespace

void reset_window_state() {
    WindowState& w = window_state;
    w.clear();
    w.platform_version = 0;
    w.instance = nullptr;
    w.window_class = WNDCLASSA{};
    w.window = nullptr;
    w.blitter = nullptr;
    w.initialised = 0;
    std::memset(w.class_name, 0, sizeof w.class_name);
    w.hooks = WindowHooks{};
    w.refresh_cycles = 0;
    w.frames_shown = 0;
}

int window_start(const char* title, int width, int height, int depth, int refresh_rate,
                 int flags) {
    WindowState& w = window_state;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version))
        w.platform_version = static_cast<int>(version.dwMajorVersion * 256 + version.dwMinorVersion);

    cursor_message = RegisterWindowMessageA("VQ mouse cursor");

    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &saved_screen_saver, 0);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);

    w.instance = GetModuleHandleA(nullptr);
    w.set_window(title, width, height, depth, refresh_rate, flags);
    std::snprintf(w.class_name, sizeof w.class_name, "vqgfxclass_%s", w.title);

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

int start_frame_buffer_window(const WindowHooks& hooks, const char* title, int width, int height, int depth,
                              int refresh_rate, int flags) {
    reset_window_state();
    if (flags & kScreenOpenGL) return -1;
    window_state.hooks = hooks;
    return window_start(title, width, height, depth < 8 ? 8 : depth, refresh_rate, flags);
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
    window_state.palette.set(index, red, green, blue, PC_NOCOLLAPSE);
}

void wait_vsync() {
    ScreenContext* s = screen_context;
    display::wait_one_frame(s ? std::atomic_ref<int>(s->refresh_rate).load(std::memory_order_relaxed) : 0);
}

int reported_refresh_rate(int vrefresh) { return vrefresh > 1 ? vrefresh : 0; }

void report_refresh_rate(int vrefresh) {
    if (ScreenContext* s = screen_context)
        std::atomic_ref<int>(s->refresh_rate).store(reported_refresh_rate(vrefresh), std::memory_order_relaxed);
}

int get_mouse(int* x, int* y, int* wheel, int* buttons) {
    WindowState& w = window_state;
    POINT p;
    if (!w.active || !GetCursorPos(&p)) return -1;
    // In full screen the window's inside is the screen.
    if (!(w.flags & kScreenFullScreen)) ScreenToClient(w.window, &p);
    return display::report_mouse(w, p.x, p.y, true, x, y, wheel, buttons);
}

void set_mouse(int x, int y, int cursor) {
    WindowState& w = window_state;
    if (display::pointer_target(w, x, y)) {
        POINT p{x, y};
        if (!(w.flags & kScreenFullScreen)) ClientToScreen(w.window, &p);
        SetCursorPos(p.x, p.y);
    }
    // ShowCursor counts per thread: the window's thread shows and hides it.
    const int change = display::cursor_change(w, cursor);
    if (change >= 0) PostMessageA(w.window, cursor_message, static_cast<WPARAM>(change), 0);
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
        w.refresh_cycles.fetch_add(1, std::memory_order_relaxed);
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
    case WM_ACTIVATEAPP: display::activation_changed(w, screen_context, wparam != 0); break;
    case WM_LBUTTONDOWN: w.mouse.press(display::kMouseLeft, true); break;
    case WM_LBUTTONUP: w.mouse.press(display::kMouseLeft, false); break;
    case WM_RBUTTONDOWN: w.mouse.press(display::kMouseRight, true); break;
    case WM_RBUTTONUP: w.mouse.press(display::kMouseRight, false); break;
    case WM_MBUTTONDOWN: w.mouse.press(display::kMouseMiddle, true); break;
    case WM_MBUTTONUP: w.mouse.press(display::kMouseMiddle, false); break;
    case WM_MOUSEWHEEL:
        // The turn is the high word of wparam, so the sign of the whole word.
        if (w.platform_version > 0x409) w.mouse.turn_wheel(static_cast<int32_t>(wparam) > 0 ? 1 : -1);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace vq::win32
