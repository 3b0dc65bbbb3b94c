// Surface blitters, SSE2 family: 4 or 8 pixels per step, the pixels after
// the last whole step through the plain line converters, so the result is
// byte for byte the plain family's. Used when the scanline factor is 1.
#include <cstddef>
#include <cstring>
#include "graphics/display/blitters.h"
#include "graphics/screen_state.h"
#include "runtime/platform.h"

#if defined(__SSE2__)
#include "graphics/simd/sse2.h"

namespace vq {

namespace {

using S = simd::Sse2;
using V = S::V;

V or3(V a, V b, V c) { return S::bit_or(S::bit_or(a, b), c); }

// Four 32-bit lanes with 8-bit channels in bytes 0-2 to 16-bit values in the
// low halves; byte 2 goes to the high field, byte 0 for the swapped forms.
V to555(V x) {
    return or3(S::bit_and(S::shr32<9>(x), S::set32(0x7C00)),
               S::bit_and(S::shr32<6>(x), S::set32(0x03E0)),
               S::bit_and(S::shr32<3>(x), S::set32(0x001F)));
}
V to555_swapped(V x) {
    return or3(S::bit_and(S::shl32<7>(x), S::set32(0x7C00)),
               S::bit_and(S::shr32<6>(x), S::set32(0x03E0)),
               S::bit_and(S::shr32<19>(x), S::set32(0x001F)));
}
V to565(V x) {
    return or3(S::bit_and(S::shr32<8>(x), S::set32(0xF800)),
               S::bit_and(S::shr32<5>(x), S::set32(0x07E0)),
               S::bit_and(S::shr32<3>(x), S::set32(0x001F)));
}
V to565_swapped(V x) {
    return or3(S::bit_and(S::shl32<8>(x), S::set32(0xF800)),
               S::bit_and(S::shr32<5>(x), S::set32(0x07E0)),
               S::bit_and(S::shr32<19>(x), S::set32(0x001F)));
}
// Exchanges bytes 0 and 2 of each lane, keeps byte 1, clears byte 3.
V swap_outer(V x) {
    return or3(S::bit_and(x, S::set32(0xFF00)), S::shl32<16>(S::bit_and(x, S::set32(0xFF))),
               S::bit_and(S::shr32<16>(x), S::set32(0xFF)));
}
V low24(V x) { return S::bit_and(x, S::set32(0xFFFFFF)); }
V identity(V x) { return x; }

// Two vectors of 32-bit lanes holding 16-bit values to eight 16-bit lanes
// (the values may use bit 15, so sign-extend before the saturating pack).
V pack16(V a, V b) {
    a = S::sar32<16>(S::shl32<16>(a));
    b = S::sar32<16>(S::shl32<16>(b));
    return S::narrow32(a, b);
}

// Writes the three low bytes of each of four lanes: 12 bytes, nothing more.
void store24x4(uint8_t* d, V x) {
    x = low24(x);
    // In each 64-bit half: lane 0 | lane 1 << 24, six bytes.
    const V six = S::bit_or(
        S::bit_and(x, S::lanes32(0xFFFFFF, 0, 0xFFFFFF, 0)),
        S::bit_and(S::shr64<8>(x), S::lanes32(0xFF000000u, 0xFFFF, 0xFF000000u, 0xFFFF)));
    const V joined =
        S::bit_or(S::low64(six), S::shl_bytes<6>(S::shr_bytes<8>(six)));
    S::store_low64(d, joined);
    const uint32_t tail = S::low32(S::shr_bytes<8>(joined));
    std::memcpy(d + 8, &tail, 4);
}

using Lanes = V (*)(V);

// 565 pixels (four, zero-extended to 32-bit lanes) to x888.
V widen565(V x) {
    return or3(S::shl32<8>(S::bit_and(x, S::set32(0xF800))),
               S::shl32<5>(S::bit_and(x, S::set32(0x07E0))),
               S::shl32<3>(S::bit_and(x, S::set32(0x001F))));
}
V widen565_red_low(V x) {
    return or3(S::shr32<8>(S::bit_and(x, S::set32(0xF800))),
               S::shl32<5>(S::bit_and(x, S::set32(0x07E0))),
               S::shl32<19>(S::bit_and(x, S::set32(0x001F))));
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
    for (; i + 8 <= count; i += 8) S::store(d + 2 * i, pack16(F(S::load(s + 4 * i)), F(S::load(s + 4 * i + 16))));
    finish(Tail{BlitSource::rgb888, Type, RedLow}, d + 2 * i, s + 4 * i, count - i, palette, table);
}

// x888 source to 24 or 32 bits, 4 pixels per step.
template <Lanes F, int Type, bool RedLow>
void to888_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    constexpr int out = Type == 24 ? 3 : 4;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const V x = F(S::load(s + 4 * i));
        if constexpr (Type == 24) store24x4(d + 3 * i, x);
        else S::store(d + 4 * i, x);
    }
    finish(Tail{BlitSource::rgb888, Type, RedLow}, d + out * i, s + 4 * i, count - i, palette, table);
}

