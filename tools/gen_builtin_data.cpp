// Generates graphics/builtin_block.cpp: the built-in fonts (code page 437
// glyphs in 8x8, 8x14 and 8x16 cells, taken from PSF console fonts through
// their Unicode tables) and the four palettes, compressed in the 12-bit
// dictionary code format. Run through tools/gen-builtin-data.
//
// usage: gen_builtin_data OUTPUT.cpp FONTS8 FONTS14 FONTS16 (comma-separated
// lists of PSF files, tried in order for each glyph)
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "graphics/builtin_data.h"
#include "runtime/text_codes.h"
#include "tools/builtin_encoder.h"

// The generator links the decoder to check the round trip; the block it
// would normally decode is the one being made.
namespace vq {
const uint8_t builtin_block[] = {0};
const size_t builtin_block_size = 0;
}  // namespace vq

namespace {

// Other code points that show the same shape, tried when a font lacks the
// first choice.
const std::multimap<uint32_t, uint32_t> kAlternatives = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03A3, 0x2211}, {0x03A9, 0x2126},
    {0x03B5, 0x2208}, {0x03C6, 0x2205}, {0x03C6, 0x0278}, {0x2219, 0x00B7},
    {0x25A0, 0x25AE}, {0x00A0, 0x0020}, {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x2302, 0x0394}, {0x03B4, 0x00F0},
};

struct Font {
    int height = 0;
    std::vector<uint8_t> glyphs;           // count x height, most significant bit leftmost
    std::map<uint32_t, size_t> by_code;    // code point -> glyph index
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "gen_builtin_data: %s\n", why.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) fail(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) fail("truncated font header");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// PSF1 and PSF2 fonts with a Unicode table, 8 pixels wide.
Font parse_psf(const char* path) {
    const std::vector<uint8_t> b = read_file(path);
    Font font;
    size_t count = 0, offset = 0;
    bool psf2 = false;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        const uint8_t mode = b[2];
        font.height = b[3];
        count = (mode & 1) ? 512 : 256;
        offset = 4;
        if (!(mode & 0x06)) fail(std::string(path) + ": no Unicode table");
    } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572) {
        psf2 = true;
        const uint32_t header = le32(b, 8), flags = le32(b, 12);
        count = le32(b, 16);
        const uint32_t charsize = le32(b, 20), height = le32(b, 24), width = le32(b, 28);
        if (width != 8 || charsize != height) fail(std::string(path) + ": not 8 pixels wide");
        if (!(flags & 1)) fail(std::string(path) + ": no Unicode table");
        font.height = static_cast<int>(height);
        offset = header;
    } else {
        fail(std::string(path) + ": not a PSF font");
    }
    const size_t glyph_bytes = count * static_cast<size_t>(font.height);
    if (offset + glyph_bytes > b.size()) fail(std::string(path) + ": truncated glyphs");
    font.glyphs.assign(b.begin() + offset, b.begin() + offset + glyph_bytes);

    size_t i = offset + glyph_bytes;
    for (size_t glyph = 0; glyph < count && i < b.size(); ++glyph) {
        bool in_sequence = false;
        if (!psf2) {
            while (i + 1 < b.size()) {
                const uint32_t u = b[i] | b[i + 1] << 8;
                i += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) in_sequence = true;
                else if (!in_sequence) font.by_code.emplace(u, glyph);
            }
        } else {
            while (i < b.size()) {
                if (b[i] == 0xFF) { ++i; break; }
                if (b[i] == 0xFE) { ++i; in_sequence = true; continue; }
                uint32_t u = 0;
                const int length = vq::decode_utf8(&b[i], b.size() - i, &u);
                i += length ? static_cast<size_t>(length) : b.size() - i;  // cut off at the end
                if (length && u != vq::kReplacementCharacter && !in_sequence) font.by_code.emplace(u, glyph);
            }
        }
    }
    return font;
}

uint8_t reverse_bits(uint8_t v) {
    uint8_t r = 0;
    for (int k = 0; k < 8; ++k)
        if (v & (1 << k)) r |= static_cast<uint8_t>(0x80 >> k);
    return r;
}

// The glyph of code point cp (or an alternative), most significant bit leftmost.
bool find_glyph(const Font& f, uint32_t cp, std::vector<uint8_t>& rows) {
    auto take = [&](uint32_t u) {
        const auto it = f.by_code.find(u);
        if (it == f.by_code.end()) return false;
        const size_t at = it->second * static_cast<size_t>(f.height);
        rows.assign(f.glyphs.begin() + at, f.glyphs.begin() + at + f.height);
        return true;
    };
    if (take(cp)) return true;
    const auto range = kAlternatives.equal_range(cp);
    for (auto it = range.first; it != range.second; ++it)
        if (take(it->second)) return true;
    return false;
}

// The first of the fonts (in order) that has a glyph for cp.
bool find_glyph(const std::vector<Font>& fonts, uint32_t cp, std::vector<uint8_t>& rows) {
    for (const Font& f : fonts)
        if (find_glyph(f, cp, rows)) return true;
    return false;
}

// An 8x16 glyph in a shorter cell: each target row takes the source rows it
// covers, ORed, so thin strokes survive.
std::vector<uint8_t> scale_rows(const std::vector<uint8_t>& src, int height) {
    const int n = static_cast<int>(src.size());
    std::vector<uint8_t> out(height, 0);
    for (int r = 0; r < height; ++r) {
        const int first = r * n / height, end = (r + 1) * n / height;
        for (int s = first; s < end; ++s) out[r] |= src[s];
    }
    return out;
}

