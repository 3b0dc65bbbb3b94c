/*
 * The shared window-layer rules share their last step: activation_changed and switch_full_screen
 * both finish with mark_all_dirty, so every dirty flag is set afterwards, and the switch also
 * resends the palette once the display is reopened, even when the reopen fell back to the old
 * mode.
 */
#include "graphics/display/window_rules.h"
#include <cstring>

namespace vq::display {

void mark_all_dirty(ScreenContext* s) {
    // The flag array is filled over height times scanline_factor bytes; for example, height 200
    // with factor 2 sets 400 flags.
    if (s && s->dirty)
        std::memset(s->dirty, 1, static_cast<size_t>(s->height) * static_cast<size_t>(s->scanline_factor));
}

void activation_changed(ScreenContext* s, std::atomic<int>& mouse_buttons) {
    // Clears all 128 key-state bytes, the same 0-127 scan-code range that key_down reads.
    if (s && s->key_states) std::memset(s->key_states, 0, 128);
    mouse_buttons.store(0, std::memory_order_relaxed);
    mark_all_dirty(s);
}

void send_whole_palette(const ScreenContext* s, void (*set_palette)(int, int, int, int)) {
    if (!s || !s->device_palette) return;
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = s->device_palette[i];  // red | green << 8 | blue << 16
        set_palette(i, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
}

bool switch_full_screen(int flags, const ScreenSwitch& layer, ScreenContext* s) {
    if (flags & kScreenNoSwitch) return false;
    if (layer.close) layer.close();
    layer.flip_full_screen();
    if (layer.open() != 0) {
        if (layer.close) layer.close();
        layer.flip_full_screen();
        layer.open();
    }
    send_whole_palette(s, layer.set_palette);
    mark_all_dirty(s);
    return true;
}

}  // namespace vq::display
