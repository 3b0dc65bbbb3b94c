// Colour conversion, the current colours, drawing targets, coordinates and
// plot_point.
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>
#include "graphics/drawing.h"
#include "graphics/target.h"
#include "support/counting_driver.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using vqtest::dirty_lines;
using vqtest::page_is_zero;
using vqtest::image_pixel;
using vqtest::page_pixel;
using vqtest::driver_log;

class PlotTest : public ::testing::Test {
protected:
    void TearDown() override { vqtest::close_screen(); }

};

TEST_F(PlotTest, RoundingHalfAwayFromZeroExactly) {
    ASSERT_NE(vqtest::open_null_screen(13), nullptr);
    struct Case {
        float in;
        int want;
    } cases[] = {
        {639.5f, 640}, {-0.49f, 0}, {-0.5f, -1}, {2.5f, 3}, {-2.5f, -3}, {0.49f, 0},
        {0.0f, 0},     {-0.0f, 0},  {1.0f, 1},   {-1.0f, -1},
        // 0.5 - 2^-25: a float sum would round up to 1; the exact one does not.
        {0.49999997f, 0}, {-0.49999997f, 0},
        {16777215.0f, 16777215}, {1073741824.0f, kPixelLimit},
    };
    for (const Case& c : cases) {
        int x = 7, y = 7;
        to_pixel(c.in, -c.in, x, y);
        EXPECT_EQ(x, c.want) << c.in;
        EXPECT_EQ(y, -c.want) << c.in;
    }
}

TEST_F(PlotTest, HostileCoordinatesLandOutsideEveryClip) {
    ASSERT_NE(vqtest::open_null_screen(13), nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {nan, -nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 2147483648.0f}) {
        int x = 0, y = 0;
        to_pixel(v, v, x, y);
        EXPECT_TRUE(x == kPixelLimit || x == -kPixelLimit) << v << " -> " << x;
        EXPECT_TRUE(y == kPixelLimit || y == -kPixelLimit) << v << " -> " << y;
    }
}

TEST_F(PlotTest, HostileCoordinatesDrawAndWriteNothing) {
    ScreenContext* s = vqtest::open_counting_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    ImageHeader* image = create_image(16, 16, 0);
    ASSERT_NE(image, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan, inf, -inf, 1e30f, -1e30f};
    driver_log = {};
    for (ImageHeader* target : {static_cast<ImageHeader*>(nullptr), image}) {
        for (float x : values)
            for (float y : {0.0f, x}) {
                plot_point(target, x, y, 0x00123456, 0, 0);
                plot_point(target, y, x, 0x00123456, 0, 0);
            }
        // Relative to a hostile last point, still nothing.
        plot_point(target, 1.0f, 1.0f, 0x00123456, 2, 0);
    }
    EXPECT_TRUE(page_is_zero(s, 0));
    for (int i = 0; i < 16 * 16 * 4; ++i) ASSERT_EQ(image_pixels(image)[i], 0) << i;
    EXPECT_EQ(dirty_lines(s), 0);
    EXPECT_EQ(driver_log.locks, 0);
    // The last point takes the value given.
    plot_point(nullptr, nan, 3.0f, 1, 0, 0);
    EXPECT_TRUE(std::isnan(s->last_x));
    EXPECT_EQ(s->last_y, 3.0f);
    std::free(image);
}

TEST_F(PlotTest, PlotRoundsAndClipsAtTheEdges) {
    ScreenContext* s = vqtest::open_null_screen(18, 8, 1);
    ASSERT_NE(s, nullptr);
    plot_point(nullptr, 639.5f, 0.0f, 7, 0, 0);   // x = 640: outside
    plot_point(nullptr, -0.5f, 1.0f, 7, 0, 0);    // x = -1: outside
    plot_point(nullptr, 0.0f, 479.5f, 7, 0, 0);   // y = 480: outside
    EXPECT_TRUE(page_is_zero(s, 0));
    plot_point(nullptr, -0.49f, 2.0f, 7, 0, 0);   // x = 0
    plot_point(nullptr, 639.49f, 479.49f, 9, 0, 0);
    EXPECT_EQ(page_pixel(s, 0, 0, 2), 7u);
    EXPECT_EQ(page_pixel(s, 0, 639, 479), 9u);
}

