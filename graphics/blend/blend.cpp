// The plain row routines of put_image, which define every result (the vector
// families in blend_sse2.cpp, blend_avx2.cpp and blend_avx512.cpp reproduce
// them byte for byte), the choice of family and the routine table.
#include "graphics/blend/blend.h"
#include "graphics/screen_state.h"

namespace vq {

// Depths above 16 (such as 24 and 32) use four bytes, 9 to 16 use two, and 8 or less (zero and
// negatives too) use one. For example, depth 15 gives kClass16.
DepthClass depth_class(int depth) { return depth > 16 ? kClass32 : depth > 8 ? kClass16 : kClass8; }

// Read on every routine call, so the routines always write with the pitch of the target current at
// that moment.
std::ptrdiff_t blend_target_pitch() { return screen_context->target_pitch; }

namespace {

// Runs `row(source, destination, width)` over the block.
template <typename Row>
inline void each_row(const uint8_t* s, uint8_t* d, int w, int h, int sp, Row row) {
    // The destination pitch is read once per block, while the caller passes the source pitch. A
    // height of zero or less runs no row.
    const std::ptrdiff_t dp = blend_target_pitch();
    for (; h > 0; --h, s += sp, d += dp) row(s, d, w);
}

// Bitwise routines: a row is a run of width x Bpp bytes.
template <int Bpp>
void copy_rows(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    // The trailing unnamed int is the ignored alpha, kept so that every routine fits the
    // BlendRoutine signature.
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        std::memcpy(d, s, static_cast<size_t>(w) * Bpp);
    });
}
template <int Bpp>
void invert_rows(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        // The result depends only on the source; the old destination bytes are overwritten, not
        // combined.
        for (int i = 0, n = w * Bpp; i < n; ++i) d[i] = static_cast<uint8_t>(~s[i]);
    });
}
template <int Bpp>
void and_rows(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0, n = w * Bpp; i < n; ++i) d[i] &= s[i];
    });
}
template <int Bpp>
void or_rows(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0, n = w * Bpp; i < n; ++i) d[i] |= s[i];
    });
}
template <int Bpp>
void xor_rows(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0, n = w * Bpp; i < n; ++i) d[i] ^= s[i];
    });
}

void transparent8(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        // Here the transparent key is the value 0, so zero source bytes leave the target
        // unchanged.
        for (int i = 0; i < w; ++i) transparent_pixel8(s + i, d + i);
    });
}
void transparent16(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0; i < w; ++i) transparent_pixel16(s + 2 * i, d + 2 * i);
    });
}
void transparent32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0; i < w; ++i) transparent_pixel32(s + 4 * i, d + 4 * i);
    });
}

void alpha_constant16(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
    // Only the low byte of alpha counts. Alpha 0 gives weight 0 (target kept), and 255 gives (255
    // + 7) >> 3 = 32 (source copied).
    const uint32_t c = alpha_weight16(alpha);
    each_row(s, d, w, h, sp, [c](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0; i < w; ++i) alpha_constant_pixel16(s + 2 * i, d + 2 * i, c);
    });
}
void alpha_constant32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
    // Maps alpha 0..255 to weights 1..256, so even alpha 0 moves the target slightly toward the
    // source, and 255 copies it.
    const uint32_t a = alpha_weight32(alpha);
    each_row(s, d, w, h, sp, [a](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0; i < w; ++i) alpha_constant_pixel32(s + 4 * i, d + 4 * i, a);
    });
}
void alpha_per_pixel32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int) {
    each_row(s, d, w, h, sp, [](const uint8_t* s, uint8_t* d, int w) {
        // The weight is the source's top byte plus one, and blend_pixel32 leaves the stored top
        // byte at 0.
        for (int i = 0; i < w; ++i) own_alpha_pixel32(s + 4 * i, d + 4 * i);
    });
}

// Custom routines: the blender sees 32-bit values; 8-bit pixels are
// zero-extended, 16-bit pixels widened to 0x00RRGGBB with their top bits
// replicated into the low ones and narrowed again by truncation.
uint32_t widen565(uint32_t p) {
    // Replication makes a full field reach 0xFF. Red 31 gives (31 << 3) | (31 >> 2) = 248 | 7 =
    // 255, and green 63 gives 252 | 3 = 255.
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}
uint32_t narrow565(uint32_t v) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue and ignores the top byte.
    // narrow565(widen565(p)) returns p, because the replicated bits land in the truncated part.
    return ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F);
}

