// Byte and pattern routines of every instruction set against the plain ones,
// and the per-depth routines chosen at set-up.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>
#include "graphics/pixels/byte_routines.h"
#include "graphics/pixels/pixel_routines.h"
#include "runtime/platform.h"
#include "support/counting_driver.h"
#include "vq/vq.h"

namespace {

using namespace vq;

constexpr size_t kMaxLength = 300;
constexpr size_t kAlignments = 64;
constexpr size_t kGuard = 32;
// Room for a guard, up to 63 alignment offsets, the longest write, a trailing guard and slack: 32
// + 64 + 300 + 32 + 64 = 492 bytes, so the furthest write ends at byte 395.
constexpr size_t kBuffer = kGuard + kAlignments + kMaxLength + kGuard + 64;

// The sets this processor can run, the plain one included.
std::vector<const ByteFamily*> runnable_sets() {
    std::vector<const ByteFamily*> sets;
    // Widest set first and the plain one last, so front() is the best runnable set;
    // TheBestRunnableSetIsChosen depends on this order.
    for (const ByteFamily* r : {avx2_byte_family(), sse2_byte_family(), mmx_byte_family(),
                                  &plain_byte_family()})
        if (simd::family_runs(r)) sets.push_back(r);
    return sets;
}

// A 64-byte aligned buffer of random bytes and a pristine copy of it.
struct Arena {
    alignas(64) uint8_t bytes[kBuffer];
    alignas(64) uint8_t pristine[kBuffer];
    // The pristine copy is filled first, and bytes copies it, so restore() always returns to the
    // same random contents.
    explicit Arena(std::mt19937& random) {
        for (auto& b : pristine) b = static_cast<uint8_t>(random());
        std::memcpy(bytes, pristine, kBuffer);
    }
    void restore() { std::memcpy(bytes, pristine, kBuffer); }
};

TEST(PixelsTest, VectorFillsMatchMemsetAndThePlainPatterns) {
    std::mt19937 random(12345);
    auto actual = std::make_unique<Arena>(random);
    auto expected = std::make_unique<Arena>(random);
    // Two arenas drawn from one generator hold different bytes. Copying the pristine bytes across
    // and restoring makes both arenas identical, so any memcmp difference comes only from the
    // writes under test.
    std::memcpy(expected->pristine, actual->pristine, kBuffer);
    expected->restore();
    const ByteFamily& plain = plain_byte_family();
    for (const ByteFamily* set : runnable_sets()) {
        SCOPED_TRACE(set->name);
        for (size_t align = 0; align < kAlignments; ++align)
            for (size_t length = 0; length <= kMaxLength; ++length) {
                const uint32_t value = static_cast<uint32_t>(random());
                uint8_t* a = actual->bytes + kGuard + align;
                uint8_t* e = expected->bytes + kGuard + align;
                // Each value is drawn fresh from the generator, and memset uses only its low byte,
                // so the vector fill must match that truncation too.
                EXPECT_EQ(set->fill(a, static_cast<int>(value), length), a);
                std::memset(e, static_cast<int>(value), length);
                // The whole buffer is compared, so a write outside [a, a + length) fails here as
                // surely as a wrong byte inside it.
                ASSERT_EQ(std::memcmp(actual->bytes, expected->bytes, kBuffer), 0)
                    << "byte fill, align " << align << " length " << length;
                // Pattern fills: `length` bytes' worth of 16- and 32-bit values.
                EXPECT_EQ(set->fill16(a, value, length / 2), a);
                plain.fill16(e, value, length / 2);
                ASSERT_EQ(std::memcmp(actual->bytes, expected->bytes, kBuffer), 0)
                    << "fill16, align " << align << " count " << length / 2;
                EXPECT_EQ(set->fill32(a, value, length / 4), a);
                plain.fill32(e, value, length / 4);
                ASSERT_EQ(std::memcmp(actual->bytes, expected->bytes, kBuffer), 0)
                    << "fill32, align " << align << " count " << length / 4;
                // Both arenas are reset so the next alignment and length start from equal bytes.
                actual->restore();
                expected->restore();
            }
    }
}

TEST(PixelsTest, PlainPatternFillsStoreLittleEndianValues) {
    uint8_t buffer[12] = {};
    // Only the low 16 bits, 0x1234, are stored, low byte first. Starting at offset 1 gives an
    // unaligned start, and the zero bytes on either side show that exactly 3 values are written.
    plain_byte_family().fill16(buffer + 1, 0xAABB1234, 3);
    const uint8_t want16[12] = {0, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, want16, 12), 0);
    plain_byte_family().fill32(buffer + 1, 0x01020304, 2);
    const uint8_t want32[12] = {0, 4, 3, 2, 1, 4, 3, 2, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, want32, 12), 0);
}

