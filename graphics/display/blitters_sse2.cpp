// Surface blitters, vector family (SSE2): 4 or 8 pixels per step, the
// pixels after the last whole step through the plain line converters, so
// the result is byte for byte the plain family's. Used when the scanline
// factor is 1.
#include <emmintrin.h>
#include <cstddef>
#include <cstring>
#include "graphics/display/blitters.h"
#include "graphics/screen_state.h"

namespace vq {

namespace {

__m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i c32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
__m128i c16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
__m128i or3(__m128i a, __m128i b, __m128i c) { return _mm_or_si128(_mm_or_si128(a, b), c); }

// Four 32-bit lanes with 8-bit channels in bytes 0-2 to 16-bit values in the
// low halves; byte 2 goes to the high field, byte 0 for the swapped forms.
__m128i to555(__m128i x) {
    return or3(_mm_and_si128(_mm_srli_epi32(x, 9), c32(0x7C00)),
               _mm_and_si128(_mm_srli_epi32(x, 6), c32(0x03E0)),
               _mm_and_si128(_mm_srli_epi32(x, 3), c32(0x001F)));
}
__m128i to555_swapped(__m128i x) {
    return or3(_mm_and_si128(_mm_slli_epi32(x, 7), c32(0x7C00)),
               _mm_and_si128(_mm_srli_epi32(x, 6), c32(0x03E0)),
               _mm_and_si128(_mm_srli_epi32(x, 19), c32(0x001F)));
}
__m128i to565(__m128i x) {
    return or3(_mm_and_si128(_mm_srli_epi32(x, 8), c32(0xF800)),
               _mm_and_si128(_mm_srli_epi32(x, 5), c32(0x07E0)),
               _mm_and_si128(_mm_srli_epi32(x, 3), c32(0x001F)));
}
__m128i to565_swapped(__m128i x) {
    return or3(_mm_and_si128(_mm_slli_epi32(x, 8), c32(0xF800)),
               _mm_and_si128(_mm_srli_epi32(x, 5), c32(0x07E0)),
               _mm_and_si128(_mm_srli_epi32(x, 19), c32(0x001F)));
}
// Exchanges bytes 0 and 2 of each lane, keeps byte 1, clears byte 3.
__m128i swap_outer(__m128i x) {
    return or3(_mm_and_si128(x, c32(0xFF00)), _mm_slli_epi32(_mm_and_si128(x, c32(0xFF)), 16),
               _mm_and_si128(_mm_srli_epi32(x, 16), c32(0xFF)));
}
__m128i low24(__m128i x) { return _mm_and_si128(x, c32(0xFFFFFF)); }
__m128i identity(__m128i x) { return x; }

// Two vectors of 32-bit lanes holding 16-bit values to eight 16-bit lanes
// (the values may use bit 15, so sign-extend before the saturating pack).
__m128i pack16(__m128i a, __m128i b) {
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// Writes the three low bytes of each of four lanes: 12 bytes, nothing more.
void store24x4(uint8_t* d, __m128i x) {
    x = low24(x);
    // In each 64-bit half: lane 0 | lane 1 << 24, six bytes.
    const __m128i six = _mm_or_si128(
        _mm_and_si128(x, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF)),
        _mm_and_si128(_mm_srli_epi64(x, 8), _mm_set_epi32(0xFFFF, static_cast<int>(0xFF000000u), 0xFFFF,
                                                          static_cast<int>(0xFF000000u))));
    const __m128i joined =
        _mm_or_si128(_mm_move_epi64(six), _mm_slli_si128(_mm_srli_si128(six, 8), 6));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), joined);
    const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(joined, 8)));
    std::memcpy(d + 8, &tail, 4);
}

using Lanes = __m128i (*)(__m128i);