// 565 source to 555 or swapped 565, 8 pixels per step.
V w555(V p) {
    return S::bit_or(S::bit_and(S::shr16<1>(p), S::set16(0x7FE0)), S::bit_and(p, S::set16(0x1F)));
}
V w555_red_low(V p) {
    return or3(S::bit_and(S::shr16<11>(p), S::set16(0x1F)),
               S::bit_and(S::shr16<1>(p), S::set16(0x03E0)),
               S::shl16<10>(S::bit_and(p, S::set16(0x1F))));
}
V w565_red_low(V p) {
    return or3(S::shr16<11>(p), S::bit_and(p, S::set16(0x07E0)), S::shl16<11>(p));
}

template <Lanes F, int Type, bool RedLow>
void w16_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    int i = 0;
    for (; i + 8 <= count; i += 8) S::store(d + 2 * i, F(S::load(s + 2 * i)));
    finish(Tail{BlitSource::rgb565, Type, RedLow}, d + 2 * i, s + 2 * i, count - i, palette, table);
}

// 565 source to 24 or 32 bits, 8 pixels per step.
template <Lanes Widen, int Type, bool RedLow>
void w888_line(uint8_t* d, const uint8_t* s, int count, const uint32_t* palette, const uint32_t* table) {
    constexpr int out = Type == 24 ? 3 : 4;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const V p = S::load(s + 2 * i);
        const V lo = Widen(S::widen16_lo(p));
        const V hi = Widen(S::widen16_hi(p));
        if constexpr (Type == 24) {
            store24x4(d + 3 * i, lo);
            store24x4(d + 3 * i + 12, hi);
        } else {
            S::store(d + 4 * i, lo);
            S::store(d + 4 * i + 16, hi);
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
            S::store(d + 2 * i, S::lanes16(static_cast<uint16_t>(m[s[i]]), static_cast<uint16_t>(m[s[i + 1]]),
                                           static_cast<uint16_t>(m[s[i + 2]]), static_cast<uint16_t>(m[s[i + 3]]),
                                           static_cast<uint16_t>(m[s[i + 4]]), static_cast<uint16_t>(m[s[i + 5]]),
                                           static_cast<uint16_t>(m[s[i + 6]]), static_cast<uint16_t>(m[s[i + 7]])));
        for (; i < count; ++i) {
            const uint16_t v = static_cast<uint16_t>(m[s[i]]);
            std::memcpy(d + 2 * i, &v, 2);
        }
    } else {
        constexpr int out = Type == 24 ? 3 : 4;
        for (; i + 4 <= count; i += 4) {
            const V x = S::lanes32(m[s[i]], m[s[i + 1]], m[s[i + 2]], m[s[i + 3]]);
            if constexpr (Type == 24) store24x4(d + 3 * i, x);
            else S::store(d + 4 * i, x);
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
    const int t = blit_type_index(destination_type);
    return t < 0 ? nullptr : kMembers[static_cast<int>(source)][t][red_low ? 1 : 0];
}

namespace {

// The family holds every member except where the plain one is as fast or
// faster (bench_summary): on x86-64 the plain members are compiled for SSE2
// as well, and the compiler vectorises the palette lookups and the red/blue
// exchange itself.
BlitterFamily make_family() {
    BlitterFamily f{{"sse2", platform::cpu_has_sse2}, {}};
    for (int source = 0; source < 3; ++source)
        for (int t = 0; t < 4; ++t)
            for (int r = 0; r < 2; ++r) f.member[source][t][r] = kMembers[source][t][r];
#if defined(__x86_64__)
    for (auto& by_type : f.member[static_cast<int>(BlitSource::palette)])
        for (SurfaceBlitter& m : by_type) m = nullptr;
    f.member[static_cast<int>(BlitSource::rgb888)][blit_type_index(32)][1] = nullptr;
#endif
    return f;
}
const BlitterFamily family = make_family();

}  // namespace

const BlitterFamily* sse2_blitter_family() { return &family; }

}  // namespace vq

#else

namespace vq {
SurfaceBlitter sse2_blitter(BlitSource, int, bool) { return nullptr; }
const BlitterFamily* sse2_blitter_family() { return nullptr; }
}  // namespace vq

#endif
