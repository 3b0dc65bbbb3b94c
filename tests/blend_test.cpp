// Blend routines: the plain family against a per-channel model of every
// rule, and every vector family against the plain one, byte for byte, on
// random blocks with odd widths, misaligned rows and guard bytes around them.
#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "graphics/blend/blend.h"
#include "runtime/platform.h"
#include "support/blend_model.h"
#include "vq/vq.h"

namespace {

using namespace vq;

using Op = vq_test::BlendOp;
using vq_test::blend_op_names;
using vq_test::model_pixel;

// Maps a rule and size class to the family's slot. Constant alpha exists only at the 16- and
// 32-bit classes and per-pixel alpha only at 32, so any other class gives null, as does a slot the
// family leaves empty.
BlendRoutine pick(const BlendFamily& f, Op op, int cls) {
    switch (op) {
        case Op::copy: return f.copy[cls];
        case Op::invert: return f.invert[cls];
        case Op::bit_and: return f.bit_and[cls];
        case Op::bit_or: return f.bit_or[cls];
        case Op::bit_xor: return f.bit_xor[cls];
        case Op::transparent: return f.transparent[cls];
        case Op::alpha_constant:
            return cls == kClass16 ? f.alpha_constant16 : cls == kClass32 ? f.alpha_constant32 : nullptr;
        case Op::alpha_per_pixel: return cls == kClass32 ? f.alpha_per_pixel32 : nullptr;
    }
    return nullptr;
}

uint32_t load(const uint8_t* p, int bpp) { return vq_test::load_pixel(p, bpp); }
void store(uint8_t* p, uint32_t v, int bpp) { vq_test::store_pixel(p, v, bpp); }

// A random block: source rows, a destination with its own pitch, both at
// random misalignments inside larger buffers whose other bytes must survive.
struct Block {
    // bpp is bytes per pixel, w and h the size in pixels and rows, sp and dp the pitches in bytes,
    // and soff and doff where the first row starts inside src and dst.
    int bpp, w, h, sp, dp, soff, doff;
    std::vector<uint8_t> src, dst;
};

Block random_block(std::mt19937& rng, int bpp) {
    auto pick_int = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Block b;
    b.bpp = bpp;
    b.w = pick_int(0, 3) == 0 ? pick_int(1, 9) : pick_int(1, 70);
    b.h = pick_int(1, 4);
    // Each pitch adds 0 to 9 spare bytes per row, so rows start at odd addresses and the random
    // gaps between rows must come through unchanged.
    b.sp = b.w * bpp + pick_int(0, 9);
    b.dp = b.w * bpp + pick_int(0, 9);
    b.soff = pick_int(0, 31);
    b.doff = pick_int(0, 31);
    // The offset before the block and 32 bytes after the last row act as guards, so any write
    // there makes the buffers differ.
    b.src.resize(b.soff + b.h * b.sp + 32);
    b.dst.resize(b.doff + b.h * b.dp + 32);
    for (auto& v : b.src) v = static_cast<uint8_t>(rng());
    for (auto& v : b.dst) v = static_cast<uint8_t>(rng());
    // Plenty of transparent pixels (any top byte at 32 bits) and equal pixels.
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            uint8_t* p = b.src.data() + b.soff + y * b.sp + x * bpp;
            // About one pixel in eight (r of 0) gets the transparent value for its width, and
            // another eighth (r of 1) gets a copy of its destination pixel.
            const int r = pick_int(0, 7);
            if (r == 0) store(p, bpp == 1 ? 0 : bpp == 2 ? 0xF81F : (rng() & 0xFF000000u) | 0xFF00FF, bpp);
            if (r == 1) std::memcpy(p, b.dst.data() + b.doff + y * b.dp + x * bpp, bpp);
        }
    return b;
}

class BlendTest : public ::testing::Test {
protected:
    // run passes the destination pitch through current_screen()->target_pitch, so a null-driver
    // screen must be open, and its pitch is saved for TearDown.
    void SetUp() override {
        set_screen_mode(18, 32, 1, kScreenNullDriver, 0);
        ASSERT_NE(current_screen(), nullptr);
        saved_pitch = current_screen()->target_pitch;
    }
    void TearDown() override {
        current_screen()->target_pitch = saved_pitch;
        set_screen_mode(0, 0, 0, 0, 0);
    }
    // A routine's only pitch argument is the source's, so the destination pitch goes into
    // target_pitch before each call.
    static void run(BlendRoutine r, const Block& b, std::vector<uint8_t>& dst, int alpha) {
        current_screen()->target_pitch = b.dp;
        r(b.src.data() + b.soff, dst.data() + b.doff, b.w, b.h, b.sp, alpha);
    }
    int saved_pitch = 0;
};

