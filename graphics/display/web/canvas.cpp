// The "Canvas" driver: shows the visible page in the web page's canvas. The
// program has the page's only thread, so the driver has no thread of its
// own: whenever the program yields to the page (sleeps, key waits, and at the
// end of a drawing operation once a frame's time has passed), the driver
// converts the dirty lines, puts them into the canvas, and takes the page's
// keys, focus and pointer.
#include <emscripten.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "graphics/display/blitters.h"
#include "graphics/display/key_states.h"
#include "graphics/display/web/drivers.h"
#include "graphics/display/window.h"
#include "runtime/web/browser.h"
#include "runtime/web/keyboard.h"
#include "runtime/virtual_keys.h"
#include "vq/console.h"
#include "vq/keys.h"

namespace vq {

namespace {

constexpr int kFrameMs = 16;  // the page's frames come at about 60 Hz

// The shared window state (size, activation, palette store, mouse) and what
// only a canvas needs beside it.
struct CanvasState : display::SharedWindowState {
    ScreenContext* screen;  // null for a driver opened without a screen
    SurfaceBlitter blitter;
    uint8_t* image;         // the canvas picture, RGBA, width x height
    uint8_t held[browser::kPcKeyCount];  // virtual key of each physical key down, else 0
};

CanvasState canvas;

EM_JS(void, open_canvas, (int width, int height, const char* title), {
    var page = Module["vqPage"];
    if (page && page.openCanvas) page.openCanvas(width, height, UTF8ToString(title));
});
EM_JS(void, put_canvas_lines, (const uint8_t* pixels, int width, int first, int count), {
    var page = Module["vqPage"];
    if (page && page.drawCanvas)
        page.drawCanvas(HEAPU8.subarray(pixels, pixels + width * count * 4), width, first, count);
});
EM_JS(void, close_canvas, (), {
    var page = Module["vqPage"];
    if (page && page.closeCanvas) page.closeCanvas();
});
EM_JS(void, set_page_title, (const char* title), {
    var page = Module["vqPage"];
    if (page && page.setTitle) page.setTitle(UTF8ToString(title));
});
EM_JS(void, show_pointer, (int shown), {
    var page = Module["vqPage"];
    if (page && page.showPointer) page.showPointer(shown != 0);
});

// Converts the dirty lines of the visible page and puts them into the canvas.
void paint() {
    ScreenContext* s = canvas.screen;
    if (!s || !canvas.blitter || !canvas.image) return;
    // The picture holds colours, not indices: a palette change redraws all.
    if (canvas.palette.take_changed()) display::mark_all_dirty(s);
    const display::DirtyRange lines = display::dirty_range(s);
    if (lines.first == lines.end) return;
    const int pitch = canvas.width * 4;
    canvas.blitter(canvas.image, pitch);
    display::clear_dirty(s);
    int begin = lines.first * s->scanline_factor, end = lines.end * s->scanline_factor;
    if (end > canvas.height) end = canvas.height;
    if (begin >= end) return;
    // The blitter leaves the fourth byte alone; the canvas needs it opaque.
    uint8_t* line = canvas.image + static_cast<size_t>(begin) * pitch;
    for (size_t i = 3; i < static_cast<size_t>(end - begin) * pitch; i += 4) line[i] = 0xFF;
    put_canvas_lines(line, canvas.width, begin, end - begin);
}

void activate(int active) {
    std::memset(canvas.held, 0, sizeof canvas.held);
    display::activation_changed(canvas, canvas.screen, active != 0);
}

void update_key_states() {
    if (!canvas.screen || !canvas.active) return;
    bool down[256] = {};
    for (const uint8_t vk : canvas.held)
        if (vk) down[vk] = true;
    display::fill_key_states(down, canvas.screen->key_states);
}

void key_pressed(const browser::PageEvent& event) {
    using namespace browser;
    const bool alt = event.modifiers & kModAlt, ctrl = event.modifiers & kModCtrl;
    const PcKey key = pc_key(event.code, event.modifiers & kModNumLock);
    if (!key.scan) return;
    const bool system_key = alt && !ctrl;
    // Alt+Enter switches to full screen elsewhere; a page cannot do that for
    // a program, so the key does nothing, as it does where switching is off.
    if (system_key && key.vk == kVkReturn) return;
    if (system_key && !canvas.active) return;
    const int ch = key_character(key, event.character, event.modifiers);
    const int code = translate_key_event(static_cast<char>(ch), key.scan, key.vk,
                                         control_key_state(event.modifiers, key.extended));
    if (code > 255) post_key(code);
    else if (!system_key && ch > 0) post_key(ch);
}

void take_event(const browser::PageEvent& event) {
    using namespace browser;
    switch (event.type) {
    case kEventKeyDown:
    case kEventKeyUp: {
        const int index = pc_key_index(event.code);
        if (index >= 0)
            canvas.held[index] = event.type == kEventKeyDown ? pc_key(event.code, event.modifiers & kModNumLock).vk : 0;
        if (event.type == kEventKeyDown) key_pressed(event);
        update_key_states();
        break;
    }
    case kEventFocus: activate(1); break;
    case kEventBlur: activate(0); break;
    case kEventClose: post_key(kKeyClose); break;
    case kEventMouse:
        canvas.mouse.move_to(event.x, event.y);
        canvas.mouse.inside.store(1, std::memory_order_relaxed);  // the page reports it over the canvas
        canvas.mouse.buttons.store(event.buttons & 7, std::memory_order_relaxed);
        canvas.mouse.wheel.fetch_add(event.wheel, std::memory_order_relaxed);
        break;
    default: break;
    }
}

const browser::PageClient canvas_client = {.event = take_event, .paint = paint};

void canvas_exit() {
    // The last picture stays in the page until the console shows something.
    paint();
    if (canvas.image) close_canvas();
    browser::set_client(nullptr);
    std::free(canvas.image);
    canvas.image = nullptr;
    canvas.blitter = nullptr;
    canvas.screen = nullptr;
}

int canvas_init(const char* title, int width, int height, int, int, int flags) {
    if (flags & kScreenOpenGL) return -1;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
    // A canvas is never full screen.
    canvas.clear();
    canvas.set_window(title, width, height, 32, 0, flags & ~kScreenFullScreen);
    canvas.screen = current_screen();
    canvas.blitter = nullptr;
    // Red in the low byte: the bytes in memory are red, green, blue, alpha.
    if (canvas.screen) {
        canvas.blitter = select_blitter(32, true);
        if (!canvas.blitter) return -1;
    }
    canvas.image = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(height), static_cast<size_t>(width) * 4));
    if (!canvas.image) return -1;
    std::memset(canvas.held, 0, sizeof canvas.held);
    // Active from the start, as a window that just opened is.
    canvas.active = 1;
    open_canvas(width, height, title ? title : "");
    browser::set_client(&canvas_client);
    display::mark_all_dirty(canvas.screen);
    if (canvas.screen) canvas.screen->refresh_rate = 1000 / kFrameMs;
    return 0;
}

