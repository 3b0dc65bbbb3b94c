// Surface blitters: member choice, conversion values in both channel orders,
// the dirty-line loop with scanline repetition, and the vector family
// against the plain one on random data.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include "graphics/display/blitters.h"
#include "graphics/screen_state.h"
#include "runtime/platform.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using Bytes = std::vector<uint8_t>;

// A screen context built by hand and installed as the open screen.
class Screen {
public:
    // Builds a packed frame buffer, height times factor dirty flags, a 256-entry palette and a
    // 512-entry blitter table, and installs them in screen_context and blitter_table. The
    // destructor nulls both, so with two nested Screens the globals are null once the inner one
    // ends.
    Screen(int width, int height, int depth, int factor = 1)
        : pixels_(static_cast<size_t>(width) * height * bytes_for(depth)),
          dirty_(static_cast<size_t>(height) * factor), palette_(256), table_(512) {
        ctx_.width = width;
        ctx_.height = height;
        ctx_.depth = depth;
        ctx_.bytes_per_pixel = bytes_for(depth);
        ctx_.pitch = width * ctx_.bytes_per_pixel;
        ctx_.scanline_factor = factor;
        ctx_.visible_pixels = pixels_.data();
        ctx_.dirty = dirty_.data();
        ctx_.device_palette = palette_.data();
        screen_context = &ctx_;
        blitter_table = table_.data();
    }
    ~Screen() {
        screen_context = nullptr;
        blitter_table = nullptr;
    }
    static int bytes_for(int depth) { return depth == 32 ? 4 : depth == 16 ? 2 : 1; }

    // At depth 8 v is a palette index, and at 16 and 32 it is the pixel itself.
    void set_pixel(int x, int y, uint32_t v) {
        uint8_t* p = pixels_.data() + static_cast<size_t>(y) * ctx_.pitch + x * ctx_.bytes_per_pixel;
        std::memcpy(p, &v, ctx_.bytes_per_pixel);  // little-endian: the low bytes
    }
    ScreenContext& ctx() { return ctx_; }
    Bytes& pixels() { return pixels_; }
    Bytes& dirty() { return dirty_; }
    std::vector<uint32_t>& palette() { return palette_; }

private:
    ScreenContext ctx_{};
    Bytes pixels_, dirty_;
    std::vector<uint32_t> palette_, table_;
};

// Surface type to bytes per pixel: 8 gives 1, 15 and 16 give 2, 24 gives 3, and the rest give 4.
int dest_bytes(int type) { return type == 8 ? 1 : type <= 16 ? 2 : type == 24 ? 3 : 4; }

TEST(Blitters, MemberChoice) {
    EXPECT_EQ(select_blitter(32, false), nullptr) << "no screen";
    // Among these cases 16- and 32-bit screens have no member for an 8-bit surface, and depths 3,
    // 15 and 24 and types 0, 12 and 64 have none at all.
    const struct { int depth, type; bool some; } cases[] = {
        {1, 8, true},   {4, 8, true},   {8, 8, true},   {8, 15, true},  {8, 16, true},
        {8, 24, true},  {8, 32, true},  {16, 8, false}, {16, 15, true}, {16, 16, true},
        {16, 24, true}, {16, 32, true}, {32, 8, false}, {32, 15, true}, {32, 16, true},
        {32, 24, true}, {32, 32, true}, {8, 0, false},  {8, 12, false}, {32, 64, false},
        {24, 32, false}, {15, 16, false}, {3, 8, false},
    };
    // Neither channel order nor scanline factor may change whether a member exists.
    for (const auto& c : cases)
        for (bool red_low : {false, true})
            for (int factor : {1, 2}) {
                Screen s(8, 2, c.depth, factor);
                EXPECT_EQ(select_blitter(c.type, red_low) != nullptr, c.some)
                    << "depth " << c.depth << " type " << c.type << " red-low " << red_low;
            }
}