struct ConversionCase {
    int mode, depth;
    uint32_t in, want;
};

TEST_F(PlotTest, ConversionAndStoredValuePerDepth) {
    const ConversionCase cases[] = {
        {18, 16, 0x00FF8040, 0xFC08}, {18, 16, 0xFFFFFFFF, 0xFFFF}, {18, 16, 0x00000008, 0x0001},
        {13, 0, 0x1234, 0x34},        {18, 32, 0x80FF0000, 0x80FF0000},
        {12, 0, 0x1234, 0x4},         {11, 0, 0x3, 0x1}, {1, 0, 0x7, 0x3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth << " colour "
                                        << std::hex << c.in);
        ScreenContext* s = vqtest::open_null_screen(c.mode, c.depth, 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(convert_color(c.in), c.want);
        plot_point(nullptr, 5, 3, c.in, 0, 0);
        EXPECT_EQ(page_pixel(s, 0, 5, 3), c.want);
        // Neighbours stay untouched (the store has the pixel's size).
        EXPECT_EQ(page_pixel(s, 0, 4, 3), 0u);
        EXPECT_EQ(page_pixel(s, 0, 6, 3), 0u);
    }
}

TEST_F(PlotTest, DefaultColourIsForegroundOrBackground) {
    for (int depth : {8, 16, 32}) {
        ScreenContext* s = vqtest::open_null_screen(18, depth, 1);
        ASSERT_NE(s, nullptr);
        select_colors(0x00FF8040, 0x00102030);
        const uint32_t fg = s->fg_color, bg = s->bg_color;
        ASSERT_NE(fg, bg);
        plot_point(nullptr, 1, 1, kDefaultColor, 0, 0);
        plot_point(nullptr, 2, 1, kDefaultColor, 0, 1);
        EXPECT_EQ(page_pixel(s, 0, 1, 1), fg) << depth;
        EXPECT_EQ(page_pixel(s, 0, 2, 1), bg) << depth;
    }
}

TEST_F(PlotTest, SetColorsByDepthAndMode) {
    ScreenContext* s = vqtest::open_null_screen(18, 16, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(set_colors(0x00FF8040, -1), static_cast<int>(0xFFFFu));  // fg 0xFFFF, bg 0
    EXPECT_EQ(s->fg_color, 0xFC08u);
    EXPECT_EQ(s->bg_color, 0u);
    EXPECT_EQ(set_colors(-1, 0x0000FF), static_cast<int>(0xFC08u));
    EXPECT_EQ(s->bg_color, 0x001Fu);
    EXPECT_EQ(set_colors(-5, -5), static_cast<int>(0xFC08u | (0x1Fu << 16)));

    s = vqtest::open_null_screen(18, 32, 1);
    set_colors(0x00FF8040, -1);
    EXPECT_EQ(s->fg_color, 0x00FF8040u);
    EXPECT_EQ(s->bg_color, 0u);

    s = vqtest::open_null_screen(13, 0, 1);
    set_colors(0x1234, 0x2345);
    EXPECT_EQ(s->fg_color, 0x34u);
    EXPECT_EQ(s->bg_color, 0x45u);

    // Modes 7-9: the foreground keeps 4 bits, the background recolours index 0.
    s = vqtest::open_null_screen(9, 0, 1);
    EXPECT_EQ(set_colors(0x1B, 0x45), 15);
    EXPECT_EQ(s->fg_color, 0xBu);
    EXPECT_EQ(s->bg_color, 0u);
    EXPECT_EQ(s->attribute_map[0], 0x45 & 63);

    // Mode 1: the background picks one of four attribute maps, the
    // foreground the colour of index 0; the current colours stay.
    s = vqtest::open_null_screen(1, 0, 1);
    const uint8_t maps[4][4] = {{0, 2, 4, 6}, {0, 3, 5, 7}, {0, 10, 12, 14}, {0, 11, 13, 15}};
    for (int b = 0; b < 4; ++b) {
        set_colors(-1, b);
        EXPECT_EQ(std::memcmp(s->attribute_map, maps[b], 4), 0) << b;
    }
    set_colors(9, -1);
    EXPECT_EQ(s->attribute_map[0], 9);
    EXPECT_EQ(s->fg_color, 3u);
    EXPECT_EQ(s->bg_color, 0u);
}

TEST_F(PlotTest, ImageTargetAndReturnToTheScreen) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    // Width 5000 puts the header word above 0x7FFF; it must read as 5000.
    ImageHeader* wide = create_image(5000, 3, 0);
    ASSERT_NE(wide, nullptr);
    ASSERT_GT(wide->bpp_and_width, 0x7FFF);
    plot_point(wide, 4999, 2, 0x55, 0, 0);
    EXPECT_EQ(image_pixels(wide)[2 * 5000 + 4999], 0x55);
    EXPECT_EQ(s->target, wide);
    EXPECT_TRUE(s->flags & kFlagImageTarget);
    EXPECT_EQ(s->clip_w, 5000);
    EXPECT_EQ(s->clip_h, 3);
    EXPECT_EQ(s->target_pitch, 5000);
    EXPECT_TRUE(page_is_zero(s, 0));

    // Height 65535 (not a negative number): the line table grows.
    ImageHeader* tall = create_image(2, 65535, 0);
    ASSERT_NE(tall, nullptr);
    plot_point(tall, 1, 65534, 0x66, 0, 0);
    EXPECT_EQ(image_pixels(tall)[65534 * 2 + 1], 0x66);
    EXPECT_GE(s->lines_capacity, 65535);
    EXPECT_EQ(s->clip_h, 65535);

    // Back to the screen: the screen's clip and the work page again.
    plot_point(nullptr, 319, 199, 0x77, 0, 0);
    EXPECT_EQ(s->target, nullptr);
    EXPECT_FALSE(s->flags & kFlagImageTarget);
    EXPECT_EQ(s->clip_w, 320);
    EXPECT_EQ(s->clip_h, 200);
    EXPECT_EQ(s->target_pitch, 320);
    EXPECT_EQ(page_pixel(s, 0, 319, 199), 0x77u);
    plot_point(nullptr, 320, 0, 0x77, 0, 0);  // outside the screen's clip
    EXPECT_EQ(image_pixels(tall)[0], 0);
    std::free(wide);
    std::free(tall);
}

TEST_F(PlotTest, ImageOfAnotherPixelSizeIsNotDrawnInto) {
    ScreenContext* s = vqtest::open_null_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    ImageHeader* image = create_image(4, 4, 0);  // 4 bytes per pixel
    ASSERT_NE(image, nullptr);
    // An 8-bit screen: the image's block holds 64 bytes, the screen would
    // address 16 of them per row of 4.
    s = vqtest::open_counting_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    driver_log = {};
    std::vector<uint8_t> before(image_pixels(image), image_pixels(image) + 64);
    for (int i = 0; i < 16; ++i) plot_point(image, static_cast<float>(i % 4), static_cast<float>(i / 4), 0xAB, 0, 0);
    EXPECT_FALSE(select_target(image));
    EXPECT_EQ(std::vector<uint8_t>(image_pixels(image), image_pixels(image) + 64), before);
    EXPECT_EQ(driver_log.locks, 0);
    // A forged pixel size is refused the same way.
    ImageHeader forged = {static_cast<uint16_t>(1 * 8 + 3), 1};
    EXPECT_FALSE(select_target(&forged));
    // The screen works again afterwards.
    plot_point(nullptr, 1, 1, 0x12, 0, 0);
    EXPECT_EQ(page_pixel(s, 0, 1, 1), 0x12u);
    EXPECT_EQ(s->clip_w, 320);
    std::free(image);
}

TEST_F(PlotTest, ReusedImageAddressIsSelectedAfresh) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    // One block reused as a different image (the program rewrote the header).
    auto* block = static_cast<ImageHeader*>(std::calloc(1, 4 + 64));
    *block = {static_cast<uint16_t>(8 * 8 + 1), 8};
    plot_point(block, 7, 7, 1, 0, 0);
    *block = {static_cast<uint16_t>(4 * 8 + 1), 4};
    plot_point(block, 7, 3, 2, 0, 0);  // outside the 4 x 4 image
    plot_point(block, 3, 3, 3, 0, 0);
    EXPECT_EQ(s->clip_w, 4);
    EXPECT_EQ(image_pixels(block)[3 * 4 + 3], 3);
    EXPECT_EQ(image_pixels(block)[3 * 4 + 7], 0);
    std::free(block);
}

