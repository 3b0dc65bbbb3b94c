// Surface blitters, plain family: the conversion table, the per-pixel
// conversions, the shared dirty-line loop, and select_blitter.
#include "graphics/display/blitters.h"
#include <cstddef>
#include <cstring>
#include "graphics/pixels/byte_routines.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/screen_state.h"

namespace vq {

namespace {

// A value with 8-bit channels in bytes 0, 1 and 2 (bits 24-31 ignored) to a
// 16-bit pixel: byte 2 in the high field, or byte 0 in the high field for
// the swapped forms. Each channel keeps its top bits.
uint32_t to555(uint32_t x) { return (x >> 9 & 0x7C00) | (x >> 6 & 0x03E0) | (x >> 3 & 0x001F); }
// Byte 0 goes to the high field (bits 3-7 shifted up to 10-14), byte 1 to the middle, byte 2 to
// the low field. For example, 0x0000FF gives 0xFF << 7 = 0x7F80, masked to 0x7C00.
uint32_t to555_swapped(uint32_t x) { return (x << 7 & 0x7C00) | (x >> 6 & 0x03E0) | (x >> 19 & 0x001F); }
// Keeps the top 5, 6 and 5 bits of bytes 2, 1 and 0. For example, 0xFF0000 >> 8 = 0xFF00, masked
// to 0xF800, so pure red becomes 0xF800.
uint32_t to565(uint32_t x) { return (x >> 8 & 0xF800) | (x >> 5 & 0x07E0) | (x >> 3 & 0x001F); }
uint32_t to565_swapped(uint32_t x) { return (x << 8 & 0xF800) | (x >> 5 & 0x07E0) | (x >> 19 & 0x001F); }
// Exchanges bytes 0 and 2, keeps byte 1; byte 3 becomes 0.
uint32_t swap_outer(uint32_t x) { return (x & 0xFF00) | (x & 0xFF) << 16 | (x >> 16 & 0xFF); }

// Pixel conversions: source value (palette index, 565 or x888) to the
// destination value. Palette entries hold red in byte 0, x888 pixels red in
// byte 2.
using PixelFn = uint32_t (*)(uint32_t v, const uint32_t* palette, const uint32_t* table);

// palette source
uint32_t pal_555(uint32_t v, const uint32_t* p, const uint32_t*) { return to555_swapped(p[v]); }
// Palette entries carry red in byte 0, so the unswapped form is the one that leaves red in the low
// field. pal_555 uses the swapped form to lift red into the high field.
uint32_t pal_555_rl(uint32_t v, const uint32_t* p, const uint32_t*) { return to555(p[v]); }
uint32_t pal_565(uint32_t v, const uint32_t* p, const uint32_t*) { return to565_swapped(p[v]); }
uint32_t pal_565_rl(uint32_t v, const uint32_t* p, const uint32_t*) { return to565(p[v]); }
// The normal order wants red in byte 2, so byte 0 of the entry (red) moves up. The red-low form
// below only drops byte 3.
uint32_t pal_888(uint32_t v, const uint32_t* p, const uint32_t*) { return swap_outer(p[v]); }
uint32_t pal_888_rl(uint32_t v, const uint32_t* p, const uint32_t*) { return p[v] & 0xFFFFFF; }
// 565 source
uint32_t w_555(uint32_t v, const uint32_t*, const uint32_t*) { return (v >> 1 & 0x7FE0) | (v & 0x1F); }
// Red (bits 11-15) drops to bits 0-4, green keeps its top five bits at 5-9, and blue (bits 0-4)
// rises to 10-14.
uint32_t w_555_rl(uint32_t v, const uint32_t*, const uint32_t*) {
    return (v >> 11 & 0x1F) | (v >> 1 & 0x03E0) | (v & 0x1F) << 10;
}
// Exchanges the red and blue fields of a 565 pixel; green stays in place.
uint32_t w_565_rl(uint32_t v, const uint32_t*, const uint32_t*) {
    return (v >> 11 & 0x1F) | (v & 0x07E0) | (v & 0x1F) << 11;
}
// Two lookups replace the per-channel shifts: the low byte indexes entries 0-255 and the high byte
// entries 256-511, which fill_blitter_table builds. v comes from a 16-bit load, so v >> 8 is at
// most 255.
uint32_t w_888(uint32_t v, const uint32_t*, const uint32_t* t) { return t[v & 0xFF] | t[256 + (v >> 8)]; }
// x888 source
uint32_t d_555(uint32_t v, const uint32_t*, const uint32_t*) { return to555(v); }
uint32_t d_555_rl(uint32_t v, const uint32_t*, const uint32_t*) { return to555_swapped(v); }
uint32_t d_565(uint32_t v, const uint32_t*, const uint32_t*) { return to565(v); }
uint32_t d_565_rl(uint32_t v, const uint32_t*, const uint32_t*) { return to565_swapped(v); }
uint32_t d_888_rl(uint32_t v, const uint32_t*, const uint32_t*) { return swap_outer(v); }
uint32_t d_888(uint32_t v, const uint32_t*, const uint32_t*) { return v; }

// F is a template argument, so each table entry is a separate loop with the conversion inlined.
// SourceBytes and DestinationBytes choose the load and store widths at compile time.
template <PixelFn F, int SourceBytes, int DestinationBytes>
void convert_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette,
                  const uint32_t* table) {
    for (int i = 0; i < count; ++i) {
        uint32_t v;
        if constexpr (SourceBytes == 1) v = s[i];
        else if constexpr (SourceBytes == 2) v = load16(s + 2 * i);
        else v = load32(s + 4 * i);
        const uint32_t out = F(v, palette, table);
        if constexpr (DestinationBytes == 2) store16(d + 2 * i, out);
        else if constexpr (DestinationBytes == 3) store24(d + 3 * i, out);
        else store32(d + 4 * i, out);
    }
}

// [source][destination 15, 16, 24, 32][red-low]; null = the line copy.
const LineConverter kConverters[3][4][2] = {
    {   // palette
        {convert_line<pal_555, 1, 2>, convert_line<pal_555_rl, 1, 2>},
        {convert_line<pal_565, 1, 2>, convert_line<pal_565_rl, 1, 2>},
        {convert_line<pal_888, 1, 3>, convert_line<pal_888_rl, 1, 3>},
        {convert_line<pal_888, 1, 4>, convert_line<pal_888_rl, 1, 4>},
    },
    {   // 565
        {convert_line<w_555, 2, 2>, convert_line<w_555_rl, 2, 2>},
        {nullptr, convert_line<w_565_rl, 2, 2>},
        {convert_line<w_888, 2, 3>, convert_line<w_888, 2, 3>},
        {convert_line<w_888, 2, 4>, convert_line<w_888, 2, 4>},
    },
    {   // x888
        {convert_line<d_555, 4, 2>, convert_line<d_555_rl, 4, 2>},
        {convert_line<d_565, 4, 2>, convert_line<d_565_rl, 4, 2>},
        {convert_line<d_888, 4, 3>, convert_line<d_888_rl, 4, 3>},
        {nullptr, convert_line<d_888_rl, 4, 4>},
    },
};

// Palette members convert the 256 entries once per call and then look the
// pixels up: the same values as converting every pixel through the entry.
template <PixelFn F>
void map_palette(uint32_t* mapped, const uint32_t* palette) {
    // F reads p[i] for every i from 0 to 255, so the palette must hold 256 entries even when the
    // screen uses fewer colours.
    for (uint32_t i = 0; i < 256; ++i) mapped[i] = F(i, palette, nullptr);
}
template <int DestinationBytes>
void lookup_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* mapped, const uint32_t*) {
    int i = 0;
    if constexpr (DestinationBytes == 2) {
        // Four pixels per store: fewer, wider stores.
        for (; i + 4 <= count; i += 4) {
            // Pixel i sits in the lowest 16 bits and pixel i+3 in the highest. The memcpy writes
            // the eight bytes without any alignment requirement on d.
            const uint64_t four = uint64_t{static_cast<uint16_t>(mapped[s[i]])} |
                                  uint64_t{static_cast<uint16_t>(mapped[s[i + 1]])} << 16 |
                                  uint64_t{static_cast<uint16_t>(mapped[s[i + 2]])} << 32 |
                                  uint64_t{static_cast<uint16_t>(mapped[s[i + 3]])} << 48;
            std::memcpy(d + 2 * i, &four, 8);
        }
    }
    // Picks up the pixels the four-pixel loop left (count mod 4), and every pixel for 24- and
    // 32-bit destinations.
    for (; i < count; ++i) {
        const uint32_t out = mapped[s[i]];
        if constexpr (DestinationBytes == 2) store16(d + 2 * i, out);
        else if constexpr (DestinationBytes == 3) store24(d + 3 * i, out);
        else store32(d + 4 * i, out);
    }
}