const Op all_ops[] = {Op::copy,   Op::invert,      Op::bit_and,        Op::bit_or,
                      Op::bit_xor, Op::transparent, Op::alpha_constant, Op::alpha_per_pixel};

int random_alpha(std::mt19937& rng) {
    // Half the draws come from values near 0, 128, 256 and 512 or below zero, and half from the
    // whole int range.
    const int fixed[] = {1, 2, 127, 128, 254, 255, 256, 257, 511, -1, -300};
    if (rng() % 2) return fixed[rng() % 11];
    return static_cast<int>(rng());
}

TEST_F(BlendTest, PlainRoutinesFollowTheRules) {
    std::mt19937 rng(12345);
    for (int cls : {kClass8, kClass16, kClass32})
        for (Op op : all_ops) {
            const BlendRoutine r = pick(plain_blend_family, op, cls);
            if (!r) continue;
            const int bpp = 1 << cls;
            for (int iter = 0; iter < 200; ++iter) {
                const Block b = random_block(rng, bpp);
                const int alpha = random_alpha(rng);
                // want keeps every destination byte and only the block's pixels come from the
                // model, so writes into padding, guards or the wrong row fail the comparison.
                std::vector<uint8_t> want = b.dst, got = b.dst;
                for (int y = 0; y < b.h; ++y)
                    for (int x = 0; x < b.w; ++x) {
                        uint8_t* d = want.data() + b.doff + y * b.dp + x * bpp;
                        store(d, model_pixel(op, bpp, load(b.src.data() + b.soff + y * b.sp + x * bpp, bpp),
                                             load(d, bpp), alpha),
                              bpp);
                    }
                run(r, b, got, alpha);
                ASSERT_EQ(got, want) << blend_op_names[static_cast<int>(op)] << " bpp " << bpp << " w " << b.w
                                     << " alpha " << alpha;
            }
        }
}

TEST_F(BlendTest, TwoChannelFormsEqualPerChannelFloor) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t s = rng(), d = rng();
        // a runs 1 to 256, and blend_pixel32 with weight a must equal the per-pixel rule on a
        // source whose top byte is a - 1, so a of 256 meets top byte 255.
        const int a = static_cast<int>(rng() % 256) + 1;
        ASSERT_EQ(blend_pixel32(s, d, a), model_pixel(Op::alpha_per_pixel, 4, (s & 0xFFFFFF) | (uint32_t(a - 1) << 24), d, 0));
        const uint32_t s16 = s & 0xFFFF, d16 = d & 0xFFFF;
        const int alpha = static_cast<int>(rng() % 256);
        if (s16 != 0xF81F) {
            // The 16-bit form takes the weight alpha_weight16 derives and must match the
            // constant-alpha rule given the raw alpha, with the transparent value left out.
            ASSERT_EQ(blend_pixel16(s16, d16, alpha_weight16(alpha)),
                      model_pixel(Op::alpha_constant, 2, s16, d16, alpha));
        }
    }
}

TEST_F(BlendTest, VectorFamiliesMatchPlainByteForByte) {
    int families = 0;
    for (BlendFamilyId id : {BlendFamilyId::sse2, BlendFamilyId::avx2, BlendFamilyId::avx512}) {
        const BlendFamily* f = blend_family(id);
        // A family that is not built or does not run here comes back null and is skipped, and the
        // tested count is recorded as a property.
        if (!f) continue;
        ++families;
        std::mt19937 rng(99 + static_cast<int>(id));
        for (int cls : {kClass8, kClass16, kClass32})
            for (Op op : all_ops) {
                const BlendRoutine plain = pick(plain_blend_family, op, cls), vec = pick(*f, op, cls);
                if (!plain) continue;
                // The full families have every routine; the AVX-512 family
                // only the transparent copies.
                if (id == BlendFamilyId::avx512 && op != Op::transparent) {
                    EXPECT_EQ(vec, nullptr);
                    continue;
                }
                ASSERT_NE(vec, nullptr);
                for (int iter = 0; iter < 300; ++iter) {
                    const Block b = random_block(rng, 1 << cls);
                    const int alpha = random_alpha(rng);
                    std::vector<uint8_t> want = b.dst, got = b.dst;
                    // Both start from identical copies of the whole destination buffer, so bytes
                    // outside the block are compared too.
                    run(plain, b, want, alpha);
                    run(vec, b, got, alpha);
                    ASSERT_EQ(got, want) << f->name << " " << blend_op_names[static_cast<int>(op)] << " bpp "
                                         << (1 << cls) << " w " << b.w << " alpha " << alpha;
                }
            }
    }
    RecordProperty("vector_families", families);
}