// The family in use: the SSE2 member where the SSE2 family has one and the
// processor runs it, else the plain member; a scanline factor other than 1
// always takes the plain member.
TEST(Blitters, ChosenFamilyFallsBackToPlainMembers) {
    const BlitterFamily& chosen = chosen_blitter_family();
    const BlitterFamily& plain = plain_blitter_family();
    const BlitterFamily* sse2 = sse2_blitter_family();
    const bool sse2_runs = sse2 && platform::cpu_has_sse2();
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_NE(sse2, nullptr);
#endif
    EXPECT_STREQ(chosen.name, sse2_runs ? "sse2" : "plain");
    int from_sse2 = 0;
    // member is indexed by source kind, surface type index and channel order. Each chosen slot
    // holds the SSE2 member when SSE2 runs and has one, else the plain member.
    for (int source = 0; source < 3; ++source)
        for (int t = 0; t < 4; ++t)
            for (int r = 0; r < 2; ++r) {
                ASSERT_NE(plain.member[source][t][r], nullptr);
                const SurfaceBlitter own = sse2_runs ? sse2->member[source][t][r] : nullptr;
                EXPECT_EQ(chosen.member[source][t][r], own ? own : plain.member[source][t][r])
                    << "source " << source << " type index " << t << " red-low " << r;
                from_sse2 += own != nullptr;
            }
    // Some slot comes from the SSE2 family exactly when SSE2 runs.
    EXPECT_EQ(from_sse2 > 0, sse2_runs);
    // A 16-bit screen on a 32-bit surface gets the vector member at factor 1 and the plain one at
    // factor 2.
    for (int factor : {1, 2}) {
        Screen s(8, 2, 16, factor);
        EXPECT_EQ(select_blitter(32, false),
                  factor == 1 ? vector_blitter(16, 32, false) : plain_blitter(16, 32, false));
    }
}

TEST(Blitters, NoTableNoBlitter) {
    Screen s(8, 2, 32);
    // With the screen still installed but no table, select_blitter gives null.
    blitter_table = nullptr;
    EXPECT_EQ(select_blitter(32, false), nullptr);
}

struct ValueCase {
    int depth, type;
    bool red_low;
    uint32_t source;      // pixel value (a palette index for depth 8)
    uint32_t entry;       // palette entry 5 for depth 8
    Bytes want;           // destination bytes of the pixel
};