// [destination 15, 16, 24, 32][red-low]
const PaletteMapper kMappers[4][2] = {
    {map_palette<pal_555>, map_palette<pal_555_rl>},
    {map_palette<pal_565>, map_palette<pal_565_rl>},
    {map_palette<pal_888>, map_palette<pal_888_rl>},
    {map_palette<pal_888>, map_palette<pal_888_rl>},
};
// Types 15 and 16 share one lookup, because map_palette has already produced the final 16-bit
// value. The mapped table arrives through the palette argument.
const LineConverter kLookups[4] = {lookup_line<2>, lookup_line<2>, lookup_line<3>, lookup_line<4>};

// The shared loop: every output line, each frame-buffer line repeated for
// the scanline factor; a dirty line is converted (or copied: pitch bytes
// through byte_copy), a clean one left alone.
void plain_loop(uint8_t* destination, int destination_pitch, LineConverter convert,
                const uint32_t* palette) {
    const ScreenContext* s = screen_context;
    // Without a screen, a visible page or dirty flags there is nothing to convert, and the
    // destination stays untouched.
    if (!s || !s->visible_pixels || !s->dirty) return;
    const int factor = s->scanline_factor > 0 ? s->scanline_factor : 1;
    const uint8_t* source = s->visible_pixels;
    // This fast path applies only when destination lines match source lines one to one: no
    // conversion, no repeated lines, and equal pitch.
    if (!convert && factor == 1 && destination_pitch == s->pitch) {
        // A copy into lines of the same pitch: each run of dirty lines is one
        // block of bytes on both sides, copied in one call.
        const size_t pitch = static_cast<size_t>(s->pitch);
        for (int y = 0; y < s->height;) {
            if (!s->dirty[y]) {
                ++y;
                continue;
            }
            // Extends the run across consecutive dirty lines. For example, flags 0,1,1,1,0 give a
            // single byte_copy of 3 * pitch bytes starting at offset pitch.
            int end = y + 1;
            while (end < s->height && s->dirty[end]) ++end;
            byte_copy(destination + y * pitch, source + y * pitch, static_cast<size_t>(end - y) * pitch);
            y = end;
        }
        return;
    }
    const uint8_t* flag = s->dirty;
    // The count is held in long long so that height times scanline_factor cannot overflow int.
    const long long lines = static_cast<long long>(s->height) * factor;
    int repeat = 0;
    for (long long line = 0; line < lines; ++line) {
        if (*flag) {
            // destination_pitch may be negative, so the offset is computed in signed ptrdiff_t.
            uint8_t* d = destination + static_cast<ptrdiff_t>(line) * destination_pitch;
            if (convert) convert(d, source, s->width, palette, blitter_table);
            else byte_copy(d, source, static_cast<size_t>(s->pitch));
        }
        if (++repeat == factor) {
            repeat = 0;
            source += s->pitch;
            // The flag and the source advance together, once per factor output lines, so flag
            // always describes the source line being written.
            ++flag;
        }
    }
}

