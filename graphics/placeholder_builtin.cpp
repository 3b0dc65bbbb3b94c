// Placeholder until the built-in data lands: zero fonts and palettes.
#include "graphics/core.h"

namespace vq {
// The size, not the array length, tells how much data there is; here it is zero.
const uint8_t builtin_block[] = {0};
const size_t builtin_block_size = 0;
// Decoding always fails with -1.
int decode_builtin_block(const uint8_t*, size_t, uint8_t*, size_t, size_t*) { return -1; }
namespace {
// Static storage, so zero-filled; the palette and font records point into it at fixed offsets.
uint8_t data[kBuiltinSize];
const PaletteRecord palettes[4] = {{2, data + kPal2Offset}, {16, data + kPal16Offset},
                                   {64, data + kPal64Offset}, {256, data + kPal256Offset}};
const FontRecord fonts[3] = {{8, 8, data + kFont8Offset}, {8, 14, data + kFont14Offset},
                             {8, 16, data + kFont16Offset}};
}  // namespace
const uint8_t* builtin_data() { return data; }
const PaletteRecord* palette_record_for(uint32_t colors) {
    // An exact-match linear search: 16 finds the second record, while 32 gives nullptr.
    for (auto& p : palettes) if (p.count == colors) return &p;
    return nullptr;
}
const FontRecord* font_record_for(uint32_t height) {
    for (auto& f : fonts) if (f.height == height) return &f;
    return nullptr;
}
}  // namespace vq
