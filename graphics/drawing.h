// What every drawing operation does around its writes: the driver's lock and
// the dirty marks of the visible page.
#pragma once
#include "vq/graphics.h"

namespace vq {

// Lock protocol of every drawing operation: begin_draw takes the driver's lock
// unless an outer operation holds it (kFlagLocked / kFlagLockOwned); end_draw
// releases it only when begin_draw took it. Pairs nest: only the outermost
// end_draw releases.
void begin_draw();
void end_draw();

// True while the drawing target is the visible page (its writes must mark
// lines dirty).
inline bool target_is_visible(const ScreenContext* s) { return s->lines[0] == s->visible_pixels; }
// Sets `count` dirty flags from line `first` to 1 (cut to the screen).
void mark_lines_dirty(ScreenContext* s, int first, int count);

// Where clear_screen reads the view-print range: the console's
// view_print_range unless a test puts its own source here.
extern void (*read_view_print_range)(int* first, int* last);

}  // namespace vq
