// Block transfer: the row routines of put_image, their families (plain and
// vector) and the routine table that put_image picks from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include "graphics/pixels/pixel_access.h"
#include "graphics/simd/family.h"
#include "vq/graphics.h"

namespace vq {

// Combines a width x height block of source pixels with the target. Rows are
// processed top to bottom, each left to right; after a row the source moves by
// source_pitch and the destination by the ScreenContext's target_pitch.
using BlendRoutine = void (*)(const uint8_t* source, uint8_t* destination, int width, int height,
                              int source_pitch, int alpha);

// Depth classes, the index of a family's per-class routines: one byte per
// pixel, two, four.
enum DepthClass : int { kClass8 = 0, kClass16 = 1, kClass32 = 2 };
DepthClass depth_class(int depth);

// The modes of put_image.
enum class PutMode : unsigned {
    transparent = 0,  // copy, except pixels of the transparent key
    copy = 1,
    invert = 2,
    bit_and = 3,
    bit_or = 4,
    bit_xor = 5,
    alpha = 6,   // per-pixel alpha (alpha < 0) or one constant alpha
    custom = 7,  // through the program's blender
};

// The family of the routines of one instruction set (graphics/simd/family.h).
// The bitwise routines work on a row as a run of bytes and exist once per
// class only for the run length.
struct BlendFamily : simd::FamilyHeader {
    BlendRoutine copy[3];
    BlendRoutine invert[3];
    BlendRoutine bit_and[3];
    BlendRoutine bit_or[3];
    BlendRoutine bit_xor[3];
    BlendRoutine transparent[3];
    BlendRoutine alpha_constant16;
    BlendRoutine alpha_constant32;
    BlendRoutine alpha_per_pixel32;
    static constexpr auto kSlots = std::make_tuple(
        &BlendFamily::copy, &BlendFamily::invert, &BlendFamily::bit_and, &BlendFamily::bit_or,
        &BlendFamily::bit_xor, &BlendFamily::transparent, &BlendFamily::alpha_constant16,
        &BlendFamily::alpha_constant32, &BlendFamily::alpha_per_pixel32);
};

enum class BlendFamilyId { plain, sse2, avx2, avx512 };
// The family when it is built in and the processor runs it, else null.
const BlendFamily* blend_family(BlendFamilyId id);
// The routines put_image uses unless told otherwise, chosen once: the widest
// family the processor runs, its missing slots from the narrower ones.
const BlendFamily* chosen_blend_family();

// Families of the vector files; null where the file is not built for this
// processor architecture.
extern const BlendFamily plain_blend_family;
const BlendFamily* sse2_blend_family();
const BlendFamily* avx2_blend_family();
const BlendFamily* avx512_blend_family();  // the transparent copies only

// The custom routines, one version per class; they call the blender in the
// table's custom-blender slot once per pixel.
extern const BlendRoutine custom_blend[3];

// The process-wide routine table: nine slots, the depth it was filled for
// (0 = never) and the blender of the latest custom call.
struct BlendRoutineTable {
    BlendRoutine copy;
    BlendRoutine invert;
    BlendRoutine bit_and;
    BlendRoutine bit_or;
    BlendRoutine bit_xor;
    BlendRoutine transparent;
    BlendRoutine alpha_per_pixel;
    BlendRoutine alpha_constant;
    BlendRoutine custom;
    int depth;
    CustomBlender blender;
};
extern BlendRoutineTable blend_routine_table;

// Refills the table for a depth from the family in use.
void fill_blend_routine_table(int depth);
// Makes put_image use another family (null = the best one), its missing
// routines from the plain family; the table is refilled on the next call.
// For tests and benchmarks.
void use_blend_family(const BlendFamily* family);

// Destination pitch of the routines: the current target's.
std::ptrdiff_t blend_target_pitch();

// Keys of the transparent colour per class.
constexpr uint32_t kKey16 = 0xF81F;
constexpr uint32_t kKey32 = 0xFF00FF;

// The pixel helpers below have internal linkage like those of pixel_access.h:
// every file compiles its own copy with its own instruction set, so no vector
// code can leak into the plain routines.

// d + floor((s - d) * a / 256) for blue, green and red, two channels per
// integer operation; a from 1 to 256; the top byte is 0.
static inline uint32_t blend_pixel32(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t drb = d & 0x00FF00FFu, dg = d & 0x0000FF00u;
    const uint32_t rb = (drb + ((((s & 0x00FF00FFu) - drb) * a) >> 8)) & 0x00FF00FFu;
    const uint32_t g = (dg + ((((s & 0x0000FF00u) - dg) * a) >> 8)) & 0x0000FF00u;
    return rb | g;
}

// d + floor((s - d) * c / 32) for each 5-6-5 field; c from 0 to 32.
static inline uint32_t blend_pixel16(uint32_t s, uint32_t d, uint32_t c) {
    const uint32_t drb = d & 0xF81Fu, dg = d & 0x07E0u;
    const uint32_t rb = (drb + ((((s & 0xF81Fu) - drb) * c) >> 5)) & 0xF81Fu;
    const uint32_t g = (dg + ((((s & 0x07E0u) - dg) * c) >> 5)) & 0x07E0u;
    return rb | g;
}

// Weights of the constant-alpha blends from the routine's alpha argument.
static inline uint32_t alpha_weight32(int alpha) { return (static_cast<uint32_t>(alpha) & 0xFF) + 1; }
static inline uint32_t alpha_weight16(int alpha) {
    return ((static_cast<uint32_t>(alpha) & 0xFF) + 7) >> 3;
}

// One pixel of each routine that works pixel by pixel.
static inline void transparent_pixel8(const uint8_t* s, uint8_t* d) {
    if (*s) *d = *s;
}
static inline void transparent_pixel16(const uint8_t* s, uint8_t* d) {
    const uint32_t v = load16(s);
    if (v != kKey16) store16(d, v);
}
static inline void transparent_pixel32(const uint8_t* s, uint8_t* d) {
    const uint32_t v = load32(s) & 0x00FFFFFFu;
    if (v != kKey32) store32(d, v);
}
static inline void alpha_constant_pixel16(const uint8_t* s, uint8_t* d, uint32_t c) {
    const uint32_t v = load16(s);
    if (v != kKey16) store16(d, blend_pixel16(v, load16(d), c));
}
static inline void alpha_constant_pixel32(const uint8_t* s, uint8_t* d, uint32_t a) {
    const uint32_t v = load32(s);
    if ((v & 0x00FFFFFFu) != kKey32) store32(d, blend_pixel32(v, load32(d), a));
}
static inline void own_alpha_pixel32(const uint8_t* s, uint8_t* d) {
    const uint32_t v = load32(s);
    store32(d, blend_pixel32(v, load32(d), (v >> 24) + 1));
}

}  // namespace vq
