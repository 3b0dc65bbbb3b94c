// Built-in fonts and palettes: the 12-bit dictionary code decoder (round
// trips and corrupt inputs) and the expanded data.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "graphics/builtin_data.h"
#include "tools/builtin_encoder.h"

namespace {

using namespace vq;
using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Decodes into a buffer of `capacity` bytes followed by guard bytes; fails the
// test when a guard byte changed.
int decode(const Bytes& in, size_t capacity, Bytes& out) {
    constexpr size_t kGuard = 64;
    Bytes buffer(capacity + kGuard, 0xA5);
    size_t n = 12345;
    const int rc = decode_builtin_block(in.data(), in.size(), buffer.data(), capacity, &n);
    for (size_t i = capacity; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xA5) << "wrote past the capacity at " << i;
    out.assign(buffer.begin(), buffer.begin() + (rc == 0 ? n : 0));
    return rc;
}

Bytes random_bytes(size_t n, unsigned seed, int alphabet) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng() % alphabet);
    return b;
}

struct RoundTripCase {
    const char* name;
    Bytes data;
};

TEST(BuiltinDecoder, RoundTrips) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    const RoundTripCase cases[] = {
        {"one byte", {0x41}},
        {"two bytes (odd code count)", {0x41, 0x42}},
        {"zero byte", {0x00}},
        {"repeated pair (code defined by its own use)", bytes_of("abababababababababab")},
        {"run of one byte", Bytes(5000, 0x00)},
        {"every byte value", all},
        {"small alphabet, fills the dictionary", random_bytes(60000, 1, 2)},
        {"random bytes, fills the dictionary", random_bytes(30000, 2, 256)},
        {"long run after a full dictionary", [] {
             Bytes b = random_bytes(40000, 3, 256);
             b.insert(b.end(), 20000, 0x7F);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes packed = tools::encode_builtin_block(c.data.data(), c.data.size());
        Bytes out;
        ASSERT_EQ(decode(packed, c.data.size(), out), 0);
        EXPECT_EQ(out, c.data);
        // More room than needed changes nothing.
        ASSERT_EQ(decode(packed, c.data.size() + 100, out), 0);
        EXPECT_EQ(out, c.data);
    }
}

TEST(BuiltinDecoder, EncoderUsesTheWholeDictionary) {
    // The test data above only means something if codes near the top occur.
    const Bytes data = random_bytes(60000, 1, 2);
    unsigned highest = 0;
    for (unsigned c : tools::encode_codes(data.data(), data.size()))
        if (c != 4095 && c > highest) highest = c;
    EXPECT_EQ(highest, 4094u);
}

struct CorruptCase {
    const char* name;
    Bytes input;
    size_t capacity;
};

TEST(BuiltinDecoder, RejectsCorruptInput) {
    const Bytes text = bytes_of("the quick brown fox jumps over the lazy dog, the lazy dog");
    const Bytes packed = tools::encode_builtin_block(text.data(), text.size());
    std::vector<unsigned> codes = tools::encode_codes(text.data(), text.size());
    std::vector<unsigned> unended(codes.begin(), codes.end() - 1);
    // A stream that keeps naming the code being defined: every string is one
    // byte longer than the last, so the output grows without bound.
    std::vector<unsigned> growing = {0x41};
    for (unsigned c = 256; c < 4094; ++c) growing.push_back(c);
    growing.push_back(4095);

    const CorruptCase cases[] = {
        {"empty input", {}, 100},
        {"one byte: no whole code", {0x41}, 100},
        {"truncated before the end code", Bytes(packed.begin(), packed.end() - 2), 100},
        {"ends without the end code", tools::pack_codes(unended), 100},
        {"first code is not a byte", tools::pack_codes({0x141, 4095}), 100},
        // As a previous code, 256 would become its own prefix: an endless chain.
        {"first code is a dictionary code", tools::pack_codes({256, 256, 4095}), 100},
        {"code beyond the next entry", tools::pack_codes({0x41, 257, 4095}), 100},
        {"code far beyond the next entry", tools::pack_codes({0x41, 0x42, 4000, 4095}), 100},
        {"output one byte too long", packed, text.size() - 1},
        {"no room at all", packed, 0},
        {"self-defining code overflows", tools::pack_codes({0x41, 256, 4095}), 2},
        {"growing strings overflow", tools::pack_codes(growing), 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(decode(c.input, c.capacity, out), -1);
    }
}

TEST(BuiltinDecoder, ExactCapacityAndCodeDefinedByItsUse) {
    // 'A', then 256 = "AA" used before the decoder has entered it.
    Bytes out;
    ASSERT_EQ(decode(tools::pack_codes({0x41, 256, 4095}), 3, out), 0);
    EXPECT_EQ(out, bytes_of("AAA"));
    // Data after the end code is ignored.
    ASSERT_EQ(decode(tools::pack_codes({0x41, 0x42, 4095, 0x43}), 10, out), 0);
    EXPECT_EQ(out, bytes_of("AB"));
}

// --- the expanded data --------------------------------------------------------

struct Rgb {
    int r, g, b;
};

Rgb entry(const PaletteRecord* p, int i) {
    return {p->rgb[3 * i], p->rgb[3 * i + 1], p->rgb[3 * i + 2]};
}

#define EXPECT_RGB(p, i, R, G, B)                                                        \
    do {                                                                                 \
        const Rgb c_ = entry(p, i);                                                      \
        EXPECT_EQ(c_.r, R) << "entry " << (i);                                           \
        EXPECT_EQ(c_.g, G) << "entry " << (i);                                           \
        EXPECT_EQ(c_.b, B) << "entry " << (i);                                           \
    } while (0)

TEST(BuiltinData, ExpandsTheBlockToItsRecords) {
    const uint8_t* d = builtin_data();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(builtin_data(), d);  // expanded once
    Bytes again(kBuiltinSize);
    size_t n = 0;
    ASSERT_EQ(decode_builtin_block(builtin_block, builtin_block_size, again.data(), again.size(), &n), 0);
    EXPECT_EQ(n, kBuiltinSize);
    EXPECT_EQ(std::memcmp(again.data(), d, kBuiltinSize), 0);

    const struct { uint32_t colors; size_t offset; } palettes[] = {
        {2, kPal2Offset}, {16, kPal16Offset}, {64, kPal64Offset}, {256, kPal256Offset}};
    for (const auto& p : palettes) {
        const PaletteRecord* r = palette_record_for(p.colors);
        ASSERT_NE(r, nullptr) << p.colors;
        EXPECT_EQ(r->count, p.colors);
        EXPECT_EQ(r->rgb, d + p.offset);
    }
    const struct { uint32_t height; size_t offset; } fonts[] = {
        {8, kFont8Offset}, {14, kFont14Offset}, {16, kFont16Offset}};
    for (const auto& f : fonts) {
        const FontRecord* r = font_record_for(f.height);
        ASSERT_NE(r, nullptr) << f.height;
        EXPECT_EQ(r->width, 8u);
        EXPECT_EQ(r->height, f.height);
        EXPECT_EQ(r->glyphs, d + f.offset);
    }
    for (uint32_t bad : {0u, 4u, 128u, 257u}) EXPECT_EQ(palette_record_for(bad), nullptr);
    for (uint32_t bad : {0u, 9u, 32u}) EXPECT_EQ(font_record_for(bad), nullptr);
}

TEST(BuiltinData, SmallPalettes) {
    const PaletteRecord* p2 = palette_record_for(2);
    EXPECT_RGB(p2, 0, 0, 0, 0);
    EXPECT_RGB(p2, 1, 255, 255, 255);

    const PaletteRecord* p16 = palette_record_for(16);
    for (int i = 0; i < 16; ++i) {
        const int h = (i & 8) ? 85 : 0;
        if (i == 6) continue;
        EXPECT_RGB(p16, i, 170 * (i >> 2 & 1) + h, 170 * (i >> 1 & 1) + h, 170 * (i & 1) + h);
    }
    EXPECT_RGB(p16, 6, 170, 85, 0);
    EXPECT_RGB(p16, 14, 255, 255, 85);

    const PaletteRecord* p64 = palette_record_for(64);
    EXPECT_RGB(p64, 6, 170, 170, 0);   // no brown in this palette
    EXPECT_RGB(p64, 20, 170, 85, 0);   // brown: red 170 + green 85
    EXPECT_RGB(p64, 56, 85, 85, 85);
    EXPECT_RGB(p64, 63, 255, 255, 255);
    EXPECT_RGB(p64, 0x2A, 85, 170, 85);
}

TEST(BuiltinData, VgaPalette) {
    const PaletteRecord* p = palette_record_for(256);
    const struct { int i, r, g, b; } cases[] = {
        {0, 0, 0, 0},          {6, 170, 85, 0},      {7, 170, 170, 170},
        {15, 255, 255, 255},   {32, 0, 0, 255},      {33, 64, 0, 255},
        {56, 125, 125, 255},   {104, 0, 0, 113},     {224, 44, 44, 64},
        {40, 255, 0, 0},       {48, 0, 255, 0},      {247, 44, 48, 64},
        {248, 0, 0, 0},        {255, 0, 0, 0},
    };
    for (const auto& c : cases) EXPECT_RGB(p, c.i, c.r, c.g, c.b);
    // Grey ramp 16-31 from the 6-bit levels, each c * 255 / 63 rounded down.
    const int levels[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        const int v = levels[i] * 255 / 63;
        EXPECT_RGB(p, 16 + i, v, v, v);
    }
    EXPECT_RGB(p, 18, 32, 32, 32);
    EXPECT_RGB(p, 20, 56, 56, 56);
}

const uint8_t* glyph(uint32_t height, int ch) {
    return font_record_for(height)->glyphs + static_cast<size_t>(ch) * height;
}

uint8_t mirror7(uint8_t row) {  // mirrors pixels 0-6 (the 8th column is spacing)
    uint8_t m = 0;
    for (int k = 0; k < 7; ++k)
        if (row & (1 << k)) m |= static_cast<uint8_t>(1 << (6 - k));
    return m;
}

TEST(BuiltinData, GlyphShapes) {
    for (uint32_t h : {8u, 14u, 16u}) {
        SCOPED_TRACE(testing::Message() << "8x" << h);
        int a_pixels = 0;
        for (uint32_t r = 0; r < h; ++r) {
            EXPECT_EQ(glyph(h, 0)[r], 0) << "byte 0 is blank";
            EXPECT_EQ(glyph(h, ' ')[r], 0) << "space is blank";
            EXPECT_EQ(glyph(h, 219)[r], 0xFF) << "full block";
            EXPECT_EQ(glyph(h, 'A')[r], mirror7(glyph(h, 'A')[r])) << "A is symmetric, row " << r;
            EXPECT_EQ(glyph(h, 'H')[r], mirror7(glyph(h, 'H')[r])) << "H is symmetric, row " << r;
            a_pixels += __builtin_popcount(glyph(h, 'A')[r]);
            // Bit 0 is the leftmost pixel: the left half block has the low nibble.
            EXPECT_EQ(glyph(h, 0xDD)[r], 0x0F) << "left half block, row " << r;
            EXPECT_EQ(glyph(h, 0xDE)[r], 0xF0) << "right half block, row " << r;
            // Vertical line of the box drawing set runs through every row.
            EXPECT_NE(glyph(h, 0xB3)[r], 0) << "vertical line, row " << r;
        }
        EXPECT_GT(a_pixels, 10);
        // Lower half block: empty top row, full bottom row; upper half the reverse.
        EXPECT_EQ(glyph(h, 0xDC)[0], 0);
        EXPECT_EQ(glyph(h, 0xDC)[h - 1], 0xFF);
        EXPECT_EQ(glyph(h, 0xDF)[0], 0xFF);
        EXPECT_EQ(glyph(h, 0xDF)[h - 1], 0);
        // 'L': the vertical stroke is on the left, so its lowest set bit is low.
        int l_rows = 0;
        for (uint32_t r = 0; r < h; ++r)
            if (glyph(h, 'L')[r]) {
                ++l_rows;
                EXPECT_LT(__builtin_ctz(glyph(h, 'L')[r]), 3);
            }
        EXPECT_GE(l_rows, 6);
        // Every printable glyph and every graphic symbol 1-31 has pixels.
        for (int ch = 1; ch < 256; ++ch) {
            if (ch == ' ' || ch == 0xFF) continue;  // blank by design
            int bits = 0;
            for (uint32_t r = 0; r < h; ++r) bits |= glyph(h, ch)[r];
            EXPECT_NE(bits, 0) << "glyph " << ch;
        }
    }
}

}  // namespace
