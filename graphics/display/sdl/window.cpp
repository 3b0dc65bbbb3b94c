// The window layer shared by the SDL and OpenGL drivers.
#include "graphics/display/sdl/window.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include "graphics/display/sdl/keyboard.h"
#include "vq/console.h"

namespace vq::sdl {

// The single state block for both SDL drivers; each driver's init clears it with
// reset_window_state, and only the owner thread creates or destroys its SDL handles.
WindowState window_state;

namespace {

// The video backends used without being named, each with the variable that
// names its display.
struct DesktopBackend {
    const char* name;
    const char* display_variable;
};
// A backend is offered only when its variable is set and not empty; the order tried comes from
// SDL's own list, not from this table.
constexpr DesktopBackend kDesktopBackends[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};

// Taken and released in separate calls (lock, unlock) around each drawing operation and each
// refresh cycle, so it cannot be a scoped guard.
std::mutex display_mutex;
// The title asked for by set_window_title, applied by the owner thread.
std::mutex title_mutex;
// Always null-terminated: set_window_title zeroes it and copies at most 255 bytes, so a longer
// title is cut there.
char pending_title[256];

// Each code point is converted and posted as one key; a 0 from next_utf8 ends the loop.
void post_text(const char* text) {
    while (uint32_t c = next_utf8(text)) post_key(unicode_to_cp437(c));
}

// Only presses come here; releases reach the key states through read_key_states, which polls SDL's
// keyboard array.
void handle_key_down(const SDL_KeyboardEvent& event) {
    WindowState& w = window_state;
    const SDL_Keysym& k = event.keysym;
    const bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL;
    // Alt or Ctrl alone make a key a command: its text, if any, is not typed.
    // Both together type what the layout puts there.
    w.text_allowed = alt == ctrl;
    // text_allowed is set before the scan-code check, so even a key without a scan code decides
    // whether the SDL_TEXTINPUT event that follows is typed.
    const KeyInfo key = key_info(k.scancode, k.sym, k.mod & KMOD_NUM);
    if (!key.scan) return;
    const bool system_key = alt && !ctrl;
    // Alt+Enter is always consumed; auto-repeat is ignored so a held key does not flip back and
    // forth, and an inactive window does not switch.
    if (system_key && key.vk == kVkReturn) {
        if (w.active.load(std::memory_order_relaxed) && !event.repeat) full_screen_switch();
        return;
    }
    if (system_key && !w.active.load(std::memory_order_relaxed)) return;
    const int ch = key_character(key, k.sym, k.mod);
    const int code = translate_key_event(static_cast<char>(ch), key.scan, key.vk,
                                         control_key_state(k.mod, key.extended));
    // One code per key: a key with an extended code (Shift+Tab) does not
    // type its character as well. Control characters never come as text
    // input: they are typed here.
    if (code > 255) post_key(code);
    else if (!system_key && ch > 0 && (ch < 32 || ch == 127)) post_key(ch);
}

void handle_window_event(const SDL_WindowEvent& event) {
    WindowState& w = window_state;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        post_key(kKeyClose);  // the window stays open; the program decides
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: activate(1); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: activate(0); break;
    case SDL_WINDOWEVENT_ENTER: w.mouse.inside.store(1, std::memory_order_relaxed); break;
    case SDL_WINDOWEVENT_LEAVE: w.mouse.inside.store(0, std::memory_order_relaxed); break;
    // Maximising becomes the full-screen switch: the window is restored first, and nothing happens
    // while inactive, with switching off or already full screen.
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (w.active.load(std::memory_order_relaxed) &&
            !(w.flags.load(std::memory_order_relaxed) & (kScreenNoSwitch | kScreenFullScreen))) {
            SDL_RestoreWindow(w.window);
            full_screen_switch();
        }
        break;
    // Only repaint is set: the texture still holds the picture, so the next present copies it
    // again without converting any line.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        w.repaint = true;
        break;
    default: break;
    }
}

void set_button(uint8_t button, bool down) {
    switch (button) {
    case SDL_BUTTON_LEFT: window_state.mouse.press(display::kMouseLeft, down); break;
    case SDL_BUTTON_RIGHT: window_state.mouse.press(display::kMouseRight, down); break;
    case SDL_BUTTON_MIDDLE: window_state.mouse.press(display::kMouseMiddle, down); break;
    // Buttons other than left, right and middle are ignored.
    default: break;
    }
}

}  // namespace

// Runs first in each driver's init, before any check, so even a failed init leaves null handles
// and the requests at their 'none' values.
void reset_window_state(const char* title, int width, int height, int depth, int refresh_rate,
                        int flags) {
    WindowState& w = window_state;
    w.clear();
    w.set_window(title, width, height, depth, refresh_rate, flags);
    w.window = nullptr;
    w.renderer = nullptr;
    w.screen = nullptr;
    w.switch_screen = nullptr;
    w.owner_thread = false;
    w.display_rate.store(0);
    w.cursor_request.store(-1);
    w.warp_request.store(-1);
    w.title_request.store(0);
    w.text_allowed = true;
    w.repaint = true;
}

