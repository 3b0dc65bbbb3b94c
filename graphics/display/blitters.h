// Surface blitters: convert the dirty lines of the visible page into a
// driver's surface in that surface's pixel format. Internal to the display
// layer (the drivers) and the tests.
#pragma once
#include <cstdint>
#include <tuple>
#include "graphics/simd/family.h"

namespace vq {

// Converts every dirty line of the visible page of the open screen to
// destination (first line) with destination_pitch bytes per line (may be
// negative), each frame-buffer line on scanline_factor lines. Reads the
// screen context at call time; never clears the dirty flags. Call it under
// the driver's lock.
using SurfaceBlitter = void (*)(uint8_t* destination, int destination_pitch);

// Destination pixel formats (the types of select_blitter).
//   8: palette index.  15: x555.  16: 565.  24: three bytes.  32: x888.
// Normal order: red in the high field (24: bytes blue, green, red);
// red-low order: red in the low field (24: bytes red, green, blue).
//
// Fills the 16-bit conversion table for the order and picks the member for
// the open screen's depth: the chosen family's member when the scanline
// factor is 1, else the plain family's. Null when there is no screen, no
// table, or no member for the combination (8-bit destination for a 16- or
// 32-bit screen, or an unknown type or depth).
SurfaceBlitter select_blitter(int destination_type, bool red_low);

// --- the pieces behind select_blitter, for the families and their tests ---

// Fills blitter_table (512 entries): low[i] for the low byte of a 565 pixel,
// high[i] (entry 256 + i) for the high byte; low[p & 0xFF] | high[p >> 8] is
// the pixel as x888 in the order. No-op when the table is absent.
void fill_blitter_table(bool red_low);

// The members of one family (graphics/simd/family.h) for scanline factor 1:
// [source][destination 15, 16, 24, 32][red-low]. A vector family leaves a
// member null where it has none or where the plain one is as fast; the
// plain family fills every member (the copy members where source and
// destination formats agree).
struct BlitterFamily : simd::FamilyHeader {
    SurfaceBlitter member[3][4][2];
    static constexpr auto kSlots = std::make_tuple(&BlitterFamily::member);
};
const BlitterFamily& plain_blitter_family();
const BlitterFamily* sse2_blitter_family();  // null where not built
// The family in use, chosen once: the best that runs, its missing members
// from the plain one.
const BlitterFamily& chosen_blitter_family();
// The index of a destination type in the members (15, 16, 24, 32 -> 0-3),
// -1 for other types.
int blit_type_index(int destination_type);

// Members for a screen depth (1, 2, 4, 8, 16 or 32); null when there is no
// member for it. plain_blitter serves every scanline factor;
// vector_blitter gives the chosen family's member (scanline factor 1 only).
// The caller fills the table first (16-bit sources to 24 and 32 read it in
// the plain family).
SurfaceBlitter plain_blitter(int depth, int destination_type, bool red_low);
SurfaceBlitter vector_blitter(int depth, int destination_type, bool red_low);

// Line converters shared by the families: count pixels from source to
// destination, through the palette (256 entries, red in bits 0-7) or the
// 16-bit conversion table. The vector members use them for the pixels after
// their last whole step.
using LineConverter = void (*)(uint8_t* destination, const uint8_t* source, int count,
                               const uint32_t* palette, const uint32_t* table);
enum class BlitSource { palette, rgb565, rgb888 };
// Null for the copy members (same format) and for combinations without a member.
LineConverter plain_line_converter(BlitSource source, int destination_type, bool red_low);
// Palette sources: the 256 entries converted to destination values (24-bit
// destinations: the three bytes, low first, in the low bytes). Null for an
// unknown type.
using PaletteMapper = void (*)(uint32_t* mapped, const uint32_t* palette);
PaletteMapper palette_mapper(int destination_type, bool red_low);
// The source kind of a screen depth; false for depths without one.
bool blit_source_for_depth(int depth, BlitSource& source);

// Every SSE2 member (blitters_sse2.cpp), also those the family leaves to
// the plain one; call only when the processor has SSE2. Null for the copy
// members, combinations without a member, and builds without SSE2. They
// convert height lines (scanline factor 1).
SurfaceBlitter sse2_blitter(BlitSource source, int destination_type, bool red_low);

}  // namespace vq