// Same name and the same routine in every slot.
::testing::AssertionResult same_family(const BlendFamily* a, const BlendFamily* b) {
    // Names are compared as text and slots by address for each class and rule pick reaches, and
    // the first mismatch is named.
    if (std::string(a->name) != b->name) return ::testing::AssertionFailure() << a->name << " != " << b->name;
    for (int cls : {kClass8, kClass16, kClass32})
        for (Op op : all_ops)
            if (pick(*a, op, cls) != pick(*b, op, cls))
                return ::testing::AssertionFailure() << blend_op_names[static_cast<int>(op)] << " class " << cls;
    return ::testing::AssertionSuccess();
}

TEST_F(BlendTest, BestFamilyIsTheWidestTheProcessorRuns) {
    // The vector files are built in wherever the processor family has them,
    // the 32-bit build included.
#if defined(__i386__) || defined(__x86_64__)
    if (platform::cpu_has_sse2()) {
        EXPECT_NE(blend_family(BlendFamilyId::sse2), nullptr);
    }
    if (platform::cpu_has_avx2()) {
        EXPECT_NE(blend_family(BlendFamilyId::avx2), nullptr);
    }
    if (platform::cpu_has_avx512bw()) {
        EXPECT_NE(blend_family(BlendFamilyId::avx512), nullptr);
    }
#endif
    const BlendFamily* best = chosen_blend_family();
    ASSERT_NE(best, nullptr);
    // The widest full family; the AVX-512 transparent copies on top of it.
    const BlendFamily* full = blend_family(BlendFamilyId::avx2);
    if (!full) full = blend_family(BlendFamilyId::sse2);
    if (!full) full = &plain_blend_family;
    if (const BlendFamily* avx512 = blend_family(BlendFamilyId::avx512)) {
        BlendFamily want = *full;
        want.name = avx512->name;
        for (int cls : {kClass8, kClass16, kClass32}) want.transparent[cls] = avx512->transparent[cls];
        EXPECT_TRUE(same_family(best, &want));
    } else {
        EXPECT_TRUE(same_family(best, full));
    }
}

// The choice of family: the first family that runs gives its name and its
// routines; each slot it leaves null comes from the next family down that
// runs; families that do not run or are not built give nothing.
void marker_a(const uint8_t*, uint8_t*, int, int, int, int) {}
// Empty routines whose distinct addresses show which family supplied a slot.
void marker_b(const uint8_t*, uint8_t*, int, int, int, int) {}
bool never() { return false; }

TEST_F(BlendTest, MissingRoutinesComeFromTheNextFamilyThatRuns) {
    // refused fills slots but never runs, so none of its marker_b entries may reach the choice.
    BlendFamily refused{};
    refused.name = "refused";
    refused.supported = never;
    for (BlendRoutine& r : refused.transparent) r = marker_b;
    refused.alpha_constant32 = marker_b;
    BlendFamily partial{};
    partial.name = "partial";
    partial.supported = simd::always_supported;
    partial.transparent[kClass16] = marker_a;
    partial.alpha_per_pixel32 = marker_a;
    BlendFamily middle{};
    middle.name = "middle";
    middle.supported = simd::always_supported;
    middle.transparent[kClass16] = marker_b;  // partial's own slot wins
    middle.transparent[kClass8] = marker_b;   // fills partial's gap

    // Null entries are passed over and refused does not run, so partial, the first family that
    // runs, gives the name and support check.
    const BlendFamily chosen =
        simd::choose_family<BlendFamily>({nullptr, &refused, &partial, nullptr, &middle, &plain_blend_family});
    EXPECT_STREQ(chosen.name, "partial");
    EXPECT_EQ(chosen.supported, simd::always_supported);
    EXPECT_EQ(chosen.transparent[kClass16], marker_a);
    EXPECT_EQ(chosen.alpha_per_pixel32, marker_a);
    EXPECT_EQ(chosen.transparent[kClass8], marker_b);
    // Slots that neither partial nor middle fill come from the plain family, even where refused
    // had one.
    EXPECT_EQ(chosen.transparent[kClass32], plain_blend_family.transparent[kClass32]);
    EXPECT_EQ(chosen.alpha_constant32, plain_blend_family.alpha_constant32);
    for (int cls : {kClass8, kClass16, kClass32})
        for (Op op : all_ops)
            if (pick(plain_blend_family, op, cls)) {
                EXPECT_NE(pick(chosen, op, cls), nullptr);
            }

    // Nothing runs but the plain family: the plain family itself.
    const BlendFamily only_plain = simd::choose_family<BlendFamily>({&refused, &plain_blend_family});
    EXPECT_TRUE(same_family(&only_plain, &plain_blend_family));
}