// Destination bytes of a value stored little-endian.
Bytes le(uint32_t v, int n) {
    Bytes b(n);
    for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

const uint32_t kEntry = 0xFF | 0x80 << 8 | 0x01 << 16;  // red FF, green 80, blue 01

// Values trace from 8-bit channels. kEntry's red FF, green 80, blue 01 become 5-bit 1F, 10, 00,
// giving 0x7E00 with red high and 0x021F with red low. At 16 bits green keeps 6 bits (20), giving
// 0xFC00 and 0x041F. For 32 to 16 bits, 0x123456 gives red 0x12>>3 = 02, green 0x34>>2 = 0D and
// blue 0x56>>3 = 0A, so 0x11AA. At 24 bits red-high stores blue, green, red.
const ValueCase kValueCases[] = {
    {8, 8, false, 5, kEntry, {5}},
    {8, 15, false, 5, kEntry, le(0x7E00, 2)},
    {8, 15, true, 5, kEntry, le(0x021F, 2)},
    {8, 16, false, 5, kEntry, le(0xFC00, 2)},
    {8, 16, true, 5, kEntry, le(0x041F, 2)},
    {8, 24, false, 5, kEntry, {0x01, 0x80, 0xFF}},
    {8, 24, true, 5, kEntry, {0xFF, 0x80, 0x01}},
    {8, 32, false, 5, kEntry, le(0x00FF8001, 4)},
    {8, 32, true, 5, kEntry, le(0x000180FF, 4)},
    {16, 32, false, 0xF800, 0, le(0x00F80000, 4)},
    {16, 32, true, 0xF800, 0, le(0x000000F8, 4)},
    {16, 24, false, 0xF800, 0, {0x00, 0x00, 0xF8}},
    {16, 24, true, 0xF800, 0, {0xF8, 0x00, 0x00}},
    {16, 32, false, 0x07E0, 0, le(0x0000FC00, 4)},
    {16, 32, true, 0x001F, 0, le(0x00F80000, 4)},
    {16, 32, false, 0xFFFF, 0, le(0x00F8FCF8, 4)},
    {16, 15, false, 0xFFFF, 0, le(0x7FFF, 2)},
    {16, 15, false, 0x0020, 0, le(0x0000, 2)},  // green's lowest bit is dropped
    {16, 15, false, 0xF800, 0, le(0x7C00, 2)},
    {16, 15, true, 0xF800, 0, le(0x001F, 2)},
    {16, 15, true, 0x07C0, 0, le(0x03E0, 2)},
    {16, 16, false, 0x1234, 0, le(0x1234, 2)},
    {16, 16, true, 0xF800, 0, le(0x001F, 2)},
    {16, 16, true, 0x07E0, 0, le(0x07E0, 2)},
    {16, 16, true, 0x001F, 0, le(0xF800, 2)},
    {32, 24, false, 0x00123456, 0, {0x56, 0x34, 0x12}},
    {32, 24, true, 0x00123456, 0, {0x12, 0x34, 0x56}},
    {32, 32, false, 0x00123456, 0, le(0x00123456, 4)},
    {32, 32, true, 0x00123456, 0, le(0x00563412, 4)},
    {32, 16, false, 0x00123456, 0, le(0x11AA, 2)},
    {32, 16, true, 0x00123456, 0, le(0x51A2, 2)},
    {32, 15, false, 0x00123456, 0, le(0x08CA, 2)},
    {32, 15, true, 0x00123456, 0, le(0x28C2, 2)},
    {32, 16, false, 0x00FF80FF, 0, le(0xFC1F, 2)},  // blue keeps its top 5 bits
};

// Runs the member of a family on a one-pixel-wide, one-line screen.
Bytes convert_one(const ValueCase& c, bool vector) {
    Screen s(16, 1, c.depth);  // 16 pixels: a whole vector step, pixel 0 checked
    // Every pixel holds the source so every lane of a vector step sees it, and only pixel 0's
    // bytes are returned.
    for (int x = 0; x < 16; ++x) s.set_pixel(x, 0, c.source);
    s.palette()[5] = c.entry;
    s.dirty()[0] = 1;
    // Writes the table for this channel order into the storage the Screen installed, before the
    // member is fetched and run.
    fill_blitter_table(c.red_low);
    SurfaceBlitter b = vector ? vector_blitter(c.depth, c.type, c.red_low)
                              : plain_blitter(c.depth, c.type, c.red_low);
    if (!b) return {};
    // The output starts as 0xEE, and a pitch of 64 bytes fits 16 pixels of up to 4 bytes.
    Bytes out(16 * 4, 0xEE);
    b(out.data(), 64);
    return Bytes(out.begin(), out.begin() + dest_bytes(c.type));
}

TEST(Blitters, ConversionValues) {
    for (bool vector : {false, true}) {
        if (vector && !platform::cpu_has_sse2()) continue;
        for (const auto& c : kValueCases)
            EXPECT_EQ(convert_one(c, vector), c.want)
                << (vector ? "vector" : "plain") << " depth " << c.depth << " type " << c.type
                << " red-low " << c.red_low << " source 0x" << std::hex << c.source;
    }
}

TEST(Blitters, TopByteOfDeepPixelsReachesNoChannel) {
    for (bool vector : {false, true}) {
        if (vector && !platform::cpu_has_sse2()) continue;
        for (int type : {15, 16, 24, 32})
            for (bool red_low : {false, true}) {
                // The same pixel with top byte 00 and top byte FF must give the same channel bytes
                // for every type and order.
                ValueCase clean{32, type, red_low, 0x00123456, 0, {}};
                ValueCase dirty{32, type, red_low, 0xFF123456, 0, {}};
                Bytes a = convert_one(clean, vector), b = convert_one(dirty, vector);
                if (type == 32) a.resize(3), b.resize(3);  // bits 24-31 carry nothing
                EXPECT_EQ(a, b) << (vector ? "vector" : "plain") << " type " << type
                                << " red-low " << red_low;
            }
    }
}

TEST(Blitters, CleanScreenLeavesDestinationUntouched) {
    for (int depth : {8, 16, 32})
        for (int type : {8, 15, 16, 24, 32})
            for (bool red_low : {false, true})
                for (int factor : {1, 2}) {
                    Screen s(24, 3, depth, factor);
                    // Every pixel is set but no dirty flag is, so each chosen member must leave
                    // the whole output as 0xEE.
                    for (auto& p : s.pixels()) p = 0x5A;
                    SurfaceBlitter b = select_blitter(type, red_low);
                    if (!b) continue;
                    Bytes out(24 * 4 * 6, 0xEE);
                    b(out.data(), 24 * 4);
                    EXPECT_EQ(out, Bytes(out.size(), 0xEE))
                        << "depth " << depth << " type " << type << " factor " << factor;
                }
}

// Copy members into a surface of the screen's own pitch: every dirty line and
// nothing else, whatever the runs of dirty lines (first, last, single,
// adjacent, all, none).
TEST(Blitters, CopyIntoSamePitchCopiesEachDirtyRun) {
    const char* patterns[] = {"1000000", "0000001", "0110100", "1111111", "0000000", "1011101", "0101010"};
    for (int depth : {8, 16, 32})
        for (const char* pattern : patterns) {
            const int width = 5, height = 7;
            Screen s(width, height, depth);
            // Bytes i * 7 + 1 make the lines differ, so a line copied to the wrong place shows.
            for (size_t i = 0; i < s.pixels().size(); ++i) s.pixels()[i] = static_cast<uint8_t>(i * 7 + 1);
            for (int y = 0; y < height; ++y) s.dirty()[y] = pattern[y] == '1';
            // With type equal to depth each pixel keeps its size, so want is a plain copy of each
            // dirty line.
            const int type = depth == 8 ? 8 : depth;
            SurfaceBlitter b = select_blitter(type, false);
            ASSERT_NE(b, nullptr);
            const int pitch = s.ctx().pitch;
            // Nine spare bytes after the last line catch writes past it.
            Bytes out(static_cast<size_t>(pitch) * height + 9, 0xEE);
            b(out.data(), pitch);
            Bytes want(out.size(), 0xEE);
            for (int y = 0; y < height; ++y)
                if (pattern[y] == '1')
                    std::memcpy(&want[static_cast<size_t>(y) * pitch], &s.pixels()[static_cast<size_t>(y) * pitch],
                                pitch);
            EXPECT_EQ(out, want) << "depth " << depth << " dirty " << pattern;
        }
}

TEST(Blitters, ScanlineFactorRepeatsDirtyLinesOnly) {
    for (int depth : {8, 16, 32})
        for (int type : {15, 24, 32}) {
            Screen s(8, 3, depth, 2);
            s.palette()[0x33] = 0x00808080;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 8; ++x) s.set_pixel(x, y, 0x33 + y);
            s.dirty()[1] = 1;  // frame-buffer line 1 only: output lines 2 and 3
            SurfaceBlitter b = select_blitter(type, false);
            ASSERT_NE(b, nullptr);
            // The 37-byte stride is wider than any line of 8 pixels at up to 4 bytes, so the gap
            // after each line can be checked.
            const int stride = 8 * 4 + 5;
            Bytes out(static_cast<size_t>(stride) * 6, 0xEE);
            b(out.data(), stride);
            const int line_bytes = 8 * dest_bytes(type);
            for (int line = 0; line < 6; ++line) {
                const uint8_t* row = out.data() + line * stride;
                const bool written = line == 2 || line == 3;
                int changed = 0;
                for (int i = 0; i < line_bytes; ++i) changed += row[i] != 0xEE;
                if (written) EXPECT_GT(changed, 0) << "depth " << depth << " line " << line;
                else EXPECT_EQ(changed, 0) << "depth " << depth << " line " << line;
                for (int i = line_bytes; i < stride; ++i)
                    ASSERT_EQ(row[i], 0xEE) << "past the line, depth " << depth << " line " << line;
            }
            EXPECT_EQ(std::memcmp(out.data() + 2 * stride, out.data() + 3 * stride, line_bytes), 0);
        }
}

