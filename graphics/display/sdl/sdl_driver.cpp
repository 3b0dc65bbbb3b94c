// The "SDL" driver: shows the visible page in an SDL window. A refresh thread
// owns SDL's video subsystem, the window, a renderer and a streaming texture;
// every 10 ms it converts the dirty lines under the display lock, handles the
// window's events, and presents the picture after releasing the lock, so the
// program's thread never waits for the display.
#include <SDL.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include "graphics/display/blitters.h"
#include "graphics/display/sdl/drivers.h"
#include "graphics/display/sdl/window.h"
#include "graphics/display/window.h"
#include "runtime/platform.h"

namespace vq::sdl {

namespace {

constexpr int kCycleMs = 10;

struct SdlDriverState {
    std::thread thread;
    std::atomic<bool> running;
    // Start signal: 0 while the window opens, 1 opened, -1 failed.
    std::mutex start_mutex;
    std::condition_variable start_signal;
    int start_result;

    // Refresh-thread state.
    bool video_started;
    SDL_Texture* texture;
    SurfaceBlitter blitter;
    uint8_t* image;      // the texture's picture, width x window lines, 32 bits
    int image_pitch;
    int upload_first, upload_end;  // window lines to upload; empty when equal
};

SdlDriverState driver;

void signal_start(int result) {
    {
        std::lock_guard<std::mutex> guard(driver.start_mutex);
        driver.start_result = result;
    }
    driver.start_signal.notify_one();
}

int switch_screen() {
    WindowState& w = window_state;
    const bool full = w.flags.load(std::memory_order_relaxed) & kScreenFullScreen;
    if (SDL_SetWindowFullscreen(w.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return -1;
    if (!full) {
        SDL_SetWindowSize(w.window, w.width, w.height);
        SDL_SetWindowPosition(w.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    return 0;
}

int open_window() {
    WindowState& w = window_state;
    if (!start_video()) return -1;
    driver.video_started = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    const int flags = w.flags.load(std::memory_order_relaxed);
    // Hidden until it is set up: the renderer may replace the system's
    // window with one that suits it, and nobody should see the first one.
    Uint32 window_flags = SDL_WINDOW_HIDDEN;
    if (!(flags & kScreenNoSwitch)) window_flags |= SDL_WINDOW_RESIZABLE;
    if (flags & kScreenFullScreen) window_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(w.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w.width,
                                w.height, window_flags);
    if (!w.window) return -1;
    SDL_SetWindowMinimumSize(w.window, w.width, w.height);
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) return -1;
    // The picture keeps its aspect ratio and grows by whole multiples.
    SDL_RenderSetLogicalSize(w.renderer, w.width, w.height);
    SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
    driver.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, w.width, w.height);
    if (!driver.texture) return -1;
    SDL_SetTextureBlendMode(driver.texture, SDL_BLENDMODE_NONE);

    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(w.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
        w.display_rate.store(mode.refresh_rate, std::memory_order_relaxed);
    SDL_ShowWindow(w.window);
    SDL_StartTextInput();
    driver.upload_first = 0;
    driver.upload_end = w.height;
    w.repaint = true;
    return 0;
}

void close_window() {
    WindowState& w = window_state;
    if (driver.texture) SDL_DestroyTexture(driver.texture);
    driver.texture = nullptr;
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    w.renderer = nullptr;
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
}

// Converts the dirty lines of the visible page into the picture and clears
// the flags. Runs under the display lock.
void convert_dirty_lines() {
    ScreenContext* s = window_state.screen;
    if (!s || !driver.blitter) return;
    const display::DirtyRange lines = display::dirty_range(s);
    if (lines.first == lines.end) return;
    driver.blitter(driver.image, driver.image_pitch);
    display::clear_dirty(s);
    const int begin = lines.first * s->scanline_factor, end = lines.end * s->scanline_factor;
    if (driver.upload_first == driver.upload_end) {
        driver.upload_first = begin;
        driver.upload_end = end;
    } else {
        if (begin < driver.upload_first) driver.upload_first = begin;
        if (end > driver.upload_end) driver.upload_end = end;
    }
}

void refresh_cycle() {
    // The texture holds colours, not indices: a palette change redraws all.
    if (window_state.palette.take_changed())
        display::mark_all_dirty(window_state.screen);
    convert_dirty_lines();
    read_key_states();
    apply_requests();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

// Uploads what changed and shows it; runs outside the lock.
void present() {
    WindowState& w = window_state;
    if (driver.upload_first < driver.upload_end) {
        SDL_Rect rect{0, driver.upload_first, w.width, driver.upload_end - driver.upload_first};
        SDL_UpdateTexture(driver.texture, &rect,
                          driver.image + static_cast<size_t>(driver.upload_first) * driver.image_pitch,
                          driver.image_pitch);
        driver.upload_first = driver.upload_end = 0;
        w.repaint = true;
    }
    if (!w.repaint) return;
    w.repaint = false;
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, driver.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

void refresh_thread() {
    if (open_window() != 0) {
        close_window();
        SDL_TLSCleanup();
        signal_start(-1);
        return;
    }
    lock();
    display::mark_all_dirty(window_state.screen);
    unlock();
    // Active before the program goes on, as a window that just opened is.
    window_state.active.store(1, std::memory_order_relaxed);
    signal_start(1);
    while (driver.running.load(std::memory_order_acquire)) {
        lock();
        refresh_cycle();
        unlock();
        present();
        platform::sleep_ms(kCycleMs);
    }
    close_window();
    SDL_TLSCleanup();  // SDL keeps per-thread data that only its own threads free
}

void sdl_exit() {
    driver.running.store(false, std::memory_order_release);
    if (driver.thread.joinable()) driver.thread.join();
    // With the refresh thread gone, SDL's video is shut down from here.
    if (driver.video_started) stop_video();
    driver.video_started = false;
    std::free(driver.image);
    driver.image = nullptr;
    driver.blitter = nullptr;
}

int sdl_init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    reset_window_state(title, width, height, depth < 8 ? 8 : depth, refresh_rate, flags);
    if (flags & kScreenOpenGL) return -1;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
    WindowState& w = window_state;
    w.screen = current_screen();
    w.owner_thread = true;
    w.switch_screen = switch_screen;
    driver.blitter = nullptr;
    if (w.screen) {
        driver.blitter = select_blitter(32, false);
        if (!driver.blitter) return -1;
    }
    driver.image_pitch = width * 4;
    driver.image = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(height), static_cast<size_t>(driver.image_pitch)));
    if (!driver.image) return -1;
    driver.start_result = 0;
    driver.video_started = false;
    driver.texture = nullptr;
    driver.upload_first = driver.upload_end = 0;
    driver.running.store(true, std::memory_order_release);
    try {
        driver.thread = std::thread(refresh_thread);
    } catch (...) {
        return -1;
    }
    std::unique_lock<std::mutex> guard(driver.start_mutex);
    driver.start_signal.wait(guard, [] { return driver.start_result != 0; });
    if (driver.start_result < 0) return -1;
    if (w.screen) w.screen->refresh_rate = w.display_rate.load(std::memory_order_relaxed);
    return 0;
}

}  // namespace

constinit const DisplayDriver sdl_driver = display::with_window_slots(
    {
        .name = "SDL",
        .init = sdl_init,
        .exit = sdl_exit,
    },
    kWindowSlots);

}  // namespace vq::sdl
