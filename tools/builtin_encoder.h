// Encoder for the 12-bit dictionary code format of the built-in data block:
// the exact inverse of decode_builtin_block. Used by the generator and tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vq::tools {

// Packs codes two per three bytes, low bits first. An odd last code takes
// two bytes.
inline std::vector<uint8_t> pack_codes(const std::vector<unsigned>& codes) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < codes.size(); i += 2) {
        const unsigned a = codes[i] & 0xFFF;
        out.push_back(static_cast<uint8_t>(a));
        if (i + 1 < codes.size()) {
            const unsigned b = codes[i + 1] & 0xFFF;
            out.push_back(static_cast<uint8_t>(a >> 8 | (b & 0x0F) << 4));
            out.push_back(static_cast<uint8_t>(b >> 4));
        } else {
            out.push_back(static_cast<uint8_t>(a >> 8));
        }
    }
    return out;
}

// The code sequence for data, ending with 4095. The dictionary grows by one
// (previous code, next byte) entry per emitted code up to code 4094 and is
// never cleared. Empty data has no encoding (the first code is a byte).
inline std::vector<unsigned> encode_codes(const uint8_t* data, size_t size) {
    std::vector<unsigned> codes;
    if (size == 0) return codes;
    std::map<std::pair<unsigned, uint8_t>, unsigned> dictionary;
    unsigned next = 256;
    unsigned w = data[0];
    for (size_t i = 1; i < size; ++i) {
        const auto key = std::make_pair(w, data[i]);
        const auto found = dictionary.find(key);
        if (found != dictionary.end()) {
            w = found->second;
            continue;
        }
        codes.push_back(w);
        if (next <= 4094) dictionary.emplace(key, next++);
        w = data[i];
    }
    codes.push_back(w);
    codes.push_back(4095);
    return codes;
}

inline std::vector<uint8_t> encode_builtin_block(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    return pack_codes(encode_codes(data, size));
}

}  // namespace vq::tools