TEST(Blitters, NegativePitchWritesUpwards) {
    Screen s(4, 2, 32);
    s.set_pixel(0, 0, 0x00112233);
    s.set_pixel(0, 1, 0x00445566);
    s.dirty()[0] = s.dirty()[1] = 1;
    SurfaceBlitter b = select_blitter(32, true);
    ASSERT_NE(b, nullptr);
    Bytes out(32, 0xEE);
    b(out.data() + 16, -16);  // bottom-up surface: line 0 last in memory
    EXPECT_EQ(Bytes(out.begin() + 16, out.begin() + 20), le(0x00332211, 4));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), le(0x00665544, 4));
}

// Every member of both families on random screens of many widths: the vector
// result equals the plain one byte for byte, and neither writes past the
// width of a line.
TEST(Blitters, VectorFamilyMatchesPlain) {
    if (!platform::cpu_has_sse2()) GTEST_SKIP() << "no SSE2";
    std::mt19937 rng(20240611);
    const int widths[] = {1, 3, 4, 7, 8, 9, 12, 15, 16, 17, 31, 33, 64, 640};
    int compared = 0;
    for (int depth : {1, 8, 16, 32})
        for (int type : {8, 15, 16, 24, 32})
            for (bool red_low : {false, true})
                for (int width : widths) {
                    const int height = 7;
                    Screen s(width, height, depth);
                    for (auto& p : s.pixels()) p = static_cast<uint8_t>(rng());
                    // About two lines in three are dirty.
                    for (auto& d : s.dirty()) d = rng() % 3 ? 1 : 0;
                    for (auto& e : s.palette()) e = static_cast<uint32_t>(rng());
                    fill_blitter_table(red_low);
                    SurfaceBlitter plain = plain_blitter(depth, type, red_low);
                    SurfaceBlitter vector = vector_blitter(depth, type, red_low);
                    // Both families must have members for the same pairs.
                    ASSERT_EQ(plain != nullptr, vector != nullptr);
                    if (!plain) continue;
                    // Each line has 16 bytes beyond the widest conversion and the output starts as
                    // the random garbage bytes, so writes outside a dirty line's pixels show.
                    const int stride = width * 4 + 16;
                    Bytes garbage(static_cast<size_t>(stride) * height);
                    for (auto& g : garbage) g = static_cast<uint8_t>(rng());
                    Bytes a = garbage, b = garbage;
                    plain(a.data(), stride);
                    vector(b.data(), stride);
                    ASSERT_EQ(a, b) << "depth " << depth << " type " << type << " red-low "
                                    << red_low << " width " << width;
                    // Every SSE2 member, also those the plain member replaces
                    // where it is faster.
                    BlitSource source = BlitSource::palette;
                    // When the depth has no source kind or the SSE2 family has no member for the
                    // pair, this check is skipped.
                    if (platform::cpu_has_sse2() && blit_source_for_depth(depth, source))
                        if (SurfaceBlitter sse2 = sse2_blitter(source, type, red_low)) {
                            Bytes c = garbage;
                            sse2(c.data(), stride);
                            ASSERT_EQ(a, c) << "SSE2 member: depth " << depth << " type " << type
                                            << " red-low " << red_low << " width " << width;
                        }
                    // A clean line must equal garbage over its whole stride, and every line must
                    // equal it past its pixel bytes.
                    const int line_bytes = width * dest_bytes(type);
                    for (int y = 0; y < height; ++y) {
                        const size_t row = static_cast<size_t>(y) * stride;
                        if (!s.dirty()[y]) {
                            ASSERT_EQ(std::memcmp(&a[row], &garbage[row], stride), 0) << "clean line " << y;
                        }
                        ASSERT_EQ(std::memcmp(&a[row + line_bytes], &garbage[row + line_bytes],
                                              stride - line_bytes),
                                  0)
                            << "wrote past the line: depth " << depth << " type " << type
                            << " width " << width;
                    }
                    ++compared;
                }
    EXPECT_GT(compared, 300);
}

