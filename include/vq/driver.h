// The display driver record: how the graphics core reaches a display. For
// authors of display drivers; a program never calls these slots (it chooses a
// display with the screen flags and the VQGFX environment variable).
#pragma once
#include <cstdint>
#include "vq/graphics.h"

namespace vq {

struct StringDescriptor;

// A display driver: a name and eleven operations in fixed slot order, then
// four reserved nulls. Records are constant and written with named fields.
//
// Threads: the program's thread calls every slot. A driver may run a thread
// of its own (a refresh thread that copies the visible page to the window);
// from the moment init returns, that thread reads the frame buffer, the
// dirty-line flags and the key queue, and lock/unlock are the only guard.
//
// Required in every record: name, lock, unlock, set_palette (called without
// a test; a driver that needs none gives empty operations), and init and exit
// in every driver of the platform's list. The other slots may be null: the
// caller then does nothing.
//
// A new driver provides: the record, filled by name, in its platform's
// folder; an init that refuses (non-zero) what it cannot show, so that the
// selection passes go on to the next driver (a display that would show
// nothing refuses too); an exit that undoes any partial init and is safe to
// call after every failure point and twice; and its entry in the platform's
// driver list (graphics/display/<platform>/drivers.cpp), in the order of trial.
// A driver that shows a window builds on its platform's window layer, and a
// new platform's window layer on graphics/display/window.h: the window state
// (palette store, mouse, activation, the full-screen switch) and the slots
// every window driver shares, which with_window_slots fills into the record.
struct DisplayDriver {
    // Compared with VQGFX without regard to case.
    const char* name = nullptr;
    // Opens the display: `height` is in window lines (frame-buffer height x
    // scanline factor), `refresh_rate` in Hz (0 = any), `flags` the kScreen
    // flags of vq/graphics.h. Returns 0 when the display is open; any other value is a
    // refusal, after which the caller calls exit at once.
    int (*init)(const char* title, int width, int height, int depth, int refresh_rate,
                int flags) = nullptr;
    // Closes everything init opened and stops the driver's thread. Called
    // before a new screen is set up, when the screen closes (also at the
    // program's end) and after a refused init. May be null only in a driver
    // whose init is never called (Null).
    void (*exit)() = nullptr;
    // Enter and leave the section that guards the frame buffer, the dirty-line
    // flags and the key queue against the driver's thread. Not re-entrant:
    // the core locks once per operation, however deeply its steps nest.
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
    // Changes one entry of the display's colour table: index 0-255, each
    // channel 0-255.
    void (*set_palette)(int index, int red, int green, int blue) = nullptr;
    // Blocks until the next vertical retrace, or sleeps as long as one frame.
    void (*wait_vsync)() = nullptr;
    // 0 and the pointer's position (window pixels), wheel count and buttons
    // (bit 0 left, 1 right, 2 middle) while the pointer is over the active
    // window; -1 otherwise. Null pointers are skipped.
    int (*get_mouse)(int* x, int* y, int* wheel, int* buttons) = nullptr;
    // Moves the pointer (x < 0: leaves it) and shows it (cursor > 0), hides
    // it (cursor = 0) or leaves its visibility (cursor < 0).
    void (*set_mouse)(int x, int y, int cursor) = nullptr;
    // Sets the caption of the window.
    void (*set_window_title)(const char* title) = nullptr;
    // The display modes of `depth` bits: a new array of width << 16 | height
    // entries, allocated with malloc and freed by the caller with free, and
    // their number in *count; null and 0 when there are none.
    uint32_t* (*fetch_modes)(int depth, int* count) = nullptr;
    // Presents the frame that the program drew itself (OpenGL); the driver
    // also handles the window's events here, since it has no thread.
    void (*flip)() = nullptr;
    void* reserved[4] = {};  // always null
};

}  // namespace vq