void canvas_lock() {}
// The end of every drawing operation: the page gets the thread when it is due.
void canvas_unlock() {
    if (canvas.image) browser::yield_if_due();
}

void canvas_set_palette(int index, int red, int green, int blue) {
    canvas.palette.set(index, red, green, blue);
}

void canvas_wait_vsync() { browser::yield(kFrameMs); }

int canvas_get_mouse(int* x, int* y, int* wheel, int* buttons) {
    return display::report_mouse(canvas, canvas.mouse.x.load(std::memory_order_relaxed),
                                 canvas.mouse.y.load(std::memory_order_relaxed),
                                 canvas.mouse.inside.load(std::memory_order_relaxed), x, y, wheel, buttons);
}

// A page cannot move the pointer; it can hide it over the canvas.
void canvas_set_mouse(int, int, int cursor) {
    if (cursor >= 0) show_pointer(cursor);
}

void canvas_set_window_title(const char* title) { set_page_title(title ? title : ""); }

}  // namespace

const DisplayDriver canvas_driver = {
    .name = "Canvas",
    .init = canvas_init,
    .exit = canvas_exit,
    .lock = canvas_lock,
    .unlock = canvas_unlock,
    .set_palette = canvas_set_palette,
    .wait_vsync = canvas_wait_vsync,
    .get_mouse = canvas_get_mouse,
    .set_mouse = canvas_set_mouse,
    .set_window_title = canvas_set_window_title,
};

}  // namespace vq