TEST_F(PlotTest, RelativePointsFollowTheLastPointEvenWhenClipped) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    plot_point(nullptr, 1000, 1000, 1, 0, 0);  // clipped, still the last point
    EXPECT_EQ(s->last_x, 1000.0f);
    plot_point(nullptr, -990, -995, 2, 2, 0);
    EXPECT_EQ(page_pixel(s, 0, 10, 5), 2u);
    plot_point(nullptr, 1, 1, 3, 5, 0);
    EXPECT_EQ(page_pixel(s, 0, 11, 6), 3u);
    // Flags 1 and 3 need a second point; a single point stays absolute.
    plot_point(nullptr, 2, 2, 4, 1, 0);
    plot_point(nullptr, 3, 3, 5, 3, 0);
    EXPECT_EQ(page_pixel(s, 0, 2, 2), 4u);
    EXPECT_EQ(page_pixel(s, 0, 3, 3), 5u);
    EXPECT_EQ(s->last_x, 3.0f);
}

TEST_F(PlotTest, ResolvePointsWithASecondPoint) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    struct Case {
        int flags;
        float x, y, x2, y2;  // after, from (1, 2)-(3, 4) with last point (10, 20)
    } cases[] = {
        {0, 1, 2, 3, 4}, {4, 1, 2, 3, 4}, {1, 1, 2, 4, 6},
        {2, 11, 22, 3, 4}, {5, 11, 22, 3, 4}, {3, 11, 22, 14, 26},
    };
    for (const Case& c : cases) {
        s->last_x = 10;
        s->last_y = 20;
        float x = 1, y = 2, x2 = 3, y2 = 4;
        resolve_points(c.flags, x, y, &x2, &y2);
        EXPECT_EQ(x, c.x) << c.flags;
        EXPECT_EQ(y, c.y) << c.flags;
        EXPECT_EQ(x2, c.x2) << c.flags;
        EXPECT_EQ(y2, c.y2) << c.flags;
        EXPECT_EQ(s->last_x, c.x2) << c.flags;
        EXPECT_EQ(s->last_y, c.y2) << c.flags;
    }
    int x1 = 5, y1 = 1, x2 = 2, y2 = 7;
    normalize_rect(x1, y1, x2, y2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(x2, 5);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(y2, 7);
}

