// Palettes: the default of each mode, the attribute maps, set_palette_entry
// with its packing and widening, and what reaches the driver.
#include <gtest/gtest.h>
#include <cstring>
#include "support/counting_driver.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using vqtest::dirty_lines;
using vqtest::driver_log;
using vqtest::PaletteCall;

// Builds the value in the order of device_palette and the driver log: red in bits 0-7, green in
// 8-15, blue in 16-23 and a zero top byte. rgb(170, 85, 0), for example, is 0x0055AA.
uint32_t rgb(int red, int green, int blue) {
    return static_cast<uint32_t>(red | green << 8 | blue << 16);
}

class PaletteTest : public ::testing::Test {
protected:
    void TearDown() override { vqtest::close_screen(); }
    // The last colour that the driver received for `index`.
    static uint32_t sent(int index) {
        // The log is searched from its newest call, so an index sent more than once yields its
        // latest colour.
        for (auto it = driver_log.palette.rbegin(); it != driver_log.palette.rend(); ++it)
            if (it->index == index) return rgb(it->red, it->green, it->blue);
        ADD_FAILURE() << "index " << index << " never sent";
        // No rgb result has a non-zero top byte, so this failure value never matches an expected
        // colour.
        return 0xFFFFFFFF;
    }
};

TEST_F(PaletteTest, ResetSendsEveryShownEntryInOrder) {
    struct Case {
        int mode, want_entries;
    } cases[] = {{13, 256}, {18, 256}, {12, 16}, {9, 16}, {7, 16}, {1, 4}, {2, 2}, {11, 2}};
    for (const Case& c : cases) {
        ScreenContext* s = vqtest::open_counting_screen(c.mode);
        ASSERT_NE(s, nullptr) << c.mode;
        ASSERT_EQ(static_cast<int>(driver_log.palette.size()), c.want_entries) << c.mode;
        for (int i = 0; i < c.want_entries; ++i) {
            EXPECT_EQ(driver_log.palette[i].index, i) << c.mode;
            const PaletteCall& p = driver_log.palette[i];
            EXPECT_EQ(s->device_palette[i], rgb(p.red, p.green, p.blue)) << c.mode << ":" << i;
        }
        EXPECT_EQ(driver_log.locks, 1) << c.mode;
        EXPECT_EQ(driver_log.unlocks, 1) << c.mode;
    }
}

