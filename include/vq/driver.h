// The display driver record: how the graphics core reaches a display. For
// authors of display drivers; a program never calls these slots (it chooses a
// display with the screen flags and the VQGFX environment variable).
#pragma once
#include <cstdint>
#include "vq/graphics.h"

namespace vq {

struct StringDescriptor;

// Sixteen pointer-sized slots in fixed order: a name, eleven operations and
// four reserved nulls. lock, unlock and set_palette are called without a
// test (give empty ones when not needed); wait_vsync, get_mouse, set_mouse,
// set_window_title, fetch_modes and flip may be null (not supported).
struct DisplayDriver {
    // Compared, ignoring case, with the VQGFX environment variable.
    const char* name;
    // Opens the display: height counts window lines (frame-buffer lines x the
    // mode's scanline repetition); depth is 1-8, 16 or 32; refresh_rate in Hz
    // or 0; flags are the kScreen... bits. 0 on success.
    int (*init)(const char* title, int width, int height, int depth, int refresh_rate, int flags);
    // Closes what init opened and stops the driver's thread.
    void (*exit)();
    // Guard the visible page, the dirty-line flags and the key queue against
    // the driver's refresh.
    void (*lock)();
    void (*unlock)();
    // One palette entry, components 0-255.
    void (*set_palette)(int index, int red, int green, int blue);
    // Blocks until the next vertical retrace or an equivalent pause.
    void (*wait_vsync)();
    // 0 and the pointer's state, or -1 when it is not available.
    int (*get_mouse)(int* x, int* y, int* wheel, int* buttons);
    // Moves the pointer (x < 0: stays) and shows (cursor > 0) or hides (0) it.
    void (*set_mouse)(int x, int y, int cursor);
    void (*set_window_title)(const char* title);
    // The display modes of a depth as width << 16 | height, malloc'ed (the
    // caller frees it); null and count 0 when there are none.
    uint32_t* (*fetch_modes)(int depth, int* count);
    // Presents the frame the program drew itself (OpenGL screens).
    void (*flip)();
    void* reserved[4];
};

}  // namespace vq
