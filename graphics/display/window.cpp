/*
 * Implements the platform-free window state that both the program's thread and the window's thread
 * use. Palette and mouse fields are atomics, and the palette's changed mark is released after
 * entries are stored and acquired when taken. The helpers turn raw pointer positions, cursor
 * requests and refresh rates into driver answers. They also keep the per-line dirty flags that
 * tell a refresh what to redraw. switch_full_screen drives a layer's close and open hooks and
 * afterwards resends the palette and marks every line dirty.
 */
#include "graphics/display/window.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "runtime/platform.h"

namespace vq::display {

constexpr auto kRelaxed = std::memory_order_relaxed;

void PaletteStore::set(int index, int red, int green, int blue, uint8_t extra) {
    if (index < 0 || index > 255) return;
    // For example, set(3, 255, 128, 0) stores 0x000080FF; only each channel's low byte is kept.
    const uint32_t entry = static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                           static_cast<uint32_t>(blue & 0xFF) << 16 | static_cast<uint32_t>(extra) << 24;
    entries[index].store(entry, kRelaxed);
    changed.store(1, std::memory_order_release);
}

// Reading and clearing happen in one exchange, so a set made during the check is never lost.
bool PaletteStore::take_changed() { return changed.exchange(0, std::memory_order_acquire) != 0; }

void PaletteStore::clear() {
    for (auto& entry : entries) entry.store(0, kRelaxed);
    changed.store(0);
}

void MouseState::move_to(int to_x, int to_y) {
    x.store(to_x, kRelaxed);
    y.store(to_y, kRelaxed);
}

void MouseState::press(int button, bool down) {
    if (down) buttons.fetch_or(button, kRelaxed);
    else buttons.fetch_and(~button, kRelaxed);
}

void MouseState::turn_wheel(int delta) {
    // Any positive delta counts as one notch, so a delta of 120 adds 1.
    if (delta != 0) wheel.fetch_add(delta > 0 ? 1 : -1, kRelaxed);
}

void MouseState::clear() {
    x.store(0);
    y.store(0);
    inside.store(0);
    buttons.store(0);
    wheel.store(0);
}

void SharedWindowState::clear() {
    width = height = depth = refresh_rate = 0;
    std::memset(title, 0, sizeof title);
    flags.store(0);
    active.store(0);
    palette.clear();
    mouse.clear();
    cursor_shown = 1;
}

void SharedWindowState::set_window(const char* window_title, int window_width, int window_height,
                                   int window_depth, int requested_rate, int screen_flags) {
    width = window_width;
    height = window_height;
    depth = window_depth;
    refresh_rate = requested_rate;
    // Titles longer than 127 characters are cut, and the stored title always ends in a zero.
    std::snprintf(title, sizeof title, "%s", window_title ? window_title : "");
    flags.store(screen_flags);
}

int report_mouse(SharedWindowState& w, int x, int y, bool inside, int* out_x, int* out_y,
                 int* out_wheel, int* out_buttons) {
    if (!w.active.load(kRelaxed)) return -1;
    if (w.flags.load(kRelaxed) & kScreenFullScreen) {
        // max with 0 keeps the range valid for a zero size. For example, with width 640, x = 700
        // becomes 639 and x = -5 becomes 0.
        x = std::clamp(x, 0, std::max(w.width - 1, 0));
        y = std::clamp(y, 0, std::max(w.height - 1, 0));
    } else if (!inside || x < 0 || x >= w.width || y < 0 || y >= w.height) {
        // Leaving the window counts as releasing every button.
        w.mouse.buttons.store(0, kRelaxed);
        return -1;
    }
    if (out_x) *out_x = x;
    if (out_y) *out_y = y;
    if (out_wheel) *out_wheel = w.mouse.wheel.load(kRelaxed);
    if (out_buttons) *out_buttons = w.mouse.buttons.load(kRelaxed);
    return 0;
}

bool pointer_target(const SharedWindowState& w, int& x, int& y) {
    if (x < 0) return false;
    x = std::min(x, std::max(w.width - 1, 0));
    y = std::clamp(y, 0, std::max(w.height - 1, 0));
    return true;
}

int cursor_change(SharedWindowState& w, int cursor) {
    if (cursor == 0 && w.cursor_shown) {
        w.cursor_shown = 0;
        return 0;
    }
    if (cursor > 0 && !w.cursor_shown) {
        w.cursor_shown = 1;
        return 1;
    }
    return -1;
}

// Integer division rounds down, so 60 Hz sleeps 16 ms and 75 Hz sleeps 13 ms.
void wait_one_frame(int rate) { platform::sleep_ms(rate > 0 ? 1000 / rate : 16); }

namespace {

size_t window_lines(const ScreenContext* s) {
    // The dirty array holds one flag per window line, height times scanline_factor.
    return static_cast<size_t>(s->height) * static_cast<size_t>(s->scanline_factor);
}

}  // namespace

void mark_all_dirty(ScreenContext* s) {
    if (s && s->dirty) std::memset(s->dirty, 1, window_lines(s));
}

DirtyRange dirty_range(const ScreenContext* s) {
    if (!s || !s->dirty) return {0, 0};
    int first = 0;
    while (first < s->height && !s->dirty[first]) ++first;
    if (first == s->height) return {0, 0};
    int end = s->height;
    while (!s->dirty[end - 1]) --end;
    return {first, end};
}

void clear_dirty(ScreenContext* s) {
    if (s && s->dirty) std::memset(s->dirty, 0, window_lines(s));
}

void activation_changed(SharedWindowState& w, ScreenContext* s, bool active) {
    w.active.store(active ? 1 : 0, kRelaxed);
    // Only the first 128 key states are cleared.
    if (s && s->key_states) std::memset(s->key_states, 0, 128);
    w.mouse.buttons.store(0, kRelaxed);
    mark_all_dirty(s);
}

void send_whole_palette(const ScreenContext* s, void (*set_palette)(int, int, int, int)) {
    if (!s || !s->device_palette) return;
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = s->device_palette[i];  // red | green << 8 | blue << 16
        set_palette(i, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
}

bool switch_full_screen(SharedWindowState& w, const ScreenSwitch& layer, ScreenContext* s) {
    if (w.flags.load(kRelaxed) & kScreenNoSwitch) return false;
    if (layer.close) layer.close();
    w.flags.fetch_xor(kScreenFullScreen, kRelaxed);
    // If reopening fails, the display is closed again, the bit flipped back and the old mode
    // reopened; the result of that second open is not checked.
    if (layer.open() != 0) {
        if (layer.close) layer.close();
        w.flags.fetch_xor(kScreenFullScreen, kRelaxed);
        layer.open();
    }
    send_whole_palette(s, layer.set_palette);
    mark_all_dirty(s);
    w.active.store(1, kRelaxed);
    return true;
}

}  // namespace vq::display