// A negative index resets the attribute map. In mode 1, -1 to -4 pick four maps and INT_MIN picks
// the same map as -4. Each entry sent is the built-in colour the map selects.
TEST_F(PaletteTest, AttributeMapsAfterReset) {
    struct Case {
        int mode, reset_index;
        int size;
        uint8_t map[16];
    } cases[] = {
        {9, -1, 16, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
        {7, -1, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {8, -1, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {2, -1, 2, {0, 15}},
        {1, -1, 4, {0, 11, 13, 15}},
        {1, -2, 4, {0, 10, 12, 14}},
        {1, -3, 4, {0, 3, 5, 7}},
        {1, -4, 4, {0, 2, 4, 6}},
        {1, -2147483647 - 1, 4, {0, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.reset_index);
        ScreenContext* s = vqtest::open_counting_screen(c.mode);
        ASSERT_NE(s, nullptr);
        driver_log = {};
        set_palette_entry(c.reset_index, 0, 0, 0);
        EXPECT_EQ(std::memcmp(s->attribute_map, c.map, c.size), 0);
        ASSERT_EQ(static_cast<int>(driver_log.palette.size()), c.size);
        for (int i = 0; i < c.size; ++i) EXPECT_EQ(sent(i), s->mode_colors[c.map[i]]) << i;
    }
}

// A 6-bit component c widens to c * 255 / 63, except that 21, 42 and 63 come out one less. c = 63
// gives 254, c = 21 gives 84 rather than 85, and c = 32 gives 8160 / 63 = 129.
TEST_F(PaletteTest, SixBitWidening) {
    ScreenContext* s = vqtest::open_counting_screen(13);
    ASSERT_NE(s, nullptr);
    for (int c = 0; c < 64; ++c) {
        // Packed value: the same 6-bit component in red, green and blue.
        set_palette_entry(7, c | c << 8 | c << 16, -1, -1);
        const int want = (c == 21 || c == 42 || c == 63) ? c * 255 / 63 - 1 : c * 255 / 63;
        EXPECT_EQ(sent(7), rgb(want, want, want)) << c;
        EXPECT_EQ(s->device_palette[7], rgb(want, want, want)) << c;
    }
    EXPECT_EQ(sent(7), rgb(254, 254, 254));
}

// With green and blue both non-negative, the three are 8-bit components cut to 6 bits: 255 becomes
// 63 and then 254, and 128 becomes 32 and then 129. Otherwise color is a packed 0x00BBGGRR with
// 6-bit fields. 0x40FFC0, for example, has red 0xC0 & 0x3F = 0, green 63 and blue 0x40 & 0x3F = 0.
TEST_F(PaletteTest, PackingOfComponents) {
    struct Case {
        int color, green, blue;
        uint32_t want;
    } cases[] = {
        {255, 0, 0, rgb(254, 0, 0)},        // 63: one less than 255
        {128, 0, 0, rgb(129, 0, 0)},        // 32
        {0, 255, 128, rgb(0, 254, 129)},
        {0x3F, -1, -1, rgb(254, 0, 0)},     // used as the packed value
        {0x3F, 5, -1, rgb(254, 0, 0)},      // both must be given to pack
        {0x3F003F, -1, -1, rgb(254, 0, 254)},
        {0x40FFC0, -1, -1, rgb(0, 254, 0)}, // bits above each 6-bit field ignored
        {-1, -1, -1, rgb(254, 254, 254)},
        {-4, 0, 0, rgb(254, 254, 254)},     // a negative red fills every field
        {2147483647, 2147483647, 2147483647, rgb(254, 254, 254)},
    };
    ScreenContext* s = vqtest::open_counting_screen(13);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        set_palette_entry(1, c.color, c.green, c.blue);
        EXPECT_EQ(sent(1), c.want) << c.color << " " << c.green << " " << c.blue;
    }
}

TEST_F(PaletteTest, SmallPalettesSelectBuiltInEntries) {
    // In mode 9 the value picks one of the built-in entries, so 70 stores 70 & 63 = 6 in the map
    // and sends built-in colour 6.
    ScreenContext* s = vqtest::open_counting_screen(9);
    ASSERT_NE(s, nullptr);
    set_palette_entry(1, 70, -1, -1);
    EXPECT_EQ(s->attribute_map[1], 70 & 63);
    EXPECT_EQ(sent(1), s->mode_colors[6]);
    // Packing applies here too: (255, 255, 255) packs 0x3F3F3F, entry 63.
    set_palette_entry(15, 255, 255, 255);
    EXPECT_EQ(s->attribute_map[15], 63);

    s = vqtest::open_counting_screen(2);
    // In mode 2 the packed value 0x13 selects built-in entry 3.
    set_palette_entry(1, 0x13, -1, -1);
    EXPECT_EQ(s->attribute_map[1], 3);
}

TEST_F(PaletteTest, ChangesMarkEveryLineDirtyUnderTheLock) {
    ScreenContext* s = vqtest::open_counting_screen(13, 0, 2);
    ASSERT_NE(s, nullptr);
    // Every line is marked dirty even though the work page is hidden, because the palette changes
    // what the visible page shows.
    set_pages(1, 0);  // drawing on a hidden page: a palette change still shows
    std::memset(s->dirty, 0, s->height);
    driver_log = {};
    set_palette_entry(3, 1, 2, 3);
    EXPECT_EQ(dirty_lines(s), 200);
    EXPECT_EQ(driver_log.locks, 1);
    EXPECT_EQ(driver_log.unlocks, 1);
}

TEST_F(PaletteTest, OutOfRangeIndexAndDeepScreensChangeNothing) {
    struct Case {
        int mode, depth, index;
    } cases[] = {
        {13, 0, 256}, {13, 0, 2147483647}, {9, 0, 16}, {1, 0, 16}, {7, 0, 300},
        {18, 16, 1}, {18, 32, 1}, {18, 32, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth << " index "
                                        << c.index);
        ScreenContext* s = vqtest::open_counting_screen(c.mode, c.depth);
        ASSERT_NE(s, nullptr);
        uint32_t before[256];
        uint8_t map_before[16];
        std::memcpy(before, s->device_palette, sizeof before);
        std::memcpy(map_before, s->attribute_map, sizeof map_before);
        std::memset(s->dirty, 0, s->height);
        driver_log = {};
        set_palette_entry(c.index, 1, 2, 3);
        EXPECT_TRUE(driver_log.palette.empty());
        EXPECT_EQ(driver_log.locks, 0);
        EXPECT_EQ(dirty_lines(s), 0);
        EXPECT_EQ(std::memcmp(before, s->device_palette, sizeof before), 0);
        EXPECT_EQ(std::memcmp(map_before, s->attribute_map, sizeof map_before), 0);
    }
    // Mode 12 is a 16-colour screen with the 256-colour palette: index 200 is
    // within the device palette.
    ScreenContext* s = vqtest::open_counting_screen(12);
    set_palette_entry(200, 63, -1, -1);
    EXPECT_EQ(s->device_palette[200], rgb(254, 0, 0));
}

// The values of the built-in palettes.
TEST_F(PaletteTest, Mode13Defaults) {
    ASSERT_NE(vqtest::open_counting_screen(13), nullptr);
    struct Case {
        int index;
        uint32_t want;
    } cases[] = {
        {0, rgb(0, 0, 0)},        {6, rgb(170, 85, 0)},    {15, rgb(255, 255, 255)},
        {18, rgb(32, 32, 32)},    {20, rgb(56, 56, 56)},   {31, rgb(255, 255, 255)},
        {32, rgb(0, 0, 255)},     {33, rgb(64, 0, 255)},   {56, rgb(125, 125, 255)},
        {104, rgb(0, 0, 113)},    {224, rgb(44, 44, 64)},  {255, rgb(0, 0, 0)},
    };
    // Sampled entries from the greys, the hues and the last entry of the mode 13 default palette.
    for (const Case& c : cases) EXPECT_EQ(sent(c.index), c.want) << c.index;
}

TEST_F(PaletteTest, Mode9And1Defaults) {
    ASSERT_NE(vqtest::open_counting_screen(9), nullptr);
    EXPECT_EQ(sent(6), rgb(170, 85, 0));
    EXPECT_EQ(sent(8), rgb(85, 85, 85));
    EXPECT_EQ(sent(15), rgb(255, 255, 255));
    set_palette_entry(1, 70, -1, -1);
    EXPECT_EQ(sent(1), rgb(170, 170, 0));  // built-in entry 6 (entry 20 is the brown)

    // Mode 1 sends four colours: black, then the map's built-in entries 11, 13 and 15.
    ASSERT_NE(vqtest::open_counting_screen(1), nullptr);
    EXPECT_EQ(sent(0), rgb(0, 0, 0));
    EXPECT_EQ(sent(1), rgb(85, 255, 255));
    EXPECT_EQ(sent(2), rgb(255, 85, 255));
    EXPECT_EQ(sent(3), rgb(255, 255, 255));
}

}  // namespace
