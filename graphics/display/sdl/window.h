// The window layer that the SDL and OpenGL drivers share: the SDL part of the
// window state, the display lock, the driver operations on the palette store,
// mouse, cursor and title, and the event handling that turns SDL events into
// key codes, key states, mouse state, activation, close requests and the
// full-screen switch (the rules themselves are graphics/display/window.h).
//
// SDL is used only by the thread that owns the window: the SDL driver's
// refresh thread, or the program's thread for the OpenGL driver. Everything
// the program's thread reads or requests goes through the atomics below.
#pragma once
#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <mutex>
#include "graphics/display/window.h"
#include "vq/graphics.h"
#include "vq/keys.h"

namespace vq::sdl {

struct WindowState : display::SharedWindowState {
    SDL_Window* window;
    SDL_Renderer* renderer;  // maps picture coordinates to the window; may be null
    ScreenContext* screen;   // the screen the window shows, null for none
    // Switches between window and full screen after the full-screen bit of
    // `flags` was flipped; 0 = done. Set by the driver.
    int (*switch_screen)();
    bool owner_thread;       // a thread of the driver's own owns the window

    std::atomic<int> display_rate;    // the display's refresh rate, 0 = unknown
    std::atomic<int> cursor_request;  // -1 none, 0 hide, 1 show
    std::atomic<int64_t> warp_request;  // -1 none, else x << 32 | y
    std::atomic<int> title_request;

    // Owner-thread state.
    bool text_allowed;       // the last key press left its text to text input
    bool repaint;            // the window needs presenting again
};

extern WindowState window_state;

// Clears the state block and stores the window's parameters.
void reset_window_state(const char* title, int width, int height, int depth, int refresh,
                        int flags);

// SDL's video subsystem for the calling thread: the terminal keeps Ctrl+C.
// Fails when no desktop display is named (DISPLAY, WAYLAND_DISPLAY), unless
// the user names a backend in SDL_VIDEODRIVER. stop_video shuts SDL down
// entirely once nothing else uses it.
bool start_video();
void stop_video();

// The display lock: guards the frame buffer, the dirty-line flags and the key
// queue against the refresh thread.
void lock();
void unlock();

// Driver slots shared by both drivers.
void set_palette(int index, int red, int green, int blue);
void wait_vsync();
int get_mouse(int* x, int* y, int* wheel, int* buttons);
void set_mouse(int x, int y, int cursor);
void set_window_title(const char* title);
// The same, for the drivers' records (display::with_window_slots).
constexpr display::WindowSlots kWindowSlots = {.lock = lock,
                                               .unlock = unlock,
                                               .set_palette = set_palette,
                                               .wait_vsync = wait_vsync,
                                               .get_mouse = get_mouse,
                                               .set_mouse = set_mouse,
                                               .set_window_title = set_window_title};

// Owner thread: applies the warp, cursor and title requests.
void apply_requests();
// Owner thread: handles one event. Runs under the display lock when the
// window has a refresh thread.
void handle_event(const SDL_Event& event);
// Owner thread: copies SDL's keyboard state into the key-state array (only
// while the application is active).
void read_key_states();
// Activation change: clears key states and buttons and redraws everything.
void activate(int active);
// The full-screen switch (Alt+Enter, maximise).
void full_screen_switch();

}  // namespace vq::sdl
