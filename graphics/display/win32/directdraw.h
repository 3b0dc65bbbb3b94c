// The decisions of the "DirectX" driver that depend on no display: the
// blitter for a surface's pixel format, the full-screen mode search and the
// key-state array from DirectInput's keyboard state.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <cstdint>

namespace vq::win32 {

// The cooperative level of the DirectDraw object: exclusive full screen or
// normal, and always multithreaded, since the program's thread (vertical
// blank, mode list) and the refresh thread use the object at the same time.
DWORD cooperative_level(bool full_screen);

// Bits per pixel of a display mode or surface, 16-bit 5-5-5 counted as 15.
int mode_depth(const DDPIXELFORMAT& format);

// The surface blitter's destination type (8, 15, 16, 24, 32) and channel
// order for a surface of this pixel format.
void surface_blitter_type(const DDPIXELFORMAT& format, int& type, bool& red_low);

// Tries one display mode; true when it was set. `mode_flags` carries
// DDSDM_STANDARDVGAMODE for 320 x 200 at 8 bits.
using SetModeFunction = bool (*)(void* context, int width, int height, int depth, int refresh_rate,
                                 unsigned mode_flags);

// Full-screen mode search: the screen's size at its depth, then at the
// depth's alternative (15/16, 24/32), then the same at each taller standard
// height (240, 480, 600, 768, 1024) above it. The width never changes. On
// success `mode_height` is the height that was set.
bool search_display_mode(int width, int height, int depth, int refresh_rate, SetModeFunction set_mode,
                         void* context, int& mode_height);

// The 128-entry key-state array from a 256-byte keyboard state: entry i is 1
// when key i or its extended twin i + 128 is down.
void key_states_from_keyboard(const uint8_t* keys, uint8_t* states);

}  // namespace vq::win32