TEST_F(PlotTest, DirtyOnlyWhenDrawingOnTheVisiblePage) {
    ScreenContext* s = vqtest::open_null_screen(18, 32, 3);
    ASSERT_NE(s, nullptr);
    set_pages(2, 1);
    std::memset(s->dirty, 0, s->height);
    plot_point(nullptr, 10, 100, 0xFF, 0, 0);
    EXPECT_EQ(page_pixel(s, 2, 10, 100), 0xFFu);
    EXPECT_EQ(dirty_lines(s), 0);
    set_pages(1, 1);
    std::memset(s->dirty, 0, s->height);
    plot_point(nullptr, 10, 100, 0xFF, 0, 0);
    EXPECT_EQ(page_pixel(s, 1, 10, 100), 0xFFu);
    EXPECT_EQ(dirty_lines(s), 1);
    EXPECT_EQ(s->dirty[100], 1);
    // Into an image: never dirty.
    ImageHeader* image = create_image(8, 8, 0);
    std::memset(s->dirty, 0, s->height);
    plot_point(image, 1, 1, 0xFF, 0, 0);
    EXPECT_EQ(dirty_lines(s), 0);
    std::free(image);
}

TEST_F(PlotTest, OneLockRoundTripPerDrawnPoint) {
    ScreenContext* s = vqtest::open_counting_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 10; ++i) plot_point(nullptr, static_cast<float>(i), 0, 1, 0, 0);
    EXPECT_EQ(driver_log.locks, 10);
    EXPECT_EQ(driver_log.unlocks, 10);
    EXPECT_EQ(driver_log.nested_locks, 0);
    EXPECT_FALSE(s->flags & (kFlagLocked | kFlagLockOwned));
    plot_point(nullptr, -5, 0, 1, 0, 0);  // clipped: no lock at all
    EXPECT_EQ(driver_log.locks, 10);
    // Inside an operation that holds the lock, plotting neither takes nor
    // releases it.
    begin_draw();
    for (int i = 0; i < 5; ++i) plot_point(nullptr, static_cast<float>(i), 1, 1, 0, 0);
    EXPECT_EQ(driver_log.locks, 11);
    EXPECT_EQ(driver_log.unlocks, 10);
    EXPECT_TRUE(s->flags & kFlagLockOwned);
    end_draw();
    EXPECT_EQ(driver_log.unlocks, 11);
}

