// put_image: placement, regions, clipping, the modes at each depth, dirty
// rows, errors, and a randomized comparison of every routine family with a
// model of the whole operation.
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include "graphics/blend/blend.h"
#include "graphics/target.h"
#include "support/blend_model.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using vqtest::page_is_zero;
using vqtest::page_pixel;
using vqtest::set_page_pixel;
using vq_test::BlendOp;
using vq_test::load_pixel;
using vq_test::store_pixel;

// An image block made by hand, with its header at a chosen (even) offset so
// that rows start at any alignment; `bpp_field` may differ from `bpp`.
struct TestImage {
    // The block holds offset bytes, a 4-byte header, w*h*bpp pixel bytes packed row after row,
    // then 8 spare bytes. Every byte starts as 0xEE, so bytes a call must not touch keep a known
    // value.
    std::vector<uint8_t> block;
    int w, h, bpp, offset;
    TestImage(int w, int h, int bpp, int offset = 0, int bpp_field = -1)
        : block(static_cast<size_t>(offset) + 4 + static_cast<size_t>(w) * h * bpp + 8, 0xEE),
          w(w), h(h), bpp(bpp), offset(offset) {
        // The field packs the width times 8 plus the pixel size, so 1280 wide at 4 bytes gives
        // 10244. A bpp_field of 0 or of the wrong size lets the Errors test see how put_image
        // checks this field.
        header()->bpp_and_width = static_cast<uint16_t>(w * 8 + (bpp_field < 0 ? bpp : bpp_field));
        header()->image_height = static_cast<uint16_t>(h);
    }
    ImageHeader* header() { return reinterpret_cast<ImageHeader*>(block.data() + offset); }
    // Pixels start 4 bytes after the header, with no padding between rows.
    uint8_t* at(int x, int y) { return block.data() + offset + 4 + (static_cast<size_t>(y) * w + x) * bpp; }
    uint32_t get(int x, int y) { return load_pixel(at(x, y), bpp); }
    void set(int x, int y, uint32_t v) { store_pixel(at(x, y), v, bpp); }
};

class PutImageTest : public ::testing::Test {
protected:
    // Restores the default blend family, closes the screen and clears the error code, so that no
    // test sees state left by the test before it.
    void TearDown() override {
        use_blend_family(nullptr);
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
    }
    // Mode 18 on the null driver gives the 640 x 480 pages that the tests index; callers assert
    // that the screen is not null.
    static ScreenContext* open(int depth, int pages = 1) {
        set_screen_mode(18, depth, pages, kScreenNullDriver, 0);
        return current_screen();
    }
    // Places the whole image (the kOmitted region) at an absolute point, using kind 0.
    static int put(ImageHeader* target, float x, float y, ImageHeader* source, int mode, int alpha = 0,
                   CustomBlender blender = nullptr) {
        return put_image(target, x, y, source, kOmitted, 0, 0, 0, 0, mode, alpha, blender);
    }
};

TEST_F(PutImageTest, DemoFrameCopiesTheWindowOfTheImage) {
    ScreenContext* s = open(32, 3);
    ASSERT_NE(s, nullptr);
    // With three pages, page 2 is the work page and page 1 the visible one, so the drawing must
    // land only on page 2.
    set_pages(2, 1);
    TestImage img(1280, 960, 4);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x) img.set(x, y, static_cast<uint32_t>(y << 16 | x));
    std::memset(s->dirty, 0, 480);
    // Placing the 1280 x 960 image at -199,-199 puts image pixel (x+199, y+199) at page pixel (x,
    // y). Each pixel value encodes its own coordinates, so the check below can compute it.
    EXPECT_EQ(put(nullptr, -199, -199, img.header(), 1), 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(page_pixel(s, 2, x, y), static_cast<uint32_t>((y + 199) << 16 | (x + 199))) << x << "," << y;
    EXPECT_TRUE(page_is_zero(s, 0));
    EXPECT_TRUE(page_is_zero(s, 1));
    for (int y = 0; y < 480; ++y) ASSERT_EQ(s->dirty[y], 0) << y;  // page 2 is hidden
}

