// The mouse operations of the hook table: the driver's pointer, read and
// moved under the drawing lock.
#include "graphics/drawing.h"
#include "graphics/mouse.h"
#include "graphics/screen_state.h"
#include "runtime/errors.h"
#include "vq/console.h"

namespace vq {

int get_mouse_state(int* x, int* y, int* wheel, int* buttons) {
    int local_wheel, local_buttons;
    if (!wheel) wheel = &local_wheel;
    if (!buttons) buttons = &local_buttons;
    ScreenContext* s = screen_context;
    // The driver is asked only when x and y are both given; otherwise the call fails at once.
    if (s && s->driver->get_mouse && x && y) {
        begin_draw();
        const int r = s->driver->get_mouse(x, y, wheel, buttons);
        end_draw();
        // A nonzero driver result falls through to the -1 values and the illegal-call error.
        if (r == 0) return report_error(0);
    }
    if (x) *x = -1;
    if (y) *y = -1;
    *wheel = -1;
    *buttons = -1;
    return report_error(kErrIllegalCall);
}

int set_mouse_state(int x, int y, int cursor) {
    ScreenContext* s = screen_context;
    // Hiding or moving the pointer needs a driver that can set it; otherwise it is an illegal
    // call.
    if (!s || !s->driver->set_mouse) return report_error(kErrIllegalCall);
    begin_draw();
    s->driver->set_mouse(x, y, cursor);
    end_draw();
    return report_error(0);
}

}  // namespace vq
