// The named values and thin conveniences of the public headers, checked
// against the classic calls they stand for: colours, the short put_image, the
// owning image handle, print and read_key on a graphics screen and on the
// console, and the key names against what the key translation produces.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include "support/counting_driver.h"
#include "support/memory_console.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace vq;

TEST(Colours, ComponentsLandInTheirBytesAndRgbIsOpaque) {
    static_assert(rgb(0x12, 0x34, 0x56) == 0xFF123456u);
    static_assert(rgba(0x12, 0x34, 0x56, 0x78) == 0x78123456u);
    static_assert(rgba(0, 0, 0, 0) == 0u);
    // Out-of-range components are clamped, not wrapped into a neighbour.
    EXPECT_EQ(rgb(256, -1, 300), 0xFFFF00FFu);
    EXPECT_EQ(rgba(1, 2, 3, 1000), 0xFF010203u);
    EXPECT_EQ(rgba(1, 2, 3, -5), 0x00010203u);
    // select_colors must see a non-negative value.
    EXPECT_EQ(without_alpha(rgb(255, 255, 255)), 0x00FFFFFF);
    EXPECT_EQ(without_alpha(rgb(255, 0, 255)), static_cast<int>(kTransparent32));
}

class GraphicsApi : public ::testing::Test {
protected:
    void TearDown() override {
        vqtest::close_screen();
        while (pop_key() != 0) {
        }
    }
    static uint32_t pixel32(const ScreenContext* s, int x, int y) {
        return vqtest::page_pixel(s, s->work_page, x, y);
    }
};

TEST_F(GraphicsApi, SelectColorsTakesRgbThroughWithoutAlpha) {
    ScreenContext* s = vqtest::open_counting_screen(kMode640x480, 32);
    ASSERT_NE(s, nullptr);
    select_colors(without_alpha(rgb(10, 20, 30)), kKeepColor);
    EXPECT_EQ(s->fg_color, 0x000A141Eu);
    // Straight through, bit 31 reads as "keep".
    select_colors(static_cast<int>(rgb(200, 0, 0)), kKeepColor);
    EXPECT_EQ(s->fg_color, 0x000A141Eu);
}

// Each short call draws what the classic twelve-argument call draws.
TEST_F(GraphicsApi, ShortPutImageIsTheWholeImageAtAnAbsolutePoint) {
    ScreenContext* s = vqtest::open_counting_screen(kMode640x480, 32, 2);
    ASSERT_NE(s, nullptr);
    Image sprite(3, 2, rgba(200, 100, 50, 128));
    ASSERT_TRUE(sprite);
    uint32_t* px = reinterpret_cast<uint32_t*>(sprite.pixels());
    px[1] = kTransparent32;  // transparent in kPutTransparent, not in kPutCopy

    struct Case {
        const char* name;
        int mode, alpha;
    };
    const Case cases[] = {
        {"transparent", kPutTransparent, 0},   {"copy", kPutCopy, 0},
        {"xor", kPutXor, 0},                   {"alpha per pixel", kPutAlpha, kAlphaPerPixel},
        {"constant alpha", kPutAlpha, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int page = 0; page < 2; ++page) {
            set_pages(page, 0);
            select_colors(without_alpha(rgb(9, 9, 9)), without_alpha(rgb(1, 2, 3)));
            clear_display(0);
            // The last point starts elsewhere: an absolute short form ignores it.
            plot_point(nullptr, 100, 100, kDefaultColor, kAbsolute, 0);
        }
        set_pages(0, 0);
        EXPECT_EQ(put_image(nullptr, 10, 20, sprite.get(), c.mode, c.alpha), 0);
        set_pages(1, 0);
        EXPECT_EQ(put_image(nullptr, 10, 20, sprite.get(), kOmitted, 0, 0, 0, kAbsolute, c.mode, c.alpha,
                            nullptr),
                  0);
        for (int y = 19; y <= 22; ++y)
            for (int x = 9; x <= 13; ++x) {
                set_pages(0, 0);
                const uint32_t short_form = pixel32(s, x, y);
                set_pages(1, 0);
                EXPECT_EQ(short_form, pixel32(s, x, y)) << "at " << x << "," << y;
            }
        EXPECT_EQ(s->last_x, 10.0f);
        EXPECT_EQ(s->last_y, 20.0f);
    }
    // The defaults: a plain copy, top byte and magenta included.
    set_pages(0, 0);
    put_image(nullptr, 0, 0, sprite.get());
    EXPECT_EQ(pixel32(s, 0, 0), rgba(200, 100, 50, 128));
    EXPECT_EQ(pixel32(s, 1, 0), kTransparent32);
}

uint32_t keep_destination(uint32_t, uint32_t destination) { return destination ^ 0x00FFFFFFu; }

TEST_F(GraphicsApi, ShortPutImagePassesTheBlender) {
    ScreenContext* s = vqtest::open_counting_screen(kMode640x480, 32);
    ASSERT_NE(s, nullptr);
    Image one(1, 1, rgb(1, 1, 1));
    put_image(nullptr, 5, 5, one.get(), kPutCustom, 0, keep_destination);
    EXPECT_EQ(pixel32(s, 5, 5), 0x00FFFFFFu);
}

TEST_F(GraphicsApi, ShortPutImageReportsAWrongPixelSize) {
    ASSERT_NE(vqtest::open_counting_screen(kMode320x200x256), nullptr);
    Image bytes(2, 2, 3);
    ASSERT_TRUE(bytes);
    vqtest::close_screen();
    ASSERT_NE(vqtest::open_counting_screen(kMode640x480, 32), nullptr);
    set_error_code(0);
    EXPECT_EQ(put_image(nullptr, 0, 0, bytes.get()), 1);
    EXPECT_EQ(error_code(), kErrIllegalCall);
}