// Points drawn one after the other into the same image take a shorter path
// than points whose image must be selected first; both must store the same
// pixels and leave the same last point, at every depth, for coordinates at
// the rounding and clipping edges, relative flags and hostile values.
TEST_F(PlotTest, RepeatedImagePointsMatchFreshlySelectedOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 65535.996 is the last value the short path rounds itself; 1e-40 is
    // subnormal; 0.25 and the float below it sit where its shift saturates.
    const float edges[] = {0.0f,   -0.0f,   -0.49f,  -0.5f,  0.49999997f, 0.5f,     1.5f,   2.5f,
                           6.49f,  6.5f,    7.0f,    7.49f,  7.5f,        65535.9f, 65536.f, -1.0f,
                           1e30f,  -1e30f,  nan,     inf,    -inf,        3.0f,     std::nextafter(65536.f, 0.f),
                           1e-40f, -1e-40f, 0.25f,   std::nextafter(0.25f, 0.f)};
    const int flag_values[] = {0, 1, 2, 3, 4, 5};
    struct Screen {
        int mode, depth;
    } screens[] = {{13, 0}, {18, 16}, {18, 32}};
    for (const Screen& sc : screens) {
        ScreenContext* s = vqtest::open_null_screen(sc.mode, sc.depth, 1);
        ASSERT_NE(s, nullptr);
        const int bytes = s->bytes_per_pixel;
        ImageHeader* repeated = create_image(8, 7, 0);
        ImageHeader* fresh = create_image(8, 7, 0);
        ImageHeader* other = create_image(2, 2, 0);
        ASSERT_TRUE(repeated && fresh && other);
        uint32_t colour = 1;
        for (float x : edges)
            for (float y : edges)
                for (int flags : flag_values) {
                    colour = colour * 69069u + 1;
                    // Fresh: another image comes between, so each point selects
                    // its image anew.
                    plot_point(other, 0, 0, 0, 0, 0);
                    s->last_x = 1.25f;
                    s->last_y = 2.25f;
                    plot_point(fresh, x, y, colour, flags, 0);
                    const float fresh_x = s->last_x, fresh_y = s->last_y;
                    // Repeated: the image is already the target.
                    plot_point(repeated, 0, 0, 0, 4, 1);
                    s->last_x = 1.25f;
                    s->last_y = 2.25f;
                    plot_point(repeated, x, y, colour, flags, 0);
                    ASSERT_EQ(std::memcmp(&s->last_x, &fresh_x, sizeof(float)), 0) << x << "," << y << " " << flags;
                    ASSERT_EQ(std::memcmp(&s->last_y, &fresh_y, sizeof(float)), 0) << x << "," << y << " " << flags;
                    plot_point(repeated, 0, 0, 0, 4, 1);  // (0, 0) is compared at the end
                    plot_point(fresh, 0, 0, 0, 4, 1);
                    ASSERT_EQ(std::memcmp(image_pixels(repeated), image_pixels(fresh), 8 * 7 * bytes), 0)
                        << "depth " << sc.depth << " at " << x << "," << y << " flags " << flags;
                }
        // A clip rectangle changed while the image is the target is honoured.
        std::memset(image_pixels(repeated), 0, 8 * 7 * bytes);
        plot_point(repeated, 0, 0, 0, 0, 0);
        s->clip_w = 5;
        s->clip_h = 3;
        plot_point(repeated, 5, 1, 0xFF, 0, 0);
        plot_point(repeated, 1, 3, 0xFF, 0, 0);
        plot_point(repeated, 4.49f, 2.49f, 0x7F, 0, 0);
        std::vector<uint8_t> want(8 * 7 * bytes, 0);
        const uint32_t stored = convert_color(0x7F);
        std::memcpy(want.data() + (2 * 8 + 4) * bytes, &stored, bytes);
        EXPECT_EQ(std::memcmp(image_pixels(repeated), want.data(), want.size()), 0) << sc.depth;
        s->clip_x = 1;
        plot_point(repeated, 3, 0, 0x7F, 0, 0);  // lands on x = 4
        std::memcpy(want.data() + 4 * bytes, &stored, bytes);
        EXPECT_EQ(std::memcmp(image_pixels(repeated), want.data(), want.size()), 0) << sc.depth;
        std::free(repeated);
        std::free(fresh);
        std::free(other);
        vqtest::close_screen();
    }
}