// 256 glyphs in code page 437 order, least significant bit leftmost. Glyphs
// that none of the fonts has are scaled down from the 8x16 ones.
std::vector<uint8_t> build_font(const std::vector<Font>& fonts, int height,
                                const std::vector<Font>& tall) {
    std::vector<uint8_t> out;
    for (int ch = 0; ch < 256; ++ch) {
        std::vector<uint8_t> rows;
        const uint32_t cp = vq::cp437_to_unicode(static_cast<uint8_t>(ch));
        if (ch == 0) {
            rows.assign(height, 0);
        } else if (!find_glyph(fonts, cp, rows)) {
            std::vector<uint8_t> big;
            if (!find_glyph(tall, cp, big)) {
                char why[64];
                std::snprintf(why, sizeof why, "no glyph for U+%04X", cp);
                fail(why);
            }
            rows = scale_rows(big, height);
            std::fprintf(stderr, "8x%d: byte 0x%02X (U+%04X) scaled from 8x16\n", height, ch,
                         cp);
        }
        for (uint8_t r : rows) out.push_back(reverse_bits(r));
    }
    return out;
}

// Fonts named in a comma-separated list, all of the given height.
std::vector<Font> parse_list(const std::string& list, int height) {
    std::vector<Font> fonts;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string path = list.substr(start, comma - start);
        if (!path.empty()) {
            fonts.push_back(parse_psf(path.c_str()));
            if (fonts.back().height != height) fail(path + ": wrong height");
        }
        start = comma + 1;
    }
    if (fonts.empty()) fail("no fonts given");
    return fonts;
}

void append_rgb(std::vector<uint8_t>& out, int r, int g, int b) {
    out.push_back(static_cast<uint8_t>(r));
    out.push_back(static_cast<uint8_t>(g));
    out.push_back(static_cast<uint8_t>(b));
}

// Red, green, blue of the 16-colour rule with the given full and half levels.
void sixteen(int i, int full, int half, int& r, int& g, int& b) {
    const int h = (i & 8) ? half : 0;
    r = (i & 4 ? full : 0) + h;
    g = (i & 2 ? full : 0) + h;
    b = (i & 1 ? full : 0) + h;
    if (i == 6) { r = full; g = half; b = 0; }
}

std::vector<uint8_t> build_palettes() {
    std::vector<uint8_t> out;
    append_rgb(out, 0, 0, 0);
    append_rgb(out, 255, 255, 255);
    for (int i = 0; i < 16; ++i) {
        int r, g, b;
        sixteen(i, 170, 85, r, g, b);
        append_rgb(out, r, g, b);
    }
    for (int i = 0; i < 64; ++i)
        append_rgb(out, 170 * (i >> 2 & 1) + 85 * (i >> 5 & 1), 170 * (i >> 1 & 1) + 85 * (i >> 4 & 1),
                   170 * (i & 1) + 85 * (i >> 3 & 1));

    // The VGA default palette in 6-bit levels.
    std::vector<int> six;
    for (int i = 0; i < 16; ++i) {
        int r, g, b;
        sixteen(i, 42, 21, r, g, b);
        six.insert(six.end(), {r, g, b});
    }
    for (int level : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63})
        six.insert(six.end(), {level, level, level});
    const int rings[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                             {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                             {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Each ring: indices into (a, b, c, d, e) for red, green, blue.
    const int steps[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                              {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                              {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                              {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    for (const auto& ring : rings)
        for (const auto& s : steps) six.insert(six.end(), {ring[s[0]], ring[s[1]], ring[s[2]]});
    while (six.size() < 768) six.push_back(0);
    for (int c : six) out.push_back(static_cast<uint8_t>(c * 255 / 63));
    return out;
}

void write_source(const char* path, const std::vector<uint8_t>& block) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) fail(std::string("cannot write ") + path);
    std::fprintf(f,
                 "// Generated by tools/gen-builtin-data: the built-in fonts and palettes,\n"
                 "// compressed. Do not edit; run the generator instead.\n"
                 "#include \"graphics/builtin_data.h\"\n\n"
                 "namespace vq {\n\n"
                 "const uint8_t builtin_block[] = {\n");
    for (size_t i = 0; i < block.size(); ++i) {
        std::fprintf(f, "%s0x%02X,", i % 12 == 0 ? "    " : " ", block[i]);
        if (i % 12 == 11 || i + 1 == block.size()) std::fprintf(f, "\n");
    }
    std::fprintf(f,
                 "};\n"
                 "const size_t builtin_block_size = sizeof builtin_block;\n\n"
                 "}  // namespace vq\n");
    if (std::fclose(f) != 0) fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp FONTS8 FONTS14 FONTS16\n"
                             "  each FONTS a comma-separated list of PSF files, tried in order\n",
                     argv[0]);
        return 2;
    }
    const std::vector<Font> f8 = parse_list(argv[2], 8), f14 = parse_list(argv[3], 14),
                            f16 = parse_list(argv[4], 16);

    std::vector<uint8_t> data;
    for (const auto& part : {build_font(f8, 8, f16), build_font(f14, 14, f16),
                             build_font(f16, 16, f16), build_palettes()})
        data.insert(data.end(), part.begin(), part.end());
    if (data.size() != vq::kBuiltinSize) fail("expanded data has the wrong size");

    const std::vector<uint8_t> block = vq::tools::encode_builtin_block(data.data(), data.size());
    std::vector<uint8_t> check(vq::kBuiltinSize);
    size_t n = 0;
    if (vq::decode_builtin_block(block.data(), block.size(), check.data(), check.size(), &n) != 0 ||
        n != data.size() || check != data)
        fail("round trip through the decoder failed");
    write_source(argv[1], block);
    std::fprintf(stderr, "%zu bytes -> %zu bytes\n", data.size(), block.size());
    return 0;
}