TEST_F(GraphicsApi, ImageHandleOwnsOneBlock) {
    ASSERT_FALSE(Image(5, 5));  // no screen: empty, and nothing to free
    ScreenContext* s = vqtest::open_counting_screen(kMode320x200x256);
    ASSERT_NE(s, nullptr);

    Image a(4, 3);  // default fill: the transparent colour
    ASSERT_TRUE(a);
    EXPECT_EQ(a.width(), 4);
    EXPECT_EQ(a.height(), 3);
    EXPECT_EQ(image_bpp(a.get()), 1);
    EXPECT_EQ(a.pixels()[11], 0);
    EXPECT_FALSE(Image(0, 3));
    EXPECT_FALSE(Image(8192, 1));

    // Moves hand the block over; the source is left empty.
    ImageHeader* block = a.get();
    Image b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.width(), 0);
    EXPECT_EQ(a.pixels(), nullptr);
    EXPECT_EQ(b.get(), block);
    Image c(1, 1, 7);
    c = std::move(b);  // frees c's own block (ASan sees a leak otherwise)
    EXPECT_EQ(c.get(), block);
    Image& same = c;
    c = std::move(same);  // moving onto itself keeps the block
    EXPECT_EQ(c.get(), block);

    // release and adopt pass ownership out and back in.
    ImageHeader* raw = c.release();
    EXPECT_FALSE(c);
    EXPECT_EQ(raw, block);
    Image d = Image::adopt(raw);
    EXPECT_EQ(d.get(), block);
    EXPECT_EQ(d.pixels(), image_pixels(block));
}

// Every key form: a character, an extended key, the close key, and codes
// from 256 up, which the queue turns into the extended form.
TEST_F(GraphicsApi, ReadKeyGivesKeyCodesAndReleasesTheStrings) {
    ASSERT_NE(vqtest::open_counting_screen(kMode320x200x256), nullptr);
    const int in_use = temp_strings_in_use();
    const std::pair<int, int> cases[] = {
        {'a', 'a'},        {0xE9, 0xE9},      {kKeyEnter, 13},   {kKeyUp, 0x48FF},
        {kKeyF12, 0x86FF}, {kKeyClose, 0x6BFF}, {257, kKeyUp}, {256, kKeyClose},
        {0xFF, 0xFF},
    };
    for (auto [posted, expected] : cases) {
        post_key(posted);
        EXPECT_EQ(read_key(), expected) << "posted " << posted;
    }
    EXPECT_EQ(read_key(), kKeyNone);
    EXPECT_EQ(temp_strings_in_use(), in_use);
}

TEST_F(GraphicsApi, PrintTakesExactlyTheViewsBytes) {
    ScreenContext* s = vqtest::open_counting_screen(kMode320x200x256);
    ASSERT_NE(s, nullptr);
    const std::string text = "HELLO, WORLD";
    print(std::string_view(text).substr(7, 3));  // not NUL-terminated there
    print("");
    EXPECT_EQ(s->text_pages[0][0].ch, 'W');
    EXPECT_EQ(s->text_pages[0][2].ch, 'R');
    EXPECT_EQ(s->text_pages[0][3].ch, ' ');
    EXPECT_EQ(cursor_column(), 4);
}

TEST(KeyNames, AreWhatTheKeyTranslationProduces) {
    const struct {
        const char* name;
        int code;
        int scan, virtual_key;
    } cases[] = {
        {"up", kKeyUp, 0x48, 0x26},         {"down", kKeyDown, 0x50, 0x28},
        {"left", kKeyLeft, 0x4B, 0x25},     {"right", kKeyRight, 0x4D, 0x27},
        {"home", kKeyHome, 0x47, 0x24},     {"end", kKeyEnd, 0x4F, 0x23},
        {"page up", kKeyPageUp, 0x49, 0x21}, {"page down", kKeyPageDown, 0x51, 0x22},
        {"insert", kKeyInsert, 0x52, 0x2D}, {"delete", kKeyDelete, 0x53, 0x2E},
        {"F1", kKeyF1, 0x3B, 0x70},         {"F5", kKeyF5, 0x3F, 0x74},
        {"F10", kKeyF10, 0x44, 0x79},       {"F11", kKeyF11, 0x57, 0x7A},
        {"F12", kKeyF12, 0x58, 0x7B},       {"escape", kKeyEscape, 0x01, 0x1B},
        {"enter", kKeyEnter, 0x1C, 0x0D},   {"backspace", kKeyBackspace, 0x0E, 0x08},
        {"tab", kKeyTab, 0x0F, 0x09},
    };
    for (const auto& c : cases) {
        const char ch = c.code < 256 ? static_cast<char>(c.code) : 0;
        EXPECT_EQ(translate_key_event(ch, c.scan, c.virtual_key, 0), c.code) << c.name;
    }
    EXPECT_EQ(kKeyF1 + 4 * 256, kKeyF5);
    EXPECT_EQ(key_scan_code(kKeyUp), kScanUp);
    EXPECT_EQ(key_scan_code('a'), 0);
    EXPECT_FALSE(is_extended_key(0xFF));
    EXPECT_TRUE(is_extended_key(kKeyClose));
}

TEST(ConsoleApi, ReadKeyAndPrintWorkOnTheConsoleToo) {
    vqtest::MemoryConsoleScope scope;
    vqtest::MemoryConsole& con = scope.console();
    con.type("q");
    con.press_extended(vqtest::kVkUp, 0x48);
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(read_key(), kKeyUp);
    EXPECT_EQ(read_key(), kKeyNone);

    print(std::string_view("abc\ndef").substr(1, 5));
    EXPECT_EQ(con.line(0), "bc");
    EXPECT_EQ(con.line(1), "de");
}

}  // namespace
