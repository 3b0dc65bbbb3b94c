// The "OpenGL" driver: for programs that draw with OpenGL themselves. It opens
// a window with an OpenGL context made current on the program's thread, starts
// no thread, and handles the window's events in `flip`, which also presents
// the frame. It does not show the frame buffer.
#include <SDL.h>
#include <cstdlib>
#include "graphics/display/sdl/drivers.h"
#include "graphics/display/sdl/window.h"

namespace vq::sdl {

namespace {

// video_started records whether this driver started SDL video, so gl_exit stops only what gl_init
// started. context stays null until creation succeeds.
struct OpenGlState {
    bool video_started;
    SDL_GLContext context;
};

// A single instance shared by init, exit and flip; gl_init zeroes it on every call.
OpenGlState gl;

// The display mode closest to the screen's size, depth and refresh rate;
// false when the display has none.
bool full_screen_mode(SDL_DisplayMode* mode) {
    const WindowState& w = window_state;
    SDL_DisplayMode want{};
    // Depths of 16 bits or less ask for a 5-6-5 format, deeper ones for 8-8-8; SDL then picks the
    // closest mode it offers.
    want.format = w.depth <= 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    want.w = w.width;
    want.h = w.height;
    want.refresh_rate = w.refresh_rate;
    // A window on an unknown display, where the index is negative, falls back to display 0.
    const int display = w.window ? SDL_GetWindowDisplayIndex(w.window) : 0;
    return SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, mode) != nullptr;
}

// gl_init installs this in window_state and also calls it itself. It reads the full-screen bit
// from the shared flags.
int switch_screen() {
    WindowState& w = window_state;
    if (w.flags.load(std::memory_order_relaxed) & kScreenFullScreen) {
        SDL_DisplayMode mode;
        // Finds the mode, sets it, then enters full screen; the first step that fails returns -1.
        if (!full_screen_mode(&mode) || SDL_SetWindowDisplayMode(w.window, &mode) != 0 ||
            SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN) != 0)
            return -1;
        return 0;
    }
    // Going back to windowed mode restores the requested size and centres the window.
    if (SDL_SetWindowFullscreen(w.window, 0) != 0) return -1;
    SDL_SetWindowSize(w.window, w.width, w.height);
    SDL_SetWindowPosition(w.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return 0;
}

// Creates the window with the best pixel format that the display offers for
// the request: the depth buffer, stencil and accumulation buffers are given up
// step by step, as a pixel-format choice would.
SDL_Window* create_window(int flags) {
    const WindowState& w = window_state;
    const int stencil = flags & kScreenStencil ? 8 : 0;
    const int accum = flags & kScreenAccum ? 8 : 0;
    struct Request {
        int depth_bits, stencil_bits, accum_bits;
    };
    // Tried in order. With both stencil and accum flags set, it first asks for depth 32/24/16 with
    // both buffers, then 24/16 without accum, then 24/16 with neither, so accum is dropped before
    // stencil.
    const Request requests[] = {
        {32, stencil, accum}, {24, stencil, accum}, {16, stencil, accum},
        {24, stencil, 0},     {16, stencil, 0},     {24, 0, 0},
        {16, 0, 0},
    };
    const int color = w.depth <= 16 ? 5 : 8;
    for (const Request& r : requests) {
        // Resetting before each attempt stops one attempt's attributes from carrying over into the
        // next.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, color);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, w.depth <= 16 ? 6 : 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, color);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, r.depth_bits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, r.stencil_bits);
        SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, r.accum_bits);
        SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, r.accum_bits);
        SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, r.accum_bits);
        SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, r.accum_bits);
        // The window is created hidden; gl_init shows it only after any full-screen switch.
        if (SDL_Window* window = SDL_CreateWindow(w.title, SDL_WINDOWPOS_CENTERED,
                                                  SDL_WINDOWPOS_CENTERED, w.width, w.height,
                                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN))
            return window;
    }
    return nullptr;
}