// Custom routines: what the blender sees and how its result is stored.
std::vector<std::pair<uint32_t, uint32_t>> seen;
// recording_blender returns result_value for every pixel and logs each source and destination pair
// into seen in call order.
uint32_t result_value = 0;
uint32_t recording_blender(uint32_t s, uint32_t d) {
    seen.emplace_back(s, d);
    return result_value;
}
// Returns the source as given, so a blit with it shows only the widening before the call and the
// narrowing after.
uint32_t source_blender(uint32_t s, uint32_t) { return s; }

TEST_F(BlendTest, CustomRoutinesWidenAndNarrow) {
    struct Case {
        int cls;
        uint32_t s, d, result, want_s, want_d, want_r;
    };
    // At 8 bits 0x1234 keeps only 0x34. At 16 bits channels widen by repeating top bits: 0x8410
    // gives red 84 and green 82, so 0x848284. The result 0x00FF8040 narrows to red 1F, green 20,
    // blue 08, giving 0xFC08. At 32 bits values pass whole.
    const Case cases[] = {
        {kClass8, 0x81, 0x7F, 0x1234, 0x81, 0x7F, 0x34},
        {kClass16, 0xF81F, 0x07E0, 0x00FF8040, 0xFF00FF, 0x00FF00, 0xFC08},
        {kClass16, 0x8410, 0x0000, 0xFFFFFFFF, 0x848284, 0x000000, 0xFFFF},
        {kClass32, 0xAABBCCDD, 0x11223344, 0x80FF0000, 0xAABBCCDD, 0x11223344, 0x80FF0000},
    };
    for (const Case& c : cases) {
        const int bpp = 1 << c.cls;
        uint8_t src[4], dst[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        store(src, c.s, bpp);
        store(dst, c.d, bpp);
        seen.clear();
        result_value = c.result;
        // Custom routines call the blender stored in blend_routine_table, so it is set before each
        // call.
        blend_routine_table.blender = recording_blender;
        custom_blend[c.cls](src, dst, 1, 1, bpp, 77);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, c.want_s) << bpp;
        EXPECT_EQ(seen[0].second, c.want_d) << bpp;
        EXPECT_EQ(load(dst, bpp), c.want_r) << bpp;
        EXPECT_EQ(dst[bpp], 0x55) << bpp;
    }
}

TEST_F(BlendTest, CustomSixteenBitRoundTripsEveryPixel) {
    std::vector<uint8_t> src(2 * 65536), dst(2 * 65536);
    for (uint32_t v = 0; v < 65536; ++v) store(&src[2 * v], v, 2);
    blend_routine_table.blender = source_blender;
    current_screen()->target_pitch = 2 * 65536;
    // One row holds all 65536 values, and with a pass-through blender the destination equals the
    // source only if widening then narrowing returns every value.
    custom_blend[kClass16](src.data(), dst.data(), 65536, 1, 2 * 65536, 0);
    EXPECT_EQ(dst, src);
}

TEST_F(BlendTest, CustomCallsRunInRowOrder) {
    uint8_t src[6] = {1, 2, 3, 4, 5, 6}, dst[8] = {};
    seen.clear();
    result_value = 0;
    blend_routine_table.blender = recording_blender;
    current_screen()->target_pitch = 4;
    // A 3 by 2 block with source pitch 3 and destination pitch 4, so the blender must see source
    // bytes 1 to 6 with row 0 before row 1.
    custom_blend[kClass8](src, dst, 3, 2, 3, 0);
    ASSERT_EQ(seen.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(seen[i].first, i + 1);
}

}  // namespace