template <int Source, int Type, int RedLow>
void plain_member(uint8_t* destination, int destination_pitch) {
    const ScreenContext* s = screen_context;
    if (!s) return;
    if constexpr (Source == 0) {
        // A palette screen without a device palette draws nothing.
        if (!s->device_palette) return;
        uint32_t mapped[256];
        // The 256 entries are converted on each call, so a palette change shows at the next blit.
        // The dirty flags still decide which lines are written.
        kMappers[Type][RedLow](mapped, s->device_palette);
        plain_loop(destination, destination_pitch, kLookups[Type], mapped);
    } else {
        // For the copy combinations the converter is null and plain_loop copies. The family,
        // however, already maps those combinations to plain_copy through plain_member_for.
        plain_loop(destination, destination_pitch, kConverters[Source][Type][RedLow], s->device_palette);
    }
}
void plain_copy(uint8_t* destination, int destination_pitch) {
    plain_loop(destination, destination_pitch, nullptr, nullptr);
}

template <int Source>
constexpr SurfaceBlitter kPlainRow[4][2] = {
    {plain_member<Source, 0, 0>, plain_member<Source, 0, 1>},
    {plain_member<Source, 1, 0>, plain_member<Source, 1, 1>},
    {plain_member<Source, 2, 0>, plain_member<Source, 2, 1>},
    {plain_member<Source, 3, 0>, plain_member<Source, 3, 1>},
};

}  // namespace

bool blit_source_for_depth(int depth, BlitSource& source) {
    switch (depth) {
        // Every depth of 8 bits or less is read as one palette index per byte.
        case 1: case 2: case 4: case 8: source = BlitSource::palette; return true;
        case 16: source = BlitSource::rgb565; return true;
        case 32: source = BlitSource::rgb888; return true;
        default: return false;
    }
}

LineConverter plain_line_converter(BlitSource source, int destination_type, bool red_low) {
    const int t = blit_type_index(destination_type);
    if (t < 0) return nullptr;
    // Row 0 of kConverters has no null entries, so a palette source with a known type always
    // yields a converter.
    return kConverters[static_cast<int>(source)][t][red_low ? 1 : 0];
}