// 565 pixels (four, zero-extended to 32-bit lanes) to x888.
__m128i widen565(__m128i x) {
    return or3(_mm_slli_epi32(_mm_and_si128(x, c32(0xF800)), 8),
               _mm_slli_epi32(_mm_and_si128(x, c32(0x07E0)), 5),
               _mm_slli_epi32(_mm_and_si128(x, c32(0x001F)), 3));
}
__m128i widen565_red_low(__m128i x) {
    return or3(_mm_srli_epi32(_mm_and_si128(x, c32(0xF800)), 8),
               _mm_slli_epi32(_mm_and_si128(x, c32(0x07E0)), 5),
               _mm_slli_epi32(_mm_and_si128(x, c32(0x001F)), 19));
}

// --- line converters: whole steps, then the plain converter for the rest ---

struct Tail {
    BlitSource source;
    int type;
    bool red_low;
};

void finish(const Tail& t, uint8_t* d, const uint8_t* s, int count, const uint32_t* palette,
            const uint32_t* table) {
    if (count > 0) plain_line_converter(t.source, t.type, t.red_low)(d, s, count, palette, table);
}

// x888 source to a 16-bit destination, 8 pixels per step.
template <Lanes F, int Type, bool RedLow>
void to16_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    int i = 0;
    for (; i + 8 <= count; i += 8) store(d + 2 * i, pack16(F(load(s + 4 * i)), F(load(s + 4 * i + 16))));
    finish(Tail{BlitSource::rgb888, Type, RedLow}, d + 2 * i, s + 4 * i, count - i, palette, table);
}

// x888 source to 24 or 32 bits, 4 pixels per step.
template <Lanes F, int Type, bool RedLow>
void to888_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    constexpr int out = Type == 24 ? 3 : 4;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i x = F(load(s + 4 * i));
        if constexpr (Type == 24) store24x4(d + 3 * i, x);
        else store(d + 4 * i, x);
    }
    finish(Tail{BlitSource::rgb888, Type, RedLow}, d + out * i, s + 4 * i, count - i, palette, table);
}

// 565 source to 555 or swapped 565, 8 pixels per step.
__m128i w555(__m128i p) {
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 1), c16(0x7FE0)), _mm_and_si128(p, c16(0x1F)));
}
__m128i w555_red_low(__m128i p) {
    return or3(_mm_and_si128(_mm_srli_epi16(p, 11), c16(0x1F)),
               _mm_and_si128(_mm_srli_epi16(p, 1), c16(0x03E0)),
               _mm_slli_epi16(_mm_and_si128(p, c16(0x1F)), 10));
}
__m128i w565_red_low(__m128i p) {
    return or3(_mm_srli_epi16(p, 11), _mm_and_si128(p, c16(0x07E0)), _mm_slli_epi16(p, 11));
}

template <Lanes F, int Type, bool RedLow>
void w16_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    int i = 0;
    for (; i + 8 <= count; i += 8) store(d + 2 * i, F(load(s + 2 * i)));
    finish(Tail{BlitSource::rgb565, Type, RedLow}, d + 2 * i, s + 2 * i, count - i, palette, table);
}

// 565 source to 24 or 32 bits, 8 pixels per step.
template <Lanes Widen, int Type, bool RedLow>
void w888_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    constexpr int out = Type == 24 ? 3 : 4;
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i p = load(s + 2 * i);
        const __m128i lo = Widen(_mm_unpacklo_epi16(p, zero));
        const __m128i hi = Widen(_mm_unpackhi_epi16(p, zero));
        if constexpr (Type == 24) {
            store24x4(d + 3 * i, lo);
            store24x4(d + 3 * i + 12, hi);
        } else {
            store(d + 4 * i, lo);
            store(d + 4 * i + 16, hi);
        }
    }
    finish(Tail{BlitSource::rgb565, Type, RedLow}, d + out * i, s + 2 * i, count - i, palette, table);
}

// Scanline factor 1: each dirty line converted, the destination advanced
// per line.
template <LineConverter Convert>
void member(uint8_t* destination, int destination_pitch) {
    const ScreenContext* s = screen_context;
    if (!s || !s->visible_pixels || !s->dirty) return;
    const uint8_t* source = s->visible_pixels;
    for (int y = 0; y < s->height; ++y, source += s->pitch)
        if (s->dirty[y])
            Convert(destination + static_cast<ptrdiff_t>(y) * destination_pitch, source, s->width,
                    s->device_palette, blitter_table);
}