void custom8(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
    const CustomBlender f = blend_routine_table.blender;
    // With no blender set, the custom mode behaves exactly like a copy.
    if (!f) return copy_rows<1>(s, d, w, h, sp, alpha);
    each_row(s, d, w, h, sp, [f](const uint8_t* s, uint8_t* d, int w) {
        // The blender's 32-bit result is truncated to its low byte.
        for (int i = 0; i < w; ++i) d[i] = static_cast<uint8_t>(f(s[i], d[i]));
    });
}
void custom16(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
    const CustomBlender f = blend_routine_table.blender;
    if (!f) return copy_rows<2>(s, d, w, h, sp, alpha);
    each_row(s, d, w, h, sp, [f](const uint8_t* s, uint8_t* d, int w) {
        for (int i = 0; i < 2 * w; i += 2)
            store16(d + i, narrow565(f(widen565(load16(s + i)), widen565(load16(d + i)))));
    });
}
void custom32(const uint8_t* s, uint8_t* d, int w, int h, int sp, int alpha) {
    const CustomBlender f = blend_routine_table.blender;
    if (!f) return copy_rows<4>(s, d, w, h, sp, alpha);
    each_row(s, d, w, h, sp, [f](const uint8_t* s, uint8_t* d, int w) {
        // Unlike the other depths, the blender's whole 32-bit result, top byte included, is
        // stored.
        for (int i = 0; i < 4 * w; i += 4) store32(d + i, f(load32(s + i), load32(d + i)));
    });
}

}  // namespace

// Always supported, this family fills any slot a vector family leaves empty.
const BlendFamily plain_blend_family = {
    {"plain", simd::always_supported},
    {copy_rows<1>, copy_rows<2>, copy_rows<4>},
    {invert_rows<1>, invert_rows<2>, invert_rows<4>},
    {and_rows<1>, and_rows<2>, and_rows<4>},
    {or_rows<1>, or_rows<2>, or_rows<4>},
    {xor_rows<1>, xor_rows<2>, xor_rows<4>},
    {transparent8, transparent16, transparent32},
    alpha_constant16,
    alpha_constant32,
    alpha_per_pixel32,
};

// The custom routines belong to no family, so every table gets these same plain versions.
const BlendRoutine custom_blend[3] = {custom8, custom16, custom32};

const BlendFamily* blend_family(BlendFamilyId id) {
    const BlendFamily* f = nullptr;
    switch (id) {
        case BlendFamilyId::plain: f = &plain_blend_family; break;
        case BlendFamilyId::sse2: f = sse2_blend_family(); break;
        case BlendFamilyId::avx2: f = avx2_blend_family(); break;
        case BlendFamilyId::avx512: f = avx512_blend_family(); break;
    }
    // A family is returned only if simd::family_runs accepts it; otherwise the result is null.
    return simd::family_runs(f) ? f : nullptr;
}

const BlendFamily* chosen_blend_family() {
    // The static is built once, on the first call. Candidates go widest first, so each missing
    // slot is taken from the next narrower family, down to plain.
    static const BlendFamily best = simd::choose_family(
        {avx512_blend_family(), avx2_blend_family(), sse2_blend_family(), &plain_blend_family});
    return &best;
}

// Zero-initialised, so depth 0 marks a table never filled.
BlendRoutineTable blend_routine_table{};

namespace {

const BlendFamily* forced_family = nullptr;

}  // namespace

void use_blend_family(const BlendFamily* family) {
    forced_family = family;
    // Resetting depth makes the next put_image refill the table; the stored blender is left as it
    // was.
    blend_routine_table.depth = 0;
}

void fill_blend_routine_table(int depth) {
    // A forced family is completed only from the plain family, never from the families in between.
    const BlendFamily f = forced_family ? simd::choose_family({forced_family, &plain_blend_family})
                                        : *chosen_blend_family();
    const DepthClass c = depth_class(depth);
    BlendRoutineTable& t = blend_routine_table;
    t.depth = depth;
    t.copy = f.copy[c];
    t.invert = f.invert[c];
    t.bit_and = f.bit_and[c];
    t.bit_or = f.bit_or[c];
    t.bit_xor = f.bit_xor[c];
    t.transparent = f.transparent[c];
    // The blender slot is not set here; custom routines read it at call time.
    t.custom = custom_blend[c];
    switch (c) {
        case kClass8:
            // At one byte per pixel there is no blending: per-pixel alpha becomes a copy and
            // constant alpha a transparent copy.
            t.alpha_per_pixel = f.copy[c];
            t.alpha_constant = f.transparent[c];  // 8-bit pixels are not blended
            break;
        case kClass16:
            // 16-bit pixels carry no alpha of their own, so per-pixel alpha is a plain copy.
            t.alpha_per_pixel = f.copy[c];
            t.alpha_constant = f.alpha_constant16;
            break;
        default:
            t.alpha_per_pixel = f.alpha_per_pixel32;
            t.alpha_constant = f.alpha_constant32;
            break;
    }
}

}  // namespace vq