PaletteMapper palette_mapper(int destination_type, bool red_low) {
    const int t = blit_type_index(destination_type);
    return t < 0 ? nullptr : kMappers[t][red_low ? 1 : 0];
}

void fill_blitter_table(bool red_low) {
    uint32_t* t = blitter_table;
    if (!t) return;
    for (uint32_t i = 0; i < 256; ++i) {
        // Low byte i holds blue in bits 0-4 and the low three green bits in 5-7; the green bits go
        // to 10-12, and blue goes to byte 0 (normal) or byte 2 (red-low).
        t[i] = (i & 0xE0) << 5 | (red_low ? (i & 0x1F) << 19 : (i & 0x1F) << 3);
        // High byte i holds the top three green bits in 0-2 (moved to 13-15) and red in 3-7,
        // placed in byte 2 (normal) or byte 0 (red-low). For example, 0xF800 becomes high[0xF8] =
        // 0xF80000 in normal order.
        t[256 + i] = (i & 0x07) << 13 | (red_low ? (i & 0xF8) : (i & 0xF8) << 16);
    }
}

int blit_type_index(int destination_type) {
    switch (destination_type) {
        case 15: return 0;
        case 16: return 1;
        case 24: return 2;
        case 32: return 3;
        default: return -1;
    }
}

namespace {

// The plain member for a source and a destination type of the members.
SurfaceBlitter plain_member_for(BlitSource source, int t, int r) {
    // Turns the index back into a destination type so that plain_line_converter can be asked
    // whether the pair needs conversion at all.
    const int type = t == 0 ? 15 : t == 1 ? 16 : t == 2 ? 24 : 32;
    // A null converter marks matching formats (565 to 16 normal, x888 to 32 normal), whose member
    // copies lines.
    if (!plain_line_converter(source, type, r != 0)) return plain_copy;
    switch (source) {
        case BlitSource::palette: return kPlainRow<0>[t][r];
        case BlitSource::rgb565: return kPlainRow<1>[t][r];
        case BlitSource::rgb888: return kPlainRow<2>[t][r];
    }
    // Reached only for a value outside the three BlitSource values.
    return nullptr;
}

BlitterFamily make_plain_family() {
    // The plain family runs on every processor, so it serves as the fallback for members that a
    // vector family leaves null.
    BlitterFamily f{{"plain", simd::always_supported}, {}};
    for (int source = 0; source < 3; ++source)
        for (int t = 0; t < 4; ++t)
            for (int r = 0; r < 2; ++r)
                f.member[source][t][r] = plain_member_for(static_cast<BlitSource>(source), t, r);
    return f;
}
// Built once, at static initialisation.
const BlitterFamily plain_family = make_plain_family();

// The member of a family for a depth and a destination type; the 8-bit
// destination has only the plain copy for palette sources.
SurfaceBlitter family_member(const BlitterFamily& f, int depth, int destination_type, bool red_low) {
    BlitSource source = BlitSource::palette;
    if (!blit_source_for_depth(depth, source)) return nullptr;
    // An 8-bit surface takes palette indices unchanged, so only palette screens get a member, and
    // it copies lines.
    if (destination_type == 8) return source == BlitSource::palette ? plain_copy : nullptr;
    const int t = blit_type_index(destination_type);
    return t < 0 ? nullptr : f.member[static_cast<int>(source)][t][red_low ? 1 : 0];
}

}  // namespace

const BlitterFamily& plain_blitter_family() { return plain_family; }

const BlitterFamily& chosen_blitter_family() {
    // The function-local static makes the choice run once, on first use. sse2_blitter_family is
    // null in builds without SSE2.
    static const BlitterFamily chosen = simd::choose_family({sse2_blitter_family(), &plain_family});
    return chosen;
}

SurfaceBlitter plain_blitter(int depth, int destination_type, bool red_low) {
    return family_member(plain_family, depth, destination_type, red_low);
}

SurfaceBlitter vector_blitter(int depth, int destination_type, bool red_low) {
    return family_member(chosen_blitter_family(), depth, destination_type, red_low);
}

SurfaceBlitter select_blitter(int destination_type, bool red_low) {
    const ScreenContext* s = screen_context;
    if (!s || !blitter_table) return nullptr;
    // The table is refilled on every selection because its layout depends on red_low, and the
    // 565-to-24/32 plain members read it.
    fill_blitter_table(red_low);
    // The SSE2 members write exactly one destination line per source line, so any other scanline
    // factor needs the plain family's repeating loop.
    return s->scanline_factor == 1 ? vector_blitter(s->depth, destination_type, red_low)
                                   : plain_blitter(s->depth, destination_type, red_low);
}

}  // namespace vq
