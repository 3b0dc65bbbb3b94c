// The Windows window layer shared by the display drivers: the Windows part of
// the window state, the window class, the refresh thread that owns the window,
// the window procedure, and the small driver operations that need only the
// window (the rules themselves are graphics/display/window.h).
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include "graphics/display/blitters.h"
#include "graphics/display/window.h"
#include "vq/keys.h"

namespace vq::win32 {

// Routines a driver plugs into the window layer before window_start.
struct WindowHooks {
    int (*open_window)();     // create the window and display objects; 0 = success
    void (*close_window)();   // release them; safe after a partial open_window
    void (*repaint)();        // WM_PAINT, before default processing
    void (*refresh_thread)(HANDLE start_event);  // thread routine (threaded drivers)
};

// The window state. Every driver's init resets it first (reset_window_state).
// The palette store's entries carry PC_NOCOLLAPSE in their top byte, as
// Windows' palette entries want it.
struct WindowState : display::SharedWindowState {
    int platform_version;  // major * 256 + minor
    HINSTANCE instance;
    WNDCLASSA window_class;
    HWND window;
    SurfaceBlitter blitter;  // null = no conversion
    std::atomic<int> initialised;  // the refresh loop runs while set
    char class_name[140];
    WindowHooks hooks;
    // For whoever watches the display at work (the tests): refresh cycles
    // run, and pictures handed to the display by the drivers.
    std::atomic<unsigned> refresh_cycles;
    std::atomic<unsigned> frames_shown;
};
extern WindowState window_state;

// Kept beside the block, not cleared by reset_window_state.
extern UINT cursor_message;  // registered "VQ mouse cursor"

void reset_window_state();

// Registers the class and, for threaded drivers, starts the refresh thread and
// waits until it has opened the window. 0 = started, -1 = the window failed.
int window_start(const char* title, int width, int height, int depth, int refresh_rate,
                 int flags);
// Ends the refresh thread (which closes the window), restores the screen
// saver and unregisters the class. Safe to call in any state.
void window_stop();
// The init of the drivers that show the frame buffer from a refresh thread
// (DirectX, GDI): resets the window state, refuses OpenGL screens, and starts
// the window with the driver's hooks, at a depth of at least 8 bits.
int start_frame_buffer_window(const WindowHooks& hooks, const char* title, int width, int height, int depth,
                              int refresh_rate, int flags);

// Driver slots shared by the window drivers.
void lock();
void unlock();
void set_palette(int index, int red, int green, int blue);
void wait_vsync();
int get_mouse(int* x, int* y, int* wheel, int* buttons);
void set_mouse(int x, int y, int cursor);
void set_window_title(const char* text);
// The same, for the drivers' records (display::with_window_slots).
constexpr display::WindowSlots kWindowSlots = {.lock = lock,
                                               .unlock = unlock,
                                               .set_palette = set_palette,
                                               .wait_vsync = wait_vsync,
                                               .get_mouse = get_mouse,
                                               .set_mouse = set_mouse,
                                               .set_window_title = set_window_title};

// Dispatches every pending message of the window.
void drain_messages();
// The refresh loop of threaded drivers: open the window, signal the start
// event, then lock / update / drain / unlock / sleep 10 ms while initialised;
// close the window at the end.
void run_refresh_loop(HANDLE start_event, void (*update)());
// Reads the keyboard into the screen's key-state array (only while active).
void read_key_states();

// The window procedure (exposed for tests that call it with crafted messages).
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Converts one character of the ANSI code page to code page 437; -1 when the
// system cannot convert it.
int ansi_to_oem437(unsigned char ch);

// Normalises a device's VREFRESH value: 0 and 1 mean "hardware default".
int reported_refresh_rate(int vrefresh);

// Stores the rate the device reports (VREFRESH or the monitor frequency) in
// the open screen. The refresh thread writes it again at a full-screen switch
// while the program thread's retrace wait reads it, so both access it
// atomically.
void report_refresh_rate(int vrefresh);

}  // namespace vq::win32