TEST(PixelsTest, VectorCopiesMatchMemcpy) {
    std::mt19937 random(54321);
    std::vector<uint8_t> source(kBuffer);
    for (auto& b : source) b = static_cast<uint8_t>(random());
    auto actual = std::make_unique<Arena>(random);
    auto expected = std::make_unique<Arena>(random);
    std::memcpy(expected->pristine, actual->pristine, kBuffer);
    expected->restore();
    // Copying into an aligned array makes source_align the exact offset of the source from a
    // 64-byte boundary.
    alignas(64) uint8_t aligned_source[kBuffer];
    std::memcpy(aligned_source, source.data(), kBuffer);
    for (const ByteFamily* set : runnable_sets()) {
        SCOPED_TRACE(set->name);
        for (size_t source_align = 0; source_align < kAlignments; ++source_align)
            for (size_t align = 0; align < kAlignments; ++align)
                for (size_t length = 0; length <= kMaxLength; ++length) {
                    const uint8_t* from = aligned_source + source_align;
                    uint8_t* a = actual->bytes + kGuard + align;
                    uint8_t* e = expected->bytes + kGuard + align;
                    EXPECT_EQ(set->copy(a, from, length), a);
                    std::memcpy(e, from, length);
                    // Only the written span and its guards can differ.
                    ASSERT_EQ(std::memcmp(a - kGuard, e - kGuard, length + 2 * kGuard), 0)
                        << "copy, source align " << source_align << " align " << align
                        << " length " << length;
                    std::memcpy(a, actual->pristine + kGuard + align, length);
                    std::memcpy(e, expected->pristine + kGuard + align, length);
                }
        ASSERT_EQ(std::memcmp(actual->bytes, actual->pristine, kBuffer), 0);
    }
}

class DepthRoutinesTest : public ::testing::Test {
protected:
    void TearDown() override { vqtest::close_screen(); }
};

// For each mode and depth, opening a screen must point byte_fill and byte_copy at the chosen
// family, and fill_pixels must store bpp-sized little-endian values. For example, with bpp 2, each
// pixel gets 0x0D 0x0C.
TEST_F(DepthRoutinesTest, ChosenOncePerSetUp) {
    struct Case {
        int mode, depth;
        size_t bpp;
    } cases[] = {{13, 0, 1}, {11, 0, 1}, {18, 16, 2}, {18, 32, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        ScreenContext* s = vqtest::open_null_screen(c.mode, c.depth, 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(byte_fill, chosen_byte_family().fill);
        EXPECT_EQ(byte_copy, chosen_byte_family().copy);
        EXPECT_EQ((s->flags & kFlagMmx) != 0, platform::cpu_has_mmx());

        // There are 4 * 8 + 2 = 34 bytes, enough for 7 four-byte pixels from offset 1 (bytes 1 to
        // 28) with zero bytes around them.
        uint8_t buffer[4 * 8 + 2] = {};
        fill_pixels(buffer + 1, 0x0A0B0C0D, 7);
        uint8_t want[sizeof buffer] = {};
        for (size_t i = 0; i < 7; ++i)
            for (size_t b = 0; b < c.bpp; ++b) want[1 + i * c.bpp + b] = static_cast<uint8_t>(0x0A0B0C0Du >> (8 * b));
        EXPECT_EQ(std::memcmp(buffer, want, sizeof buffer), 0);

        uint8_t copy[sizeof buffer] = {};
        copy_pixels(copy + 1, buffer + 1, 5);
        EXPECT_EQ(std::memcmp(copy + 1, buffer + 1, 5 * c.bpp), 0);
        // The zero byte right after the fifth pixel shows that copy_pixels copies exactly 5 pixels
        // and no more.
        EXPECT_EQ(copy[1 + 5 * c.bpp], 0);
    }
}

TEST(PixelsTest, TheBestRunnableSetIsChosen) {
    const std::vector<const ByteFamily*> sets = runnable_sets();
    ASSERT_FALSE(sets.empty());
    // The chosen family must equal the first runnable set in both name and every routine pointer,
    // not just in name.
    const ByteFamily& chosen = chosen_byte_family();
    EXPECT_STREQ(chosen.name, sets.front()->name);
    EXPECT_EQ(chosen.fill, sets.front()->fill);
    EXPECT_EQ(chosen.copy, sets.front()->copy);
    EXPECT_EQ(chosen.fill16, sets.front()->fill16);
    EXPECT_EQ(chosen.fill32, sets.front()->fill32);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_STRNE(chosen.name, plain_byte_family().name);  // every x86 has a vector set
#endif
}

}  // namespace
