// What both window layers do alike: the dirty marks of a full redraw, the
// activation rule, the palette sent again, and the full-screen switch.
#pragma once
#include <atomic>
#include "vq/graphics.h"

namespace vq::display {

// Marks every window line dirty, so the next refresh redraws everything.
// Does nothing without a screen.
void mark_all_dirty(ScreenContext* s);

// The application became active or inactive: every key and mouse button
// counts as released, and every line is drawn again.
void activation_changed(ScreenContext* s, std::atomic<int>& mouse_buttons);

// Sends all 256 entries of the screen's device palette to the display, in
// index order.
void send_whole_palette(const ScreenContext* s, void (*set_palette)(int, int, int, int));

// How a window layer reopens its display in the other mode.
struct ScreenSwitch {
    void (*close)();             // releases the display objects; may be null
    int (*open)();               // opens them for the flags as they are now; 0 = done
    void (*flip_full_screen)();  // flips the full-screen bit of the layer's flags
    void (*set_palette)(int index, int red, int green, int blue);
};

// The full-screen switch (Alt+Enter, maximise): nothing while `flags` forbid
// switching. Otherwise the display reopens with the full-screen bit flipped;
// when that fails, it reopens in the mode it had. Either way it then gets the
// whole palette and every line again. True when a switch was tried.
bool switch_full_screen(int flags, const ScreenSwitch& layer, ScreenContext* s);

}  // namespace vq::display
