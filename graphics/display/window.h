// What every window layer keeps and does alike, free of any platform header:
// the window's parameters, the palette store, the mouse state, the reset of
// that state, the dirty-line scan, the activation rule, the palette sent
// again and the full-screen switch. A window layer (SDL, Win32, or any other)
// derives its state block from SharedWindowState and keeps only what its
// platform needs beside it.
//
// Threads: the program's thread sets the palette store and reads the mouse;
// the thread that owns the window (a driver's refresh thread, or the program's
// thread where the driver has none) handles the window's events. The fields
// both threads touch are atomics.
#pragma once
#include <atomic>
#include <cstdint>
#include "vq/driver.h"
#include "vq/graphics.h"

namespace vq::display {

// The driver slots a window layer serves alike for each of its drivers.
struct WindowSlots {
    void (*lock)();
    void (*unlock)();
    void (*set_palette)(int index, int red, int green, int blue);
    void (*wait_vsync)();
    int (*get_mouse)(int* x, int* y, int* wheel, int* buttons);
    void (*set_mouse)(int x, int y, int cursor);
    void (*set_window_title)(const char* title);
};

// A window driver's record: the driver names itself and gives init, exit and
// its other slots (fetch_modes, flip), leaving the window slots to the layer,
// whose set is written once. Kept free of tests on function addresses, so
// that records stay constant under the sanitizers too.
constexpr DisplayDriver with_window_slots(DisplayDriver record, const WindowSlots& layer) {
    record.lock = layer.lock;
    record.unlock = layer.unlock;
    record.set_palette = layer.set_palette;
    record.wait_vsync = layer.wait_vsync;
    record.get_mouse = layer.get_mouse;
    record.set_mouse = layer.set_mouse;
    record.set_window_title = layer.set_window_title;
    return record;
}

// The window slots for a driver that shows no frame buffer (the program draws
// with OpenGL): nothing to guard or colour.
inline void no_lock() {}
inline void no_palette(int, int, int, int) {}
constexpr WindowSlots without_frame_buffer(WindowSlots layer) {
    layer.lock = no_lock;
    layer.unlock = no_lock;
    layer.set_palette = no_palette;
    return layer;
}

// Mouse button bits, as get_mouse reports them.
constexpr int kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;

// The display's colour table as the program last set it. An entry is one word,
// red | green << 8 | blue << 16 | extra << 24, so that the side that shows the
// colours never reads half an entry.
struct PaletteStore {
    std::atomic<uint32_t> entries[256];
    // Set by set; cleared by the side that shows the colours once it has them.
    std::atomic<int> changed;

    // Stores entry `index` from the low byte of each channel and marks the
    // store changed. An index outside 0-255 changes nothing.
    void set(int index, int red, int green, int blue, uint8_t extra = 0);
    // True when an entry was set since the last call (the mark is taken).
    bool take_changed();
    void clear();
};

// The pointer as the window's events report it.
struct MouseState {
    // Position in window pixels and whether the pointer is over the window,
    // for layers that learn them from events (others ask the system).
    std::atomic<int> x, y;
    std::atomic<int> inside;
    std::atomic<int> buttons;  // kMouse* bits held down
    std::atomic<int> wheel;    // notches turned since the window opened, away from the user > 0

    void move_to(int to_x, int to_y);
    // Holds (down) or releases one kMouse* button.
    void press(int button, bool down);
    // One notch in the direction of `delta`'s sign; 0 turns nothing.
    void turn_wheel(int delta);
    void clear();
};

// The state block every window layer shares.
struct SharedWindowState {
    int width, height;  // pixels; height in window lines
    int depth;
    int refresh_rate;   // requested rate in Hz, 0 = any
    char title[128];
    std::atomic<int> flags;   // screen flags; the full-screen bit follows the switch
    std::atomic<int> active;  // the application is active
    PaletteStore palette;
    MouseState mouse;
    int cursor_shown;  // program's thread: the cursor as last requested

    // Clears everything: no window parameters, palette all black, mouse at
    // rest, inactive, cursor shown.
    void clear();
    // Stores the window's parameters (a null title is empty; a longer one is
    // cut to fit).
    void set_window(const char* window_title, int window_width, int window_height, int window_depth,
                    int requested_rate, int screen_flags);
};

// get_mouse for a pointer at (x, y) in window pixels: -1 while the window is
// inactive. In full screen the position is held inside the screen; in a
// window the pointer must be over it (`inside`, and within width x height),
// else the answer is -1 and the buttons count as released. Otherwise 0 with
// the position, wheel and buttons (null pointers are skipped).
int report_mouse(SharedWindowState& w, int x, int y, bool inside, int* out_x, int* out_y,
                 int* out_wheel, int* out_buttons);

// set_mouse's move: false for x < 0 (the pointer stays where it is);
// otherwise true with x held at most at the right edge and y inside the
// window.
bool pointer_target(const SharedWindowState& w, int& x, int& y);

// set_mouse's cursor request: 0 to hide, 1 to show, or -1 when nothing is to
// change (cursor < 0, or the cursor is already as asked). Tracks cursor_shown.
int cursor_change(SharedWindowState& w, int cursor);

// The timed retrace wait: sleeps one frame at `rate` Hz, 16 ms when the rate
// is unknown (0).
void wait_one_frame(int rate);

// Marks every window line dirty, so the next refresh redraws everything.
// Does nothing without a screen.
void mark_all_dirty(ScreenContext* s);

// The frame-buffer lines from the first dirty one to the last, [first, end);
// empty (first == end) when none is dirty or there is no screen.
struct DirtyRange {
    int first, end;
};
DirtyRange dirty_range(const ScreenContext* s);
// Clears the dirty flag of every window line.
void clear_dirty(ScreenContext* s);

// The application became active or inactive: stores it; every key and mouse
// button counts as released, and every line is drawn again.
void activation_changed(SharedWindowState& w, ScreenContext* s, bool active);

// Sends all 256 entries of the screen's device palette to the display, in
// index order.
void send_whole_palette(const ScreenContext* s, void (*set_palette)(int, int, int, int));

// How a window layer reopens its display in the other mode.
struct ScreenSwitch {
    void (*close)();  // releases the display objects; may be null
    int (*open)();    // opens them for w.flags as they are now; 0 = done
    void (*set_palette)(int index, int red, int green, int blue);
};

// The full-screen switch (Alt+Enter, maximise): nothing while w.flags forbid
// switching. Otherwise the display reopens with the full-screen bit flipped;
// when that fails, it reopens in the mode it had. Either way it then gets the
// whole palette and every line again, and the window counts as active. True
// when a switch was tried.
bool switch_full_screen(SharedWindowState& w, const ScreenSwitch& layer, ScreenContext* s);

}  // namespace vq::display