// try_driver calls this after a refused init, so each step checks what actually exists. The
// context is released before deletion, and video is stopped last.
void gl_exit() {
    WindowState& w = window_state;
    if (gl.context) {
        SDL_GL_MakeCurrent(w.window, nullptr);
        SDL_GL_DeleteContext(gl.context);
        gl.context = nullptr;
    }
    if (w.window) SDL_DestroyWindow(w.window);  // also restores the display mode
    w.window = nullptr;
    if (gl.video_started) stop_video();
    gl.video_started = false;
    w.active.store(0, std::memory_order_relaxed);
}

int gl_init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    // Resetting before the checks means a refused init still leaves the shared state reset. Depths
    // below 8 are raised to 8.
    reset_window_state(title, width, height, depth < 8 ? 8 : depth, refresh_rate, flags);
    gl = OpenGlState{};
    // This driver serves only screens that set kScreenOpenGL.
    if (!(flags & kScreenOpenGL)) return -1;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
    WindowState& w = window_state;
    w.screen = current_screen();
    w.owner_thread = false;
    w.switch_screen = switch_screen;
    // video_started is set only once start_video succeeds, so gl_exit does not stop video it never
    // started.
    if (!start_video()) return -1;
    gl.video_started = true;
    w.window = create_window(flags);
    if (!w.window) return -1;
    if ((flags & kScreenFullScreen) && switch_screen() != 0) return -1;
    SDL_ShowWindow(w.window);
    // The context is created after the window is shown and made current on the calling thread,
    // which is the thread that later calls flip.
    gl.context = SDL_GL_CreateContext(w.window);
    if (!gl.context || SDL_GL_MakeCurrent(w.window, gl.context) != 0) return -1;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(w.window);
    // The display's actual refresh rate replaces the requested one, both in window_state and on
    // the screen when there is one.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
        w.display_rate.store(mode.refresh_rate, std::memory_order_relaxed);
        if (w.screen) w.screen->refresh_rate = mode.refresh_rate;
    }
    // Turns on SDL text input events, which handle_event receives during flip.
    SDL_StartTextInput();
    w.active.store(1, std::memory_order_relaxed);
    return 0;
}

// Per frame: pending requests are applied, every queued event is handled, key states are read, and
// only then is the frame swapped.
void gl_flip() {
    WindowState& w = window_state;
    // Before init succeeds or after exit there is no window, and flip does nothing.
    if (!w.window) return;
    apply_requests();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
    read_key_states();
    SDL_GL_SwapWindow(w.window);
}

// Bits per pixel of a display format as the display settings count them.
int format_depth(Uint32 format) {
    // Formats stored in 4 bytes count as 32 bits. For example, SDL_PIXELFORMAT_RGB888 has 24 bits
    // per pixel but reports 32 here.
    if (SDL_BYTESPERPIXEL(format) == 4) return 32;
    if (SDL_BYTESPERPIXEL(format) == 3) return 24;
    return SDL_BITSPERPIXEL(format);
}

uint32_t* gl_fetch_modes(int depth, int* count) {
    if (count) *count = 0;
    // If video is not running yet, it is started only for this query and stopped again before
    // returning.
    const bool temporary = !SDL_WasInit(SDL_INIT_VIDEO);
    if (temporary && !start_video()) return nullptr;
    uint32_t* modes = nullptr;
    int found = 0;
    const int n = SDL_GetNumDisplayModes(0);
    // Sized for every mode but filled only with those of the requested depth. The array comes from
    // malloc.
    if (n > 0) modes = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(uint32_t)));
    for (int i = 0; modes && i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || format_depth(mode.format) != depth) continue;
        // Width goes in the high 16 bits and height in the low 16 bits. For example, 1920x1080
        // packs to 0x07800438.
        modes[found++] = static_cast<uint32_t>(mode.w & 0xFFFF) << 16 | static_cast<uint32_t>(mode.h & 0xFFFF);
    }
    // With no mode matching, the array is freed and null is returned with a count of 0.
    if (found == 0) {
        std::free(modes);
        modes = nullptr;
    }
    if (temporary) stop_video();
    if (count) *count = found;
    return modes;
}

}  // namespace

constinit const DisplayDriver opengl_driver = display::with_window_slots(
    {
        .name = "OpenGL",
        .init = gl_init,
        .exit = gl_exit,
        .fetch_modes = gl_fetch_modes,
        .flip = gl_flip,
    },
    display::without_frame_buffer(kWindowSlots));

}  // namespace vq::sdl
