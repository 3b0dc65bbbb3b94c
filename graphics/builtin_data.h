// Built-in data: the fonts and palettes, stored as one compressed block and
// expanded once.
#pragma once
#include <cstddef>
#include <cstdint>
#include "vq/graphics.h"

namespace vq {

constexpr size_t kBuiltinSize = 10742;
constexpr size_t kFont8Offset = 0, kFont14Offset = 2048, kFont16Offset = 5632;
constexpr size_t kPal2Offset = 9728, kPal16Offset = 9734, kPal64Offset = 9782,
                 kPal256Offset = 9974;
// Decodes the 12-bit code format into out (at most capacity bytes). Returns 0
// and the length on success, -1 on any error.
int decode_builtin_block(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity,
                         size_t* out_size);
extern const uint8_t builtin_block[];
extern const size_t builtin_block_size;
// Expands the block on first call; returns the 10,742 bytes (null on failure).
const uint8_t* builtin_data();
const PaletteRecord* palette_record_for(uint32_t colors);  // 2, 16, 64 or 256
const FontRecord* font_record_for(uint32_t height);        // 8, 14 or 16

}  // namespace vq