// The set-up path: select_blitter on a screen that set_screen_mode built.
class BlittersOnScreen : public ::testing::Test {
protected:
    // Picks the null driver through the driver variable before each test sets a mode.
    void SetUp() override { vqtest::set_driver_variable("null"); }
    // Closes the mode and clears the error code so neither carries into the next test.
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
    }
};

TEST_F(BlittersOnScreen, Mode2ShowsEachLineTwice) {
    set_screen_mode(2, 0, 1, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->scanline_factor, 2);
    s->device_palette[1] = 0x00FFFFFF;
    std::memset(s->visible_pixels + s->pitch, 1, static_cast<size_t>(s->pitch));  // line 1 white
    std::memset(s->dirty, 0, static_cast<size_t>(s->height) * 2);
    s->dirty[1] = 1;
    SurfaceBlitter b = select_blitter(32, false);
    ASSERT_NE(b, nullptr);
    const int stride = s->width * 4;
    Bytes out(static_cast<size_t>(stride) * s->height * 2, 0);
    b(out.data(), stride);
    for (int line = 0; line < 6; ++line) {
        uint32_t first;
        std::memcpy(&first, out.data() + line * stride, 4);
        EXPECT_EQ(first, (line == 2 || line == 3) ? 0x00FFFFFFu : 0u) << "line " << line;
    }
}

TEST_F(BlittersOnScreen, SixteenBitScreenOnEightBitSurface) {
    set_screen_mode(18, 16, 1, 0, 0);
    ASSERT_NE(current_screen(), nullptr);
    // A 16-bit screen has no member for an 8-bit surface but has one for a 15-bit surface.
    EXPECT_EQ(select_blitter(8, false), nullptr);
    EXPECT_NE(select_blitter(15, false), nullptr);
}

}  // namespace