// Palette sources: the entries converted once per call, then each line
// looked up through them, 8 (16-bit) or 4 pixels per store.
template <int Type>
void lookup_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* m) {
    int i = 0;
    if constexpr (Type == 15 || Type == 16) {
        for (; i + 8 <= count; i += 8)
            store(d + 2 * i, _mm_set_epi16(static_cast<short>(m[s[i + 7]]), static_cast<short>(m[s[i + 6]]),
                                           static_cast<short>(m[s[i + 5]]), static_cast<short>(m[s[i + 4]]),
                                           static_cast<short>(m[s[i + 3]]), static_cast<short>(m[s[i + 2]]),
                                           static_cast<short>(m[s[i + 1]]), static_cast<short>(m[s[i]])));
        for (; i < count; ++i) {
            const uint16_t v = static_cast<uint16_t>(m[s[i]]);
            std::memcpy(d + 2 * i, &v, 2);
        }
    } else {
        constexpr int out = Type == 24 ? 3 : 4;
        for (; i + 4 <= count; i += 4) {
            const __m128i x = _mm_set_epi32(static_cast<int>(m[s[i + 3]]), static_cast<int>(m[s[i + 2]]),
                                            static_cast<int>(m[s[i + 1]]), static_cast<int>(m[s[i]]));
            if constexpr (Type == 24) store24x4(d + 3 * i, x);
            else store(d + 4 * i, x);
        }
        for (; i < count; ++i) std::memcpy(d + out * i, &m[s[i]], out);  // little-endian low bytes
    }
}

template <int Type, bool RedLow>
void palette_member(uint8_t* destination, int destination_pitch) {
    const ScreenContext* s = screen_context;
    if (!s || !s->visible_pixels || !s->dirty || !s->device_palette) return;
    uint32_t mapped[256];
    palette_mapper(Type, RedLow)(mapped, s->device_palette);
    const uint8_t* source = s->visible_pixels;
    for (int y = 0; y < s->height; ++y, source += s->pitch)
        if (s->dirty[y])
            lookup_line<Type>(destination + static_cast<ptrdiff_t>(y) * destination_pitch, source,
                              s->width, mapped);
}

// [source][destination 15, 16, 24, 32][red-low]; null = the line copy.
const SurfaceBlitter kMembers[3][4][2] = {
    {   // palette
        {palette_member<15, false>, palette_member<15, true>},
        {palette_member<16, false>, palette_member<16, true>},
        {palette_member<24, false>, palette_member<24, true>},
        {palette_member<32, false>, palette_member<32, true>},
    },
    {   // 565
        {member<w16_line<w555, 15, false>>, member<w16_line<w555_red_low, 15, true>>},
        {nullptr, member<w16_line<w565_red_low, 16, true>>},
        {member<w888_line<widen565, 24, false>>, member<w888_line<widen565_red_low, 24, true>>},
        {member<w888_line<widen565, 32, false>>, member<w888_line<widen565_red_low, 32, true>>},
    },
    {   // x888: red in byte 2
        {member<to16_line<to555, 15, false>>, member<to16_line<to555_swapped, 15, true>>},
        {member<to16_line<to565, 16, false>>, member<to16_line<to565_swapped, 16, true>>},
        {member<to888_line<identity, 24, false>>, member<to888_line<swap_outer, 24, true>>},
        {nullptr, member<to888_line<swap_outer, 32, true>>},
    },
};

}  // namespace

SurfaceBlitter sse2_blitter(BlitSource source, int destination_type, bool red_low) {
    int t;
    switch (destination_type) {
        case 15: t = 0; break;
        case 16: t = 1; break;
        case 24: t = 2; break;
        case 32: t = 3; break;
        default: return nullptr;
    }
    return kMembers[static_cast<int>(source)][t][red_low ? 1 : 0];
}

}  // namespace vq