bool start_video() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* named = std::getenv("SDL_VIDEODRIVER");
    // A backend named by the user is left entirely to SDL.
    if (named && *named) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Nobody named a backend: try, in SDL's order, only those that show a
    // window on a desktop the environment names. Without one, SDL would pick
    // a backend that shows nothing (or a screen the user may not sit at), and
    // probing the others prints complaints on the user's terminal.
    std::string candidates;
    // If SDL lists wayland before x11 and both variables are set, candidates becomes
    // "wayland,x11"; with only DISPLAY set it is "x11".
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        for (const DesktopBackend& backend : kDesktopBackends) {
            const char* display = std::getenv(backend.display_variable);
            if (name && SDL_strcasecmp(name, backend.name) == 0 && display && *display) {
                if (!candidates.empty()) candidates += ',';
                candidates += name;
            }
        }
    }
    if (candidates.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, candidates.c_str());
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The hint is needed only while the subsystem starts; clearing it lets the next start_video
    // choose again from the environment.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

void stop_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL is quit only when no subsystem at all remains started.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void lock() { display_mutex.lock(); }
void unlock() { display_mutex.unlock(); }

void set_palette(int index, int red, int green, int blue) {
    window_state.palette.set(index, red, green, blue);
}

// Passes 0 when the display's rate is unknown.
void wait_vsync() { display::wait_one_frame(window_state.display_rate.load(std::memory_order_relaxed)); }

int get_mouse(int* x, int* y, int* wheel, int* buttons) {
    WindowState& w = window_state;
    return display::report_mouse(w, w.mouse.x.load(std::memory_order_relaxed),
                                 w.mouse.y.load(std::memory_order_relaxed),
                                 w.mouse.inside.load(std::memory_order_relaxed), x, y, wheel, buttons);
}

void set_mouse(int x, int y, int cursor) {
    WindowState& w = window_state;
    if (display::pointer_target(w, x, y)) {
        // Packs both coordinates into one atomic so a warp is never seen half written: x 320, y
        // 200 give 320 << 32 | 200, which apply_requests splits back.
        w.warp_request.store(static_cast<int64_t>(x) << 32 | static_cast<uint32_t>(y),
                             std::memory_order_relaxed);
        // The mouse state moves at once, so get_mouse reports the new position before the owner
        // thread warps the pointer.
        w.mouse.move_to(x, y);
        w.mouse.inside.store(1, std::memory_order_relaxed);
    }
    const int change = display::cursor_change(w, cursor);
    if (change >= 0) w.cursor_request.store(change, std::memory_order_relaxed);
    // When the program's thread owns the window, there is no other thread to apply the request, so
    // it is applied now.
    if (!w.owner_thread) apply_requests();
}

void set_window_title(const char* title) {
    {
        std::lock_guard<std::mutex> guard(title_mutex);
        std::memset(pending_title, 0, sizeof pending_title);
        if (title) std::strncpy(pending_title, title, sizeof pending_title - 1);
    }
    // The release store follows the write of pending_title, pairing with the acquire exchange in
    // apply_requests.
    window_state.title_request.store(1, std::memory_order_release);
    if (!window_state.owner_thread) apply_requests();
}

void apply_requests() {
    WindowState& w = window_state;
    if (!w.window) return;
    // Each exchange takes a request exactly once; a newer warp or cursor request overwrites one
    // not yet applied.
    const int64_t warp = w.warp_request.exchange(-1, std::memory_order_relaxed);
    if (warp >= 0) {
        const int x = static_cast<int>(warp >> 32), y = static_cast<int>(warp & 0xFFFFFFFF);
        int wx = x, wy = y;
        if (w.renderer) {
            // The centre of the picture pixel, in window coordinates.
            SDL_RenderLogicalToWindow(w.renderer, x + 0.5f, y + 0.5f, &wx, &wy);
        }
        SDL_WarpMouseInWindow(w.window, wx, wy);
    }
    const int cursor = w.cursor_request.exchange(-1, std::memory_order_relaxed);
    if (cursor >= 0) SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    if (w.title_request.exchange(0, std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(title_mutex);
        SDL_SetWindowTitle(w.window, pending_title);
    }
}

void handle_event(const SDL_Event& event) {
    WindowState& w = window_state;
    switch (event.type) {
    case SDL_KEYDOWN: handle_key_down(event.key); break;
    case SDL_TEXTINPUT:
        if (w.text_allowed) post_text(event.text.text);
        break;
    case SDL_WINDOWEVENT: handle_window_event(event.window); break;
    case SDL_MOUSEMOTION: w.mouse.move_to(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        w.mouse.move_to(event.button.x, event.button.y);
        set_button(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        int y = event.wheel.y;
        // Undoing the flip makes a positive y mean the same turn whatever the system's scrolling
        // setting.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        w.mouse.turn_wheel(y);
        break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture lost its contents: convert and upload everything again.
        display::mark_all_dirty(w.screen);
        w.repaint = true;
        break;
    default: break;
    }
}

void read_key_states() {
    WindowState& w = window_state;
    if (!w.screen || !w.active.load(std::memory_order_relaxed)) return;
    int count = 0;
    const uint8_t* state = SDL_GetKeyboardState(&count);
    // NumLock is passed so the keypad's keys map by its state.
    fill_key_states(state, count, SDL_GetModState() & KMOD_NUM, w.screen->key_states);
}

void activate(int active) {
    WindowState& w = window_state;
    display::activation_changed(w, w.screen, active != 0);
    w.repaint = true;
}

namespace {

// Returns -1 when no driver set switch_screen.
int reopen_screen() { return window_state.switch_screen ? window_state.switch_screen() : -1; }

}  // namespace

void full_screen_switch() {
    WindowState& w = window_state;
    // No close step: switch_screen changes the open window in place.
    const display::ScreenSwitch layer = {.close = nullptr, .open = reopen_screen, .set_palette = set_palette};
    if (display::switch_full_screen(w, layer, w.screen)) w.repaint = true;
}

}  // namespace vq::sdl
