// Palettes: the default palette of each mode, the attribute maps of the old
// four- and sixteen-colour modes, and set_palette_entry.
#include "graphics/drawing.h"
#include "graphics/screen_state.h"

namespace vq {

namespace {

struct AttributeMap {
    int size;
    uint8_t entries[16];
};

constexpr AttributeMap kMode1Maps[4] = {
    {4, {0, 11, 13, 15}}, {4, {0, 10, 12, 14}}, {4, {0, 3, 5, 7}}, {4, {0, 2, 4, 6}}};
constexpr AttributeMap kMode2Map = {2, {0, 15}};
constexpr AttributeMap kIdentityMap = {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
constexpr AttributeMap kMode9Map = {16, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}};

// The map that a palette reset installs; `index` (-1 ... -4 or lower) picks
// one of mode 1's four. Modes with a small palette and no map of their own
// (10 and 11) get the identity, so that the map tells what every index shows
// there too. Null for the 256-colour modes.
const AttributeMap* attribute_map_for(int mode, int index) {
    switch (mode) {
    case 1:
        return &kMode1Maps[index <= -4 ? 3 : -index - 1];
    case 2:
        return &kMode2Map;
    case 7:
    case 8:
    case 10:
    case 11:
        return &kIdentityMap;
    case 9:
        return &kMode9Map;
    default:
        return nullptr;
    }
}

// 6-bit to 8-bit widening: truncate(c * K) with K the double
// 0x401030C30C30C30C (just below 255/63), the product taken exactly. K is
// mantissa * 2^-shift, so the exact product truncates to an integer shift.
constexpr uint64_t kWidenBits = 0x401030C30C30C30Cull;
constexpr uint64_t kWidenMantissa = (kWidenBits & ((1ull << 52) - 1)) | (1ull << 52);
constexpr int kWidenShift = 52 - (static_cast<int>((kWidenBits >> 52) & 0x7FF) - 1023);
constexpr uint32_t widen_6bit(uint32_t c) {
    return static_cast<uint32_t>((c * kWidenMantissa) >> kWidenShift);
}
static_assert(widen_6bit(21) == 84 && widen_6bit(42) == 169 && widen_6bit(63) == 254);
static_assert(widen_6bit(32) == 129 && widen_6bit(1) == 4 && widen_6bit(0) == 0);

// red | green << 8 | blue << 16
uint32_t colour_of(const uint8_t* rgb) {
    return rgb[0] | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

void send_entry(ScreenContext* s, int index, uint32_t colour) {
    s->device_palette[index] = colour;
    if (s->driver && s->driver->set_palette)
        s->driver->set_palette(index, static_cast<int>(colour & 0xFF),
                               static_cast<int>((colour >> 8) & 0xFF),
                               static_cast<int>((colour >> 16) & 0xFF));
}

void reset_palette(ScreenContext* s, const PaletteRecord& palette, int index) {
    const AttributeMap* map = attribute_map_for(s->mode, index);
    const uint32_t shown = 1u << s->depth;
    for (uint32_t i = 0; i < palette.count && i < 256; ++i) {
        s->mode_colors[i] = colour_of(palette.rgb + 3 * i);
        if (i >= shown) continue;
        uint32_t entry = i;
        if (map && i < static_cast<uint32_t>(map->size)) {
            entry = map->entries[i];
            s->attribute_map[i] = map->entries[i];
        }
        send_entry(s, static_cast<int>(i), colour_of(palette.rgb + 3 * entry));
    }
}

}  // namespace

void set_palette_entry(int index, int color, int green, int blue) {
    ScreenContext* s = screen_context;
    if (!s || s->depth > 8) return;
    const PaletteRecord* palette = s->palette_record;
    if (!palette || !palette->rgb || palette->count == 0) return;
    const bool full = palette->count >= 256;
    // Beyond the device palette, or beyond the attribute map: no effect.
    if (index > (full ? 255 : 15)) return;
    begin_draw();
    if (index >= 0) {
        uint32_t value = static_cast<uint32_t>(color);
        if (green >= 0 && blue >= 0)
            value = static_cast<uint32_t>(color >> 2) | static_cast<uint32_t>(green >> 2) << 8 |
                    static_cast<uint32_t>(blue >> 2) << 16;
        uint32_t colour;
        if (full) {
            colour = widen_6bit(value & 63) | widen_6bit((value >> 8) & 63) << 8 |
                     widen_6bit((value >> 16) & 63) << 16;
        } else {
            const uint32_t k = value & (palette->count - 1);
            s->attribute_map[index] = static_cast<uint8_t>(k);
            colour = s->mode_colors[k];
        }
        send_entry(s, index, colour);
    } else {
        reset_palette(s, *palette, index);
    }
    mark_lines_dirty(s, 0, s->height);
    end_draw();
}

}  // namespace vq