// The short path rounds from the bits of the coordinate: every rounding step
// of a wide image, halves and the floats either side of them, against
// to_pixel.
TEST_F(PlotTest, RepeatedImagePointsRoundLikeToPixel) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    constexpr int kWidth = 8000;  // the widest an image header holds is 8191
    ImageHeader* image = create_image(kWidth, 1, 0);
    ASSERT_NE(image, nullptr);
    std::vector<float> xs;
    for (int k = 0; k < kWidth; k += (k < 300 ? 1 : 37)) {
        const float half = static_cast<float>(k) + 0.5f;
        xs.insert(xs.end(), {static_cast<float>(k), half, std::nextafter(half, 0.0f),
                             std::nextafter(half, 1e9f), std::nextafter(static_cast<float>(k), 1e9f)});
    }
    for (float tiny : {1e-40f, 1e-20f, 0.25f, 0.4999f}) xs.push_back(tiny);
    // Every power of two in range and the floats either side, then random bit
    // patterns below the width: each exponent takes its own shift.
    for (float p = 0x1p-30f; p < kWidth; p *= 2)
        xs.insert(xs.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e9f)});
    uint32_t random = 12345;
    while (xs.size() < 60000) {
        random = random * 1664525u + 1013904223u;
        const float x = std::bit_cast<float>(random >> 1);
        if (x < kWidth) xs.push_back(x);
    }
    plot_point(image, 0, 0, 0, 0, 0);  // selected: the points below take the short path
    for (float x : xs) {
        int px = 0, py = 0;
        to_pixel(x, 0, px, py);
        if (px >= kWidth) continue;
        image_pixels(image)[px] = 0;
        plot_point(image, x, 0, 0x5A, 0, 0);
        ASSERT_EQ(image_pixels(image)[px], 0x5A) << x;
        image_pixels(image)[px] = 0;
    }
    for (int i = 0; i < kWidth; ++i) ASSERT_EQ(image_pixels(image)[i], 0) << "stray pixel at " << i;
    std::free(image);
}

// The demo's pattern: a new colour before every point. Each point must carry
// the colour chosen just before it, in every encoding, and the background and
// the result of select_colors follow the same rules as without points.
TEST_F(PlotTest, ColourChosenBeforeEveryPoint) {
    struct Case {
        int mode, depth;
        uint32_t (*stored)(uint32_t colour);
    } cases[] = {
        {18, 32, [](uint32_t c) { return c; }},
        {18, 16, [](uint32_t c) { return ((c >> 3) & 0x1F) | ((c >> 5) & 0x07E0) | ((c >> 8) & 0xF800); }},
        {13, 0, [](uint32_t c) { return c & 0xFF; }},
        {9, 0, [](uint32_t c) { return c & 15; }},  // the foreground keeps 4 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        ScreenContext* s = vqtest::open_null_screen(c.mode, c.depth, 1);
        ASSERT_NE(s, nullptr);
        ImageHeader* image = create_image(9, 5, 0);
        ASSERT_NE(image, nullptr);
        const uint32_t background = s->bg_color;
        // 0 and the largest colour first, then pseudo-random ones.
        const uint32_t edges[] = {0, 0x7FFFFFFF, 0x00FFFFFF, 1};
        uint32_t colour = 0x00ABCDEF;
        for (int i = 0; i < 45; ++i) {
            const uint32_t before = s->fg_color;
            colour = colour * 69069u + 12345u;
            // select_colors takes an int; a negative one keeps the colour.
            const uint32_t wanted = i < 4 ? edges[i] : colour & 0x7FFFFFFF;
            EXPECT_EQ(select_colors(static_cast<int>(wanted), -1), static_cast<int>(before | (background << 16)));
            plot_point(image, static_cast<float>(i % 9), static_cast<float>(i / 9), kDefaultColor, 4, 0);
            ASSERT_EQ(image_pixel(image, i % 9, i / 9), c.stored(wanted)) << i;
            // A palette change between two points (directly, or through the
            // background of the palette modes) changes no stored pixel and
            // not the foreground.
            if (i % 7 == 3) {
                set_palette_entry(5, 63, 0, 0);
                if (c.mode == 9) select_colors(-1, 4);
                EXPECT_EQ(s->fg_color, c.stored(wanted)) << i;
                ASSERT_EQ(image_pixel(image, i % 9, i / 9), c.stored(wanted)) << i;
            }
        }
        EXPECT_EQ(s->bg_color, background);
        std::free(image);
    }
}

