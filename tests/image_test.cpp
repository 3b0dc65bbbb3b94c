// Image buffers: the header, the size limits and the fill.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "graphics/colors.h"
#include "support/counting_driver.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace vq;

class ImageTest : public ::testing::Test {
protected:
    // Closing the screen after every test means each test opens its own screen; NoScreenNoImage
    // relies on starting with none.
    void TearDown() override { vqtest::close_screen(); }

    // Every pixel of the image holds `value` (its low bytes_per_pixel bytes).
    static bool filled_with(ImageHeader* image, uint32_t value) {
        // The pixel size comes from the image header, and the pixel count and byte offsets are
        // computed in size_t, so the scan steps through the buffer bpp bytes at a time.
        const int bpp = image_bpp(image);
        const size_t n = static_cast<size_t>(image_width(image)) * image_height(image);
        for (size_t i = 0; i < n; ++i) {
            if (vqtest::load_pixel(image_pixels(image) + i * bpp, bpp) != value) return false;
        }
        return true;
    }
};

TEST_F(ImageTest, HeaderIsLittleEndianWidthAndPixelSizeThenHeight) {
    ASSERT_NE(vqtest::open_null_screen(18, 32, 1), nullptr);
    ImageHeader* image = create_image(1280, 960, 0);
    ASSERT_NE(image, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(image);
    // The width is shifted left by three and the low three bits hold the pixel size: 1280 << 3 =
    // 0x2800, and 4 bytes per pixel gives 0x2804.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x2804);  // 1280 * 8 + 4
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 0x03C0);  // 960
    // A fill colour of 0 leaves every pixel zero at depth 32.
    EXPECT_TRUE(filled_with(image, 0));
    // create_image returns a single block that the caller releases with std::free.
    std::free(image);
}

TEST_F(ImageTest, SizeLimits) {
    // The width must fit the shifted 16-bit word: 8191 * 8 + 4 = 65532 fits, but 8192 would need
    // 65540. Heights go up to 65535, so the height reads back unsigned.
    struct Case {
        int width, height;
        bool ok;
    } cases[] = {
        {8191, 1, true},     {8192, 1, false}, {0, 1, false},     {-1, 1, false},
        {-2147483647 - 1, 1, false}, {1, 65535, true}, {1, 65536, false}, {1, 0, false},
        {1, -1, false},      {1, 1, true},
    };
    ASSERT_NE(vqtest::open_null_screen(18, 32, 1), nullptr);
    for (const Case& c : cases) {
        ImageHeader* image = create_image(c.width, c.height, 0);
        EXPECT_EQ(image != nullptr, c.ok) << c.width << " x " << c.height;
        // A rejected size returns null and has nothing to check or free.
        if (!image) continue;
        EXPECT_EQ(image_width(image), c.width);
        EXPECT_EQ(image_height(image), c.height);  // 65535, not -1
        // Screen depth 32 gives 4 bytes per pixel for every accepted size.
        EXPECT_EQ(image_bpp(image), 4);
        std::free(image);
    }
    ImageHeader* widest = create_image(8191, 1, 0);
    ASSERT_NE(widest, nullptr);
    // 8191 << 3 | 4 = 0xFFFC, the largest header word the limits allow.
    EXPECT_EQ(widest->bpp_and_width, 0xFFFC);
    std::free(widest);
}

TEST_F(ImageTest, FillPerDepth) {
    // At depth 16 the colour is packed as 5-6-5: 0x00FF8040 gives (0xFF >> 3) << 11 | (0x80 >> 2)
    // << 5 | 0x40 >> 3 = 0xFC08. Mode 13 keeps the low byte (0x1234 to 0x34), and mode 12 keeps
    // the low four bits (0x1F to 0xF).
    struct Case {
        int mode, depth;
        uint32_t color, want;
    } cases[] = {
        {13, 0, kDefaultColor, 0},         {18, 16, kDefaultColor, 0xF81F},
        {18, 32, kDefaultColor, 0x00FF00FF}, {13, 0, 0x1234, 0x34},
        {18, 16, 0x00FF8040, 0xFC08},      {18, 32, 0xAB123456, 0xAB123456},
        {12, 0, 0x1F, 0xF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        ASSERT_NE(vqtest::open_null_screen(c.mode, c.depth, 1), nullptr);
        // Odd sizes so that the fill's tail is exercised.
        ImageHeader* image = create_image(37, 3, c.color);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(filled_with(image, c.want));
        if (c.color == kDefaultColor) {
            // kDefaultColor fills with the same value that mask_color reports for the open screen.
            EXPECT_EQ(mask_color(), c.want);
        }
        std::free(image);
    }
}

TEST_F(ImageTest, NoScreenNoImage) {
    vqtest::close_screen();
    // The pixel size follows the open screen's depth, so with no screen create_image returns null.
    EXPECT_EQ(create_image(10, 10, 0), nullptr);
}

}  // namespace