TEST_F(PutImageTest, RegionsAreSortedAndClamped) {
    struct Case {
        int x1, y1, x2, y2;
        int sx, sy, w, h;
    };
    // Each case gives the corners passed in, then the origin and size of the block that must
    // appear at 0,0. Corners are sorted and clamped to the image, and kOmitted in x1 alone selects
    // the whole 1280 x 8 image.
    const Case cases[] = {
        {10, 2, 19, 5, 10, 2, 10, 4},
        {19, 5, 10, 2, 10, 2, 10, 4},       // both corners reversed
        {10, 5, 19, 2, 10, 2, 10, 4},       // rows reversed
        {-7, -3, 4, 1, 0, 0, 5, 2},         // negative corners raised to 0
        {5000, 0, 5000, 7, 1279, 0, 1, 8},  // right of the image: its last column
        {kOmitted, 99, -5, 3, 0, 0, 1280, 8},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 1280, 8},
        {INT_MAX, 3, INT_MAX, 3, 1279, 3, 1, 1},
        {kOmitted + 1, 0, 0, 0, 0, 0, 1, 1},  // only the exact marker means "whole image"
    };
    ScreenContext* s = open(32);
    ASSERT_NE(s, nullptr);
    TestImage img(1280, 8, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 1280; ++x) img.set(x, y, static_cast<uint32_t>(0x01000000 | y << 16 | x));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        std::memset(s->pages[0], 0, static_cast<size_t>(s->pitch) * s->height);
        EXPECT_EQ(put_image(nullptr, 0, 0, img.header(), c.x1, c.y1, c.x2, c.y2, 0, 1, 0, nullptr), 0);
        // Rows 8 and 9 are checked too, so no case may write below the 8-row image.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t want = x < c.w && y < c.h ? img.get(c.sx + x, c.sy + y) : 0;
                ASSERT_EQ(page_pixel(s, 0, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(PutImageTest, ClipEdgesAndExtremeCoordinates) {
    struct Case {
        float x, y;
        int drawn;  // pixels written, -1 = anything inside the page
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // drawn counts the pixels of the 10 x 10 block that reach the page. At -9,0 one column of ten
    // rows remains, and at 630,470 the whole block of 100. -10.4 and -9.5 round to -10 and miss
    // the page; -9.49 rounds to -9 and leaves one column.
    const Case cases[] = {
        {-10, 0, 0},  {640, 0, 0},   {0, -10, 0},  {0, 480, 0},     // touching an edge
        {-9, 0, 10},  {639, 0, 10},  {0, -9, 10},  {630, 470, 100},  // one line or the whole block in
        {-10.4f, 0, 0}, {-9.5f, 0, 0}, {-9.49f, 0, 10},               // rounding half away from zero
        {1e30f, 0, 0}, {-1e30f, 5, 0}, {0, 1e30f, 0}, {2147483520.0f, 2147483520.0f, 0},
        {-2147483648.0f, 0, 0}, {inf, 0, 0}, {-inf, -inf, 0}, {nan, 0, -1}, {0, nan, -1},
    };
    ScreenContext* s = open(32);
    ASSERT_NE(s, nullptr);
    TestImage img(10, 10, 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.set(x, y, 0x00ABCDEF);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        std::memset(s->pages[0], 0, static_cast<size_t>(s->pitch) * s->height);
        EXPECT_EQ(put(nullptr, c.x, c.y, img.header(), 1), 0);
        int drawn = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) drawn += page_pixel(s, 0, x, y) != 0;
        // The NaN cases only have to return 0; where their pixels land is not checked.
        if (c.drawn >= 0) {
            EXPECT_EQ(drawn, c.drawn);
        }
    }
    // The same through a relative point far out.
    s->last_x = 2147483520.0f;
    s->last_y = 0;
    EXPECT_EQ(put_image(nullptr, 1e30f, 0, img.header(), kOmitted, 0, 0, 0, 2, 1, 0, nullptr), 0);
}

TEST_F(PutImageTest, AlphaModeAtEachDepth) {
    struct Case {
        int depth, alpha;
        uint32_t s[2], d[2], want[2];
    };
    // Each case blends two source pixels onto two page pixels with mode 6 and the given alpha. At
    // 8 bits, alpha 128 and alpha 255 both keep the page under source 0 and copy the other pixel,
    // while -1 copies both.
    const Case cases[] = {
        // 255: transparent copy; magenta of any top byte keeps the destination.
        {32, 255, {0x12FF00FF, 0xAB123456}, {0x01020304, 0x05060708}, {0x01020304, 0x00123456}},
        // 256: weight 1, a higher destination channel drops by exactly one.
        {32, 256, {0x00000000, 0x00C80000}, {0x00646464, 0x00646464}, {0x00636363, 0x00646363}},
        {32, 128, {0x00FF0000, 0xFFFF00FF}, {0x00000000, 0x11223344}, {0x00800000, 0x11223344}},
        // Negative: the source's top byte is the weight; no transparent colour.
        {32, -1, {0xFF112233, 0x00000000}, {0x00445566, 0x00646464}, {0x00112233, 0x00636363}},
        {32, -9, {0xFFFF00FF, 0x80000000}, {0x00000000, 0x00FFFFFF}, {0x00FF00FF, 0x007E7E7E}},
        {32, 0, {0x00FFFFFF, 0x12345678}, {0x00000003, 0x00000004}, {0x00000003, 0x00000004}},
        {16, 128, {0xF800, 0xF81F}, {0x0000, 0x1234}, {0x7800, 0x1234}},
        {16, 255, {0xF81F, 0x1234}, {0xAAAA, 0x5555}, {0xAAAA, 0x1234}},
        {16, 256, {0xFFFF, 0x1234}, {0x0001, 0x4321}, {0x0001, 0x4321}},
        {16, -1, {0xF81F, 0x1234}, {0x0000, 0x0000}, {0xF81F, 0x1234}},
        {16, 0, {0x1111, 0x2222}, {0x3333, 0x4444}, {0x3333, 0x4444}},
        {8, 128, {0x00, 0x07}, {0x05, 0x05}, {0x05, 0x07}},
        {8, 255, {0x00, 0x07}, {0x05, 0x05}, {0x05, 0x07}},
        {8, -1, {0x00, 0x07}, {0x05, 0x05}, {0x00, 0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " alpha " << c.alpha);
        ScreenContext* s = open(c.depth);
        ASSERT_NE(s, nullptr);
        // The image takes the screen's pixel size, so one case table serves 1, 2 and 4 bytes a
        // pixel.
        TestImage img(2, 1, s->bytes_per_pixel);
        for (int i = 0; i < 2; ++i) {
            img.set(i, 0, c.s[i]);
            set_page_pixel(s, 0, i, 0, c.d[i]);
        }
        EXPECT_EQ(put(nullptr, 0, 0, img.header(), 6, c.alpha), 0);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(page_pixel(s, 0, i, 0), c.want[i]) << i;
        // The third pixel must stay 0, because only the two image pixels may be written.
        EXPECT_EQ(page_pixel(s, 0, 2, 0), 0u);
    }
}

// Adds the two values plus one, with carries crossing channels: at 32 bits, 0x12345678 +
// 0x01010101 + 1 = 0x1335577A.
uint32_t add_one_blender(uint32_t s, uint32_t d) { return s + d + 1; }

TEST_F(PutImageTest, OtherModesAtEachDepth) {
    struct Case {
        int depth, mode;
        CustomBlender blender;
        uint32_t s, d, want;
    };
    // Each case puts one pixel at 5,7 over a known page pixel. Modes 3, 4 and 5 are and, or and
    // xor: 0xFF00FF00 with 0x12345678 gives 0x12005600, 0xFF34FF78 and 0xED34A978.
    const Case cases[] = {
        {32, 9, nullptr, 0x12345678, 0xFFFFFFFF, 0x12345678},   // outside 0-7: copy
        {32, -1, nullptr, 0x12345678, 0xFFFFFFFF, 0x12345678},
        {32, 7, nullptr, 0x12345678, 0xFFFFFFFF, 0x12345678},   // no blender: copy
        {32, 7, add_one_blender, 0x12345678, 0x01010101, 0x1335577A},
        {16, 7, add_one_blender, 0x0001, 0x0001, 0x0002},       // blue 8 + 8 + 1, narrowed
        {8, 7, add_one_blender, 0xFF, 0x00, 0x00},              // low byte of 0x100
        {32, 2, nullptr, 0x12345678, 0, 0xEDCBA987},            // all four bytes inverted
        {16, 2, nullptr, 0x0000, 0x1234, 0xFFFF},
        {8, 2, nullptr, 0x0F, 0x00, 0xF0},
        {32, 3, nullptr, 0xFF00FF00, 0x12345678, 0x12005600},
        {32, 4, nullptr, 0xFF00FF00, 0x12345678, 0xFF34FF78},
        {32, 5, nullptr, 0xFF00FF00, 0x12345678, 0xED34A978},
        {32, 0, nullptr, 0x34FF00FF, 0x12345678, 0x12345678},   // transparent: kept
        {32, 0, nullptr, 0x34FF00FE, 0x12345678, 0x00FF00FE},   // else top byte 0
        {16, 0, nullptr, 0xF81F, 0x1234, 0x1234},
        {8, 0, nullptr, 0x00, 0x12, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " mode " << c.mode);
        ScreenContext* s = open(c.depth);
        ASSERT_NE(s, nullptr);
        TestImage img(1, 1, s->bytes_per_pixel);
        img.set(0, 0, c.s);
        set_page_pixel(s, 0, 5, 7, c.d);
        EXPECT_EQ(put(nullptr, 5, 7, img.header(), c.mode, 0, c.blender), 0);
        EXPECT_EQ(page_pixel(s, 0, 5, 7), c.want);
    }
}

TEST_F(PutImageTest, SixteenBitRowEqualsPixelsAlone) {
    ScreenContext* s = open(16);
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(3);
    TestImage img(15, 1, 2);
    for (int i = 0; i < 15; ++i) {
        // Every fourth source pixel is the 16-bit transparent key 0xF81F, so the row of odd width
        // 15 mixes kept and blended pixels.
        img.set(i, 0, i % 4 == 0 ? 0xF81F : rng() & 0xFFFF);
        const uint32_t d = rng() & 0xFFFF;
        set_page_pixel(s, 0, i, 0, d);
        // Rows 0 and 1 hold the same random destination. Each family copies them into rows 2 and 3
        // before drawing, so every family starts from equal pixels.
        set_page_pixel(s, 0, i, 1, d);
    }
    for (BlendFamilyId id : {BlendFamilyId::plain, BlendFamilyId::sse2, BlendFamilyId::avx2, BlendFamilyId::avx512}) {
        const BlendFamily* f = blend_family(id);
        // Families that blend_family does not return are skipped.
        if (!f) continue;
        SCOPED_TRACE(f->name);
        use_blend_family(f);
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 15; ++i) set_page_pixel(s, 0, i, y + 2, page_pixel(s, 0, i, y));
        // Row 2 gets the whole row in one call. Row 3 gets the same pixels one call each, with
        // region i..i placed at x = i, so row-wide paths must agree with single pixels.
        EXPECT_EQ(put(nullptr, 0, 2, img.header(), 6, 100), 0);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(put_image(nullptr, static_cast<float>(i), 3, img.header(), i, 0, i, 0, 0, 6, 100, nullptr), 0);
        for (int i = 0; i < 15; ++i) EXPECT_EQ(page_pixel(s, 0, i, 2), page_pixel(s, 0, i, 3)) << i;
    }
}

TEST_F(PutImageTest, DirtyRowsOnlyForTheVisiblePage) {
    ScreenContext* s = open(32, 2);
    ASSERT_NE(s, nullptr);
    TestImage img(5, 3, 4);
    TestImage target(20, 20, 4);
    struct Case {
        int work, visible;
        ImageHeader* target;
        float y;
        int first, count;
    };
    // first and count give the rows expected to be dirty. The 3-row image at y = -1 covers rows -1
    // to 1, of which only 0 and 1 exist; at 478 only rows 478 and 479 remain.
    const Case cases[] = {
        {0, 0, nullptr, 20, 20, 3},
        {0, 0, nullptr, -1, 0, 2},    // clipped rows only
        {0, 0, nullptr, 478, 478, 2},
        {1, 0, nullptr, 20, 0, 0},    // hidden page
        {0, 0, target.header(), 2, 0, 0},  // image target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "work " << c.work << " y " << c.y);
        // A drawing on page 1 while page 0 is shown, or a drawing into an image, must mark no row.
        set_pages(c.work, c.visible);
        std::memset(s->dirty, 0, 480);
        EXPECT_EQ(put(c.target, 10, c.y, img.header(), 1), 0);
        for (int y = 0; y < 480; ++y) ASSERT_EQ(s->dirty[y], y >= c.first && y < c.first + c.count) << y;
    }
}

TEST_F(PutImageTest, Errors) {
    TestImage img(4, 4, 4);
    set_screen_mode(0, 0, 0, 0, 0);
    set_error_code(0);
    // With no screen open, a put onto the screen fails with result 1 and error code 1.
    EXPECT_EQ(put(nullptr, 0, 0, img.header(), 1), 1);
    EXPECT_EQ(error_code(), 1);

    ScreenContext* s = open(32);
    ASSERT_NE(s, nullptr);
    TestImage wide_source(4, 4, 4, 0, 2);   // pixel-size field 2 on a 32-bit screen
    TestImage wide_target(4, 4, 2, 0, 2);   // a 16-bit image as the target
    const std::vector<uint8_t> target_before = wide_target.block;
    struct Case {
        ImageHeader* target;
        ImageHeader* source;
    };
    // The cases are a source whose size field says 2 bytes on a 32-bit screen, a 16-bit image as
    // the target, and no source at all; each one must fail.
    const Case cases[] = {{nullptr, wide_source.header()}, {wide_target.header(), img.header()}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        set_error_code(0);
        EXPECT_EQ(put_image(c.target, 3, 4, c.source, kOmitted, 0, 0, 0, 0, 1, 0, nullptr), 1);
        EXPECT_EQ(error_code(), 1);
        EXPECT_EQ(s->last_x, 3.0f);  // the point was taken before the checks
        EXPECT_EQ(s->last_y, 4.0f);
        s->last_x = s->last_y = 0;
    }
    // The failed calls wrote neither the page nor the target image.
    EXPECT_TRUE(page_is_zero(s, 0));
    EXPECT_EQ(wide_target.block, target_before);

    // A pixel-size field of 0 is accepted.
    TestImage zero_field(2, 2, 4, 0, 0);
    // With a size field of 0, the 4-byte pixel at 1,1 must land as stored.
    zero_field.set(1, 1, 0x00ABCDEF);
    set_error_code(0);
    EXPECT_EQ(put(nullptr, 0, 0, zero_field.header(), 1), 0);
    EXPECT_EQ(page_pixel(s, 0, 1, 1), 0x00ABCDEFu);
    EXPECT_EQ(error_code(), 0);
}

TEST_F(PutImageTest, ImageOntoItselfReadsTheSourceAsItWas) {
    ASSERT_NE(open(32), nullptr);
    for (BlendFamilyId id : {BlendFamilyId::plain, BlendFamilyId::sse2, BlendFamilyId::avx2, BlendFamilyId::avx512}) {
        const BlendFamily* f = blend_family(id);
        if (!f) continue;
        SCOPED_TRACE(f->name);
        use_blend_family(f);
        // Row 0 holds 1 to 40 and row 1 holds zeros. The call copies columns 0 to 38 of row 0 onto
        // the same row, one pixel to the right.
        TestImage img(40, 2, 4);
        for (int x = 0; x < 40; ++x) {
            img.set(x, 0, x + 1);
            img.set(x, 1, 0);
        }
        EXPECT_EQ(put_image(img.header(), 1, 0, img.header(), 0, 0, 38, 0, 0, 1, 0, nullptr), 0);
        EXPECT_EQ(img.get(0, 0), 1u);
        // Pixel x must receive the old value of pixel x-1, which is x. A copy that read pixels it
        // had already written would spread 1 along the row.
        for (int x = 1; x < 40; ++x) ASSERT_EQ(img.get(x, 0), static_cast<uint32_t>(x)) << x;
        // Row 1 lies outside the region and must stay zero.
        for (int x = 0; x < 40; ++x) ASSERT_EQ(img.get(x, 1), 0u) << x;
    }
}

// --- randomized comparison with a model of the whole operation -------------

uint32_t mixing_blender(uint32_t s, uint32_t d) { return (s ^ (d >> 1)) + 0x01020304u; }

int round_half_away(float v) { return static_cast<int>(v > 0 ? v + 0.5f : v - 0.5f); }

// One randomized call, together with the last point the screen holds before the call.
struct Call {
    float x, y;
    int kind;
    float last_x, last_y;
    int x1, y1, x2, y2, mode, alpha;
    CustomBlender blender;
};

// What put_image must leave in a target of tw x th pixels (pitch in bytes).
void model_put(uint8_t* t, int tw, int th, int pitch, TestImage& src, const Call& c, uint8_t* dirty) {
    const int bpp = src.bpp;
    // Kinds 1 and 3 need a second point; without one the point is absolute.
    const bool relative = c.kind == 2 || c.kind == 5;
    // The 64-bit coordinates keep px + w and py + h from overflowing.
    const int64_t px = round_half_away(relative ? c.x + c.last_x : c.x);
    const int64_t py = round_half_away(relative ? c.y + c.last_y : c.y);
    int sx = 0, sy = 0, w = src.w, h = src.h;
    // Corners are sorted, then held inside the image, as RegionsAreSortedAndClamped checks.
    if (c.x1 != kOmitted) {
        auto clampi = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
        const int ax = clampi(std::min(c.x1, c.x2), w - 1), bx = clampi(std::max(c.x1, c.x2), w - 1);
        const int ay = clampi(std::min(c.y1, c.y2), h - 1), by = clampi(std::max(c.y1, c.y2), h - 1);
        sx = ax, sy = ay, w = bx - ax + 1, h = by - ay + 1;
    }
    BlendOp op = BlendOp::copy;
    int alpha = c.alpha;
    bool custom = false;
    // Casting to unsigned sends negative modes, like 8 and 9, to the default copy.
    switch (static_cast<unsigned>(c.mode)) {
        case 0: op = BlendOp::transparent; break;
        case 2: op = BlendOp::invert; break;
        case 3: op = BlendOp::bit_and; break;
        case 4: op = BlendOp::bit_or; break;
        case 5: op = BlendOp::bit_xor; break;
        case 6:
            // Alpha 0 returns before the loop, so neither the target nor its dirty rows change.
            if (alpha == 0) return;
            if (alpha < 0) {
                op = BlendOp::alpha_per_pixel;
            } else {
                // Positive alphas keep only their low byte: 300 becomes 44, and INT_MAX becomes
                // 255, the transparent copy.
                alpha &= 255;
                op = alpha == 255 ? BlendOp::transparent : BlendOp::alpha_constant;
            }
            break;
        // Mode 7 without a blender stays a copy.
        case 7: custom = c.blender != nullptr; break;
        default: break;
    }
    // Rows and columns are limited to the target, so only the overlapping part is computed.
    for (int64_t ty = std::max<int64_t>(py, 0); ty < std::min<int64_t>(py + h, th); ++ty) {
        for (int64_t tx = std::max<int64_t>(px, 0); tx < std::min<int64_t>(px + w, tw); ++tx) {
            // The source pixel is the region origin plus the target pixel's offset from the placed
            // point.
            const uint32_t s = src.get(static_cast<int>(sx + tx - px), static_cast<int>(sy + ty - py));
            uint8_t* dp = t + ty * pitch + tx * bpp;
            const uint32_t d = load_pixel(dp, bpp);
            uint32_t r;
            // At 2 bytes a pixel, the custom blender sees pixels widened from 565, and its result
            // is narrowed back.
            if (!custom)
                r = vq_test::model_pixel(op, bpp, s, d, alpha);
            else if (bpp == 2)
                r = vq_test::model_narrow565(c.blender(vq_test::model_widen565(s), vq_test::model_widen565(d)));
            else
                r = c.blender(s, d);
            store_pixel(dp, r, bpp);
        }
        // A row is marked dirty only when the block also overlaps the page horizontally.
        if (dirty && px < tw && px + w > 0) dirty[ty] = 1;
    }
}

TEST_F(PutImageTest, RandomCallsMatchTheModelInEveryFamily) {
    // Every family that blend_family returns runs the same calls.
    std::vector<const BlendFamily*> families;
    for (BlendFamilyId id : {BlendFamilyId::plain, BlendFamilyId::sse2, BlendFamilyId::avx2, BlendFamilyId::avx512})
        if (const BlendFamily* f = blend_family(id)) families.push_back(f);
    std::mt19937 rng(2024);
    auto rand_in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int alphas[] = {0, 1, 2, 100, 128, 254, 255, 256, 300, -1, -77, INT_MIN, INT_MAX};

    for (int depth : {8, 16, 32}) {
        ScreenContext* s = open(depth);
        ASSERT_NE(s, nullptr);
        const int bpp = s->bytes_per_pixel;
        const size_t page_bytes = static_cast<size_t>(s->pitch) * s->height;
        std::vector<uint8_t> page(page_bytes);
        for (auto& b : page) b = static_cast<uint8_t>(rng());

        for (int iter = 0; iter < 1200; ++iter) {
            select_target(nullptr);  // the last image target is freed below
            // The source is 1 to 70 pixels wide three times in four, else 1 to 5. The even offset
            // of 0 to 10 bytes varies the alignment of the rows.
            TestImage src(rand_in(0, 3) ? rand_in(1, 70) : rand_in(1, 5), rand_in(1, 6), bpp, 2 * rand_in(0, 5));
            for (int y = 0; y < src.h; ++y)
                for (int x = 0; x < src.w; ++x) {
                    const int r = rand_in(0, 5);
                    // About one pixel in six is the depth's transparent key: 0 at 8 bits, 0xF81F
                    // at 16, and 0xFF00FF under a random top byte at 32.
                    const uint32_t key = bpp == 1 ? 0 : bpp == 2 ? 0xF81F : (rng() & 0xFF000000u) | 0xFF00FF;
                    src.set(x, y, r == 0 ? key : static_cast<uint32_t>(rng()));
                }
            // Target: a small image most of the time, else the work page.
            const bool on_screen = rand_in(0, 3) == 0;
            TestImage timg(rand_in(1, 48), rand_in(1, 12), bpp, 2 * rand_in(0, 5));
            // The random fill also covers the header, so the next two lines write it again.
            for (auto& b : timg.block) b = static_cast<uint8_t>(rng());
            timg.header()->bpp_and_width = static_cast<uint16_t>(timg.w * 8 + bpp);
            timg.header()->image_height = static_cast<uint16_t>(timg.h);
            // A screen target uses the page size; an image target uses its own size.
            const int tw = on_screen ? s->width : timg.w, th = on_screen ? s->height : timg.h;

            Call c{};
            const int edge = rand_in(0, 1);
            // On screen, the point falls near the top-left corner or near the bottom-right one, so
            // most calls clip.
            const int X = on_screen ? (edge ? rand_in(-75, 10) : rand_in(tw - 70, tw + 5)) : rand_in(-75, tw + 5);
            const int Y = on_screen ? (edge ? rand_in(-7, 3) : rand_in(th - 6, th + 2)) : rand_in(-7, th + 2);
            const float fracs[] = {0.0f, 0.3f, -0.3f, 0.5f, -0.5f};
            c.kind = rand_in(0, 5);
            c.last_x = static_cast<float>(rand_in(-3, 3));
            c.last_y = static_cast<float>(rand_in(-3, 3));
            const bool relative = c.kind == 2 || c.kind == 5;
            // Relative kinds subtract the last point, so every kind lands at X, Y plus the
            // fraction; the halves test rounding.
            c.x = static_cast<float>(X) + fracs[rand_in(0, 4)] - (relative ? c.last_x : 0.0f);
            c.y = static_cast<float>(Y) + fracs[rand_in(0, 4)] - (relative ? c.last_y : 0.0f);
            // One call in four passes kOmitted in x1 with random other corners, which must still
            // mean the whole image. Of the rest, one in ten uses int extremes, and the others fall
            // around the image bounds.
            if (rand_in(0, 3) == 0) {
                c.x1 = kOmitted;
                c.y1 = rand_in(-9, 9), c.x2 = rand_in(-9, 9), c.y2 = rand_in(-9, 9);
            } else if (rand_in(0, 9) == 0) {
                c.x1 = rand_in(0, 1) ? INT_MIN : INT_MAX, c.x2 = rand_in(0, 1) ? INT_MIN : INT_MAX;
                c.y1 = rand_in(0, 1) ? INT_MIN : INT_MAX, c.y2 = rand_in(-2, 8);
            } else {
                c.x1 = rand_in(-5, src.w + 5), c.x2 = rand_in(-5, src.w + 5);
                c.y1 = rand_in(-3, src.h + 3), c.y2 = rand_in(-3, src.h + 3);
            }
            c.mode = rand_in(-1, 9);
            // Mode 6 gets an extra third of the calls, on top of its share of the range -1 to 9.
            if (rand_in(0, 2) == 0) c.mode = 6;
            // Half the alphas come from the edge list; the rest are any int.
            c.alpha = rand_in(0, 1) ? alphas[rand_in(0, 12)] : static_cast<int>(rng());
            // One call in five has no blender, which makes mode 7 a copy.
            c.blender = rand_in(0, 4) ? mixing_blender : nullptr;

            // The expected target.
            std::vector<uint8_t> want_page, want_image = timg.block, want_dirty(s->height, 0);
            if (on_screen) {
                want_page = page;
                model_put(want_page.data(), tw, th, s->pitch, src, c, want_dirty.data());
            } else {
                // For an image target, the model writes into a copy of the block past the offset
                // and the 4-byte header, with a pitch of tw * bpp.
                model_put(want_image.data() + timg.offset + 4, tw, th, tw * bpp, src, c, nullptr);
            }
            const std::vector<uint8_t> image_before = timg.block;
            for (const BlendFamily* f : families) {
                use_blend_family(f);
                // Every family starts from the same image, page, dirty rows and last point.
                timg.block = image_before;
                if (on_screen) std::memcpy(s->pages[0], page.data(), page_bytes);
                std::memset(s->dirty, 0, static_cast<size_t>(s->height));
                s->last_x = c.last_x;
                s->last_y = c.last_y;
                const int result = put_image(on_screen ? nullptr : timg.header(), c.x, c.y, src.header(), c.x1,
                                             c.y1, c.x2, c.y2, c.kind, c.mode, c.alpha, c.blender);
                const auto trace = testing::Message()
                                   << f->name << " depth " << depth << " iter " << iter << " at " << c.x << ","
                                   << c.y << " kind " << c.kind << " src " << src.w << "x" << src.h << " region "
                                   << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " mode " << c.mode
                                   << " alpha " << c.alpha << (on_screen ? " screen" : " image");
                ASSERT_EQ(result, 0) << trace;
                // The call leaves the absolute point in last_x: for relative kinds, the argument
                // plus the previous point.
                EXPECT_EQ(s->last_x, relative ? c.x + c.last_x : c.x) << trace;
                if (on_screen) {
                    // Both the page and its dirty rows must match the model byte for byte.
                    ASSERT_EQ(std::memcmp(s->pages[0], want_page.data(), page_bytes), 0) << trace;
                    ASSERT_EQ(std::memcmp(s->dirty, want_dirty.data(), want_dirty.size()), 0) << trace;
                } else {
                    ASSERT_EQ(timg.block, want_image) << trace;
                }
            }
        }
    }
}

}  // namespace