// The image stays the target between calls only while its screen lives: a new
// screen starts with its own target, so an image of the old pixel size is
// refused and one of the same size is drawn through the new screen's state.
TEST_F(PlotTest, ImageTargetEndsWithItsScreen) {
    ScreenContext* s = vqtest::open_null_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    ImageHeader* image = create_image(6, 4, 0);
    ASSERT_NE(image, nullptr);
    plot_point(image, 1, 1, 0x112233, 4, 0);
    s = vqtest::open_null_screen(18, 16, 1);
    ASSERT_NE(s, nullptr);
    plot_point(image, 2, 1, 0x445566, 4, 0);
    EXPECT_EQ(image_pixel(image, 2, 1), 0u);
    EXPECT_EQ(s->clip_w, 0);
    s = vqtest::open_null_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    s->last_x = s->last_y = 0;
    plot_point(image, 3, 2, 0x778899, 4, 0);
    EXPECT_EQ(image_pixel(image, 3, 2), 0x778899u);
    EXPECT_EQ(s->target, image);
    EXPECT_EQ(s->last_x, 3.0f);
    // Back on the screen's work page, then into the image again.
    plot_point(nullptr, 3, 2, 0x0000FF, 4, 0);
    EXPECT_EQ(page_pixel(s, 0, 3, 2), 0x0000FFu);
    plot_point(image, 5, 3, 0xABCDEF, 4, 0);
    EXPECT_EQ(image_pixel(image, 5, 3), 0xABCDEFu);
    EXPECT_EQ(page_pixel(s, 0, 5, 3), 0u);
    std::free(image);
}

// An image is the program's memory, which no display reads: plotting into it
// takes no lock, while plotting on a page does.
TEST_F(PlotTest, PlottingIntoAnImageTakesNoLock) {
    ScreenContext* s = vqtest::open_counting_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    ImageHeader* image = create_image(8, 8, 0);
    driver_log = {};
    for (int i = 0; i < 8; ++i) plot_point(image, static_cast<float>(i), 1.0f, 0x123456, 0, 0);
    plot_point(image, -2.0f, 1.0f, 0x123456, 2, 0);  // relative to (7, 1)
    EXPECT_EQ(driver_log.locks, 0);
    EXPECT_EQ(image_pixels(image)[(1 * 8 + 7) * 4], 0x56);
    EXPECT_EQ(image_pixels(image)[(2 * 8 + 5) * 4], 0x56);
    plot_point(nullptr, 1.0f, 1.0f, 0x123456, 0, 0);
    EXPECT_EQ(driver_log.locks, 1);
    EXPECT_EQ(driver_log.unlocks, 1);
    std::free(image);
}

TEST_F(PlotTest, NothingWithoutAScreen) {
    vqtest::close_screen();
    plot_point(nullptr, 1, 1, 1, 0, 0);
    EXPECT_EQ(set_colors(1, 1), 0);
    EXPECT_FALSE(select_target(nullptr));
    EXPECT_EQ(convert_color(0x123456), 0x123456u);
}

}  // namespace
