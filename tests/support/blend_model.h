// The per-pixel rules of block transfer written one channel at a time, as a
// model for the blend routines and put_image.
#pragma once
#include <cstdint>
#include "support/pixels.h"

namespace vq_test {

enum class BlendOp { copy, invert, bit_and, bit_or, bit_xor, transparent, alpha_constant, alpha_per_pixel };
extern const char* const blend_op_names[8];

// The value written for source s over destination d (d itself when the pixel
// is kept); bpp is 1, 2 or 4; alpha as the routine receives it.
uint32_t model_pixel(BlendOp op, int bpp, uint32_t s, uint32_t d, int alpha);

// 16-bit pixels as a custom blender sees them, and back.
uint32_t model_widen565(uint32_t p);
uint32_t model_narrow565(uint32_t v);

using vqtest::load_pixel;
using vqtest::store_pixel;

}  // namespace vq_test
