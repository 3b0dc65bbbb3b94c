// Built-in fonts and palettes: the 12-bit dictionary code decoder and the
// records that point into the expanded data.
#include <cstring>
#include "graphics/builtin_data.h"

namespace vq {

namespace {

constexpr unsigned kEndCode = 4095;
constexpr unsigned kLastEntry = 4094;
constexpr unsigned kFirstEntry = 256;
constexpr unsigned kMaxChain = 4094;

// Code j of the packed stream: two codes per three bytes, low bits first.
// False when the input holds no code j.
bool read_code(const uint8_t* in, size_t in_size, size_t j, unsigned& code) {
    const size_t base = (j / 2) * 3;
    if (j % 2 == 0) {
        if (base + 1 >= in_size) return false;
        code = in[base] | (in[base + 1] & 0x0Fu) << 8;
    } else {
        if (base + 2 >= in_size) return false;
        code = in[base + 1] >> 4 | static_cast<unsigned>(in[base + 2]) << 4;
    }
    return true;
}

}  // namespace

int decode_builtin_block(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity,
                         size_t* out_size) {
    // Dictionary entry k (256..4094): prefix code, last byte, string length.
    uint16_t prefix[kLastEntry + 1];
    uint8_t last[kLastEntry + 1];
    uint16_t length[kLastEntry + 1];

    if (out_size) *out_size = 0;
    if (!in || !out) return -1;
    unsigned code = 0;
    // The dictionary is empty at first, so the first code must be a byte.
    if (!read_code(in, in_size, 0, code) || code >= kFirstEntry || capacity < 1) return -1;
    out[0] = static_cast<uint8_t>(code);
    size_t n = 1;
    unsigned previous = code;
    unsigned next = kFirstEntry;

    auto string_length = [&](unsigned c) -> size_t { return c < kFirstEntry ? 1 : length[c]; };
    // Writes the string of c at out[at..at+len); returns its first byte or -1
    // when the chain runs too long.
    auto write_string = [&](unsigned c, size_t at, size_t len) -> int {
        size_t pos = at + len;
        unsigned steps = 0;
        while (c >= kFirstEntry) {
            if (++steps > kMaxChain || pos <= at) return -1;
            out[--pos] = last[c];
            c = prefix[c];
        }
        if (pos != at + 1) return -1;
        out[at] = static_cast<uint8_t>(c);
        return static_cast<int>(c);
    };

    for (size_t j = 1; read_code(in, in_size, j, code); ++j) {
        if (code == kEndCode) {
            if (out_size) *out_size = n;
            return 0;
        }
        if (code > next) return -1;
        int first;
        if (code < next) {
            const size_t len = string_length(code);
            if (len > capacity - n) return -1;
            first = write_string(code, n, len);
            if (first < 0) return -1;
            n += len;
        } else {
            // The code being defined now: the previous string and its own first byte.
            const size_t len = string_length(previous) + 1;
            if (len > capacity - n) return -1;
            first = write_string(previous, n, len - 1);
            if (first < 0) return -1;
            out[n + len - 1] = static_cast<uint8_t>(first);
            n += len;
        }
        if (next <= kLastEntry) {
            prefix[next] = static_cast<uint16_t>(previous);
            last[next] = static_cast<uint8_t>(first);
            length[next] = static_cast<uint16_t>(string_length(previous) + 1);
            ++next;
        }
        previous = code;
    }
    return -1;  // the input ended without the end code
}

namespace {

struct Builtin {
    uint8_t data[kBuiltinSize];
    bool ok;
    PaletteRecord palettes[4];
    FontRecord fonts[3];
};

const Builtin& expanded() {
    static const Builtin* const b = [] {
        static Builtin x{};
        size_t n = 0;
        x.ok = decode_builtin_block(builtin_block, builtin_block_size, x.data, sizeof x.data,
                                    &n) == 0 &&
               n == kBuiltinSize;
        x.palettes[0] = {2, x.data + kPal2Offset};
        x.palettes[1] = {16, x.data + kPal16Offset};
        x.palettes[2] = {64, x.data + kPal64Offset};
        x.palettes[3] = {256, x.data + kPal256Offset};
        x.fonts[0] = {8, 8, x.data + kFont8Offset};
        x.fonts[1] = {8, 14, x.data + kFont14Offset};
        x.fonts[2] = {8, 16, x.data + kFont16Offset};
        return &x;
    }();
    return *b;
}

}  // namespace

const uint8_t* builtin_data() {
    const Builtin& b = expanded();
    return b.ok ? b.data : nullptr;
}

const PaletteRecord* palette_record_for(uint32_t colors) {
    const Builtin& b = expanded();
    if (!b.ok) return nullptr;
    for (const PaletteRecord& p : b.palettes)
        if (p.count == colors) return &p;
    return nullptr;
}

const FontRecord* font_record_for(uint32_t height) {
    const Builtin& b = expanded();
    if (!b.ok) return nullptr;
    for (const FontRecord& f : b.fonts)
        if (f.height == height) return &f;
    return nullptr;
}

}  // namespace vq
