/*
 * Reference results for one pixel under each blend operation at 1, 2 or 4 bytes a pixel, plus
 * conversions between 565 and 8-bit-per-channel colour. model_pixel picks the operation;
 * transparent and both alpha operations first test the depth's colour key and keep the destination
 * on a match. The alpha blends work channel by channel with a floor division, at 8 bits per
 * channel for 4 bytes and 565 fields for 2 bytes.
 */
#include "support/blend_model.h"

namespace vq_test {

const char* const blend_op_names[8] = {"copy", "invert", "and", "or", "xor", "transparent", "alpha", "alpha/pixel"};

namespace {
// Rounds toward negative infinity for d > 0: floor_div(-1, 256) = -((1 + 255) / 256) = -1, where
// plain division gives 0.
int floor_div(int n, int d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// Blends the low three bytes with a in 256ths, returning a zero top byte; a = 256 gives exactly s,
// and sc 200, dc 100, a 128 gives 100 + 50 = 150.
uint32_t mix32(uint32_t s, uint32_t d, int a) {
    uint32_t r = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        const int sc = (s >> sh) & 255, dc = (d >> sh) & 255;
        r |= static_cast<uint32_t>(dc + floor_div((sc - dc) * a, 256)) << sh;
    }
    return r;
}

// The 565 counterpart, with c in 32nds applied to the 5-, 6- and 5-bit fields.
uint32_t mix16(uint32_t s, uint32_t d, int c) {
    const int shifts[] = {0, 5, 11}, widths[] = {5, 6, 5};
    uint32_t r = 0;
    for (int i = 0; i < 3; ++i) {
        const int m = (1 << widths[i]) - 1;
        const int sf = (s >> shifts[i]) & m, df = (d >> shifts[i]) & m;
        r |= static_cast<uint32_t>(df + floor_div((sf - df) * c, 32)) << shifts[i];
    }
    return r;
}
}  // namespace

uint32_t model_pixel(BlendOp op, int bpp, uint32_t s, uint32_t d, int alpha) {
    const uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
    // The key is 0 at 1 byte, 0xF81F at 2 bytes, and low 24 bits of 0xFF00FF at 4 bytes, whatever
    // the top byte.
    const bool key = bpp == 1 ? s == 0 : bpp == 2 ? s == 0xF81F : (s & 0xFFFFFF) == 0xFF00FF;
    switch (op) {
        case BlendOp::copy: return s;
        case BlendOp::invert: return ~s & mask;
        case BlendOp::bit_and: return s & d;
        case BlendOp::bit_or: return s | d;
        case BlendOp::bit_xor: return s ^ d;
        // At 4 bytes a non-key source loses its top byte.
        case BlendOp::transparent: return key ? d : bpp == 4 ? s & 0xFFFFFF : s;
        case BlendOp::alpha_constant:
            if (key) return d;
            // Alpha 255 becomes 256, a full source, and 0 becomes 1.
            if (bpp == 4) return mix32(s, d, (alpha & 255) + 1);
            // (255 + 7) >> 3 = 32 gives the full source; alpha 0 gives 0, the destination.
            if (bpp == 2) return mix16(s, d, ((alpha & 255) + 7) >> 3);
            return s;
        case BlendOp::alpha_per_pixel:
            // The weight comes from the source's top byte; other depths copy the source.
            return bpp == 4 ? mix32(s, d, static_cast<int>(s >> 24) + 1) : s;
    }
    return 0;
}

uint32_t model_widen565(uint32_t p) {
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    // Each field's top bits are repeated into its low bits, so 5-bit 31 widens to 255 and 0 stays
    // 0.
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

uint32_t model_narrow565(uint32_t v) {
    // Keeps the top 5, 6 and 5 bits of the red, green and blue bytes.
    const uint32_t r = (v >> 19) & 31, g = (v >> 10) & 63, b = (v >> 3) & 31;
    return (r << 11) | (g << 5) | b;
}

}  // namespace vq_test
