// Every caller-facing operation with hostile arguments: extreme integers and
// floats, odd image headers, clip rectangles, text grids and descriptors, on
// every depth class. A write outside a block shows in the guard bytes around
// the images and buffers the tests build, and in the sanitizer build as a
// report; the tests also check what each operation must leave alone.
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "graphics/key_queue.h"
#include "graphics/target.h"
#include "support/counting_driver.h"
#include "support/hostile.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using vqtest::GuardedBlock;
using vqtest::GuardedImage;
using vqtest::hostile_colors;
using vqtest::hostile_floats;
using vqtest::hostile_ints;

// Installed by the fixtures and tests that wait on keys, and removed at their end; it ignores the
// duration and returns at once.
void no_sleep(int) {}

// Blend callback for put_image. Shifts and xors on unsigned values are defined for every input:
// source 0 and destination 2 give 0 ^ 1 ^ 0x5A5A5A5A = 0x5A5A5A5B.
uint32_t scramble(uint32_t source, uint32_t destination) { return source ^ (destination >> 1) ^ 0x5A5A5A5Au; }

// Coordinate flags: absolute, relative, and those that need a second point.
constexpr int kFlags[] = {0, 1, 2, 3, 4, 5, 6, -1, INT_MIN, INT_MAX};
// Coordinate flags that leave a single point where it is.
bool absolute_flags(int flags) { return flags != 2 && flags != 5; }

// name becomes the test-name suffix through name_of.
struct ScreenKind {
    const char* name;
    int mode, depth;
};
// One of each depth class, and the modes with their own colour rules: the
// doubled scanlines of mode 2, the four attribute maps of mode 1 and the
// 64-colour map and 14-pixel font of mode 9.
const ScreenKind kScreens[] = {
    {"Mode13_8Bit", 13, 0},  {"Mode18_16Bit", 18, 16}, {"Mode18_32Bit", 18, 32},
    {"Mode2_1Bit", 2, 0},    {"Mode1_2Bit", 1, 0},     {"Mode9_4Bit", 9, 0},
};

// Each test gets a freshly opened three-page null screen, key waits that return at once and an
// empty key queue. TearDown drains the keys, closes the screen and removes the sleep function.
// console_ is a member, so it exists before SetUp and is destroyed only after TearDown.
class HostileScreen : public ::testing::TestWithParam<ScreenKind> {
protected:
    void SetUp() override {
        set_key_sleep_function(no_sleep);
        s = vqtest::open_null_screen(GetParam().mode, GetParam().depth, 3);
        ASSERT_NE(s, nullptr);
        // The screen's pixel size, used to build images that match it and images that do not.
        bpp = s->bytes_per_pixel;
        drain_keys();
    }
    void TearDown() override {
        drain_keys();
        vqtest::close_screen();
        set_key_sleep_function(nullptr);
    }
    // Pops every queued key, then calls take_key_posted.
    static void drain_keys() {
        while (key_waiting()) pop_key();
        take_key_posted();
    }
    // The two pixel sizes that are not the screen's.
    std::vector<int> other_sizes() const {
        // For a 2-byte screen this gives {1, 4}.
        std::vector<int> v;
        for (int b : {1, 2, 4})
            if (b != bpp) v.push_back(b);
        return v;
    }
    // What every operation keeps, whatever its arguments.
    void expect_consistent() const {
        // No operation may close or replace the screen.
        ASSERT_EQ(current_screen(), s);
        // The work page stays an index in [0, page_count).
        ASSERT_GE(s->work_page, 0);
        ASSERT_LT(s->work_page, s->page_count);
        bool shown = false;
        // The shown pixels must start one of the pages.
        for (int i = 0; i < s->page_count; ++i) shown |= s->pages[i] == s->visible_pixels;
        ASSERT_TRUE(shown);
        // Foreground and background keep no bits outside color_mask.
        ASSERT_EQ(s->fg_color & ~s->color_mask, 0u);
        ASSERT_EQ(s->bg_color & ~s->color_mask, 0u);
        // With the screen as target, the first line points at the work page and the clip rectangle
        // lies on the screen. The sums go through int64_t because clip_x INT_MAX plus clip_w 1
        // would overflow int.
        if (!s->target) {
            ASSERT_EQ(s->lines[0], s->pages[s->work_page]);
            ASSERT_LE(0, s->clip_x);
            ASSERT_LE(0, s->clip_y);
            ASSERT_LE(int64_t{s->clip_x} + s->clip_w, s->width);
            ASSERT_LE(int64_t{s->clip_y} + s->clip_h, s->height);
        }
        // For palettes of fewer than 256 entries, each of the 16 attribute entries indexes an
        // existing entry.
        if (s->depth <= 8 && s->palette_record->count < 256) {
            for (int i = 0; i < 16; ++i) ASSERT_LT(s->attribute_map[i], s->palette_record->count) << i;
        }
        // The top byte of all 256 device palette entries stays zero.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(s->device_palette[i] >> 24, 0u) << i;
    }
    void print(const char* text) {
        // The length comes from strlen and the mode is 0.
        print_bytes(reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)), 0);
    }
    void post_keys(std::initializer_list<int> codes) {
        for (int c : codes) post_key(c);
    }

    // Set by SetUp for each test.
    ScreenContext* s = nullptr;
    int bpp = 1;

private:
    vqtest::MemoryConsoleScope console_;
};

std::string name_of(const ::testing::TestParamInfo<ScreenKind>& info) { return info.param.name; }

// ------------------------------------------------------------ colours, pages

TEST_P(HostileScreen, ColoursStayInsideTheMask) {
    // Every pair of hostile foreground and background values.
    for (int f : hostile_ints())
        for (int b : hostile_ints()) {
            select_colors(f, b);
            ASSERT_NO_FATAL_FAILURE(expect_consistent()) << f << " " << b;
        }
}

TEST_P(HostileScreen, PagesStayInRange) {
    for (int work : hostile_ints())
        for (int visible : hostile_ints()) {
            set_pages(work, visible);
            ASSERT_NO_FATAL_FAILURE(expect_consistent()) << work << " " << visible;
            // A plot after every page change writes through whatever work page set_pages left.
            plot_point(nullptr, 1.0f, 1.0f, 1, 0, 0);
        }
}

TEST_P(HostileScreen, PaletteEntriesStayInTheirTables) {
    const int components[] = {INT_MIN, -1, 0, 63, 255, 256, INT_MAX};
    int k = 0;
    for (int index : hostile_ints())
        for (int color : hostile_ints())
            for (int green : components) {
                set_palette_entry(index, color, green, components[k++ % 7]);
                ASSERT_NO_FATAL_FAILURE(expect_consistent()) << index << " " << color << " " << green;
            }
}

// ------------------------------------------------------------------ images

TEST_P(HostileScreen, CreateImageAcceptsExactlyTheHeaderRange) {
    int k = 0;
    for (int w : hostile_ints())
        for (int h : hostile_ints()) {
            // Width 1 to 8191 and height 1 to 65535 are the sizes create_image must accept, and it
            // must refuse all others.
            const bool valid = w >= 1 && w <= 8191 && h >= 1 && h <= 65535;
            // Valid but large sizes are left out: they cost memory, not insight.
            if (valid && int64_t{w} * h > 600000) continue;
            // Fill colours cycle through hostile_colors.
            const uint32_t color = hostile_colors()[k++ % hostile_colors().size()];
            ImageHeader* image = create_image(w, h, color);
            // Null exactly for invalid sizes: 0x5 must fail, 8191x1 must succeed.
            ASSERT_EQ(image != nullptr, valid) << w << "x" << h;
            if (!image) continue;
            EXPECT_EQ(image_width(image), w);
            EXPECT_EQ(image_height(image), h);
            // A new image takes the screen's pixel size.
            EXPECT_EQ(image_bpp(image), bpp);
            std::free(image);
        }
}

// ---------------------------------------------------------------- plotting

TEST_P(HostileScreen, PlotPointWritesOnlyTheRoundedPixel) {
    // A 5x3 image with the screen's pixel size, which the guards surround.
    GuardedImage image(5, 3, bpp, bpp);
    int k = 0;
    for (float x : hostile_floats())
        for (float y : hostile_floats()) {
            // Flags and colour cycle together with k.
            const int flags = kFlags[k % std::size(kFlags)];
            const uint32_t color = hostile_colors()[k % hostile_colors().size()];
            ++k;
            // keep runs before each call, so untouched and untouched_but compare with the image as
            // this call found it.
            image.keep();
            plot_point(image.get(), x, y, color, flags, k & 1);
            ASSERT_TRUE(image.intact()) << x << "," << y;
            // Flags 2 and 5 leave no single known pixel, so for them only the guards are checked.
            if (!absolute_flags(flags)) continue;
            double px = 0, py = 0;
            // round_coordinate fails on non-finite input such as NaN or an infinity.
            const bool finite = vqtest::round_coordinate(x, &px) && vqtest::round_coordinate(y, &py);
            // Inside the 5x3 image only the bpp bytes of the rounded pixel may change; outside it,
            // or for a non-finite coordinate, no byte may change.
            if (finite && px >= 0 && px < 5 && py >= 0 && py < 3)
                ASSERT_TRUE(image.untouched_but(static_cast<int>(px), static_cast<int>(py), bpp)) << x << "," << y;
            else
                ASSERT_TRUE(image.untouched()) << x << "," << y;
        }
}

TEST_P(HostileScreen, PlotPointOnTheScreenAndOddImages) {
    // Images that must never be written: no pixels, or a pixel size that is
    // not the screen's.
    std::deque<GuardedImage> refused;
    // refused holds 8 images: zero width, zero height, header fields 0, 3, 5 and 7, and the two
    // other pixel sizes.
    refused.emplace_back(0, 3, bpp, bpp);
    refused.emplace_back(4, 0, bpp, bpp);
    for (int field : {0, 3, 5, 7}) refused.emplace_back(4, 3, field, 4);
    for (int field : other_sizes()) refused.emplace_back(4, 3, field, 4);
    int k = 0;
    for (float x : hostile_floats())
        for (float y : hostile_floats()) {
            const int flags = kFlags[k % std::size(kFlags)];
            const uint32_t color = hostile_colors()[k % hostile_colors().size()];
            ++k;
            plot_point(nullptr, x, y, color, flags, k & 2);
            // The refused image cycles with k, so each one gets a share of the hostile
            // coordinates.
            plot_point(refused[k % refused.size()].get(), x, y, color, flags, 0);
        }
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
    // After every call, none of the refused images may differ.
    for (const GuardedImage& image : refused) EXPECT_TRUE(image.untouched());
}

// --------------------------------------------------------------- clearing

TEST_P(HostileScreen, ClearingStaysOnThePageWhateverTheClipRectangle) {
    // The clip rectangles are written straight into the screen's fields and include ones off the
    // page, empty ones, negative sizes and int extremes.
    const int w = s->width, h = s->height;
    struct Clip {
        int x, y, w, h;
    };
    const Clip clips[] = {
        {0, 0, w, h},         {-5, -7, 10, 10},          {w - 3, h - 2, 100, 100},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},            {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {0, 0, -1, -1},       {10, 10, 0, 0},            {-100, 5, 50, INT_MAX},
        {INT_MIN, 0, -1, h},  {0, INT_MIN, w, INT_MAX},  {w, h, 1, 1},
        {-1, -1, 1, 1},
    };
    const int modes[] = {kOmitted, 0, 1, 2, 3, -1, INT_MIN, INT_MAX};
    for (const Clip& c : clips)
        for (int mode : modes)
            for (bool view : {false, true}) {
                // The screen becomes the target before its clip fields are overwritten.
                select_target(nullptr);
                s->clip_x = c.x;
                s->clip_y = c.y;
                s->clip_w = c.w;
                s->clip_h = c.h;
                // Each clip and mode runs once with the view flag set and once with it cleared.
                if (view)
                    s->flags |= kFlagView;
                else
                    s->flags &= ~kFlagView;
                clear_display(mode);
            }
    // The full-screen clip and a cleared view flag are restored, since expect_consistent requires
    // a clip that lies on the screen.
    s->clip_x = s->clip_y = 0;
    s->clip_w = w;
    s->clip_h = h;
    s->flags &= ~kFlagView;
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostileScreen, ClearingAfterAnyTextSizeAndViewRange) {
    int columns = 0, rows = 0;
    // The starting grid is saved here and restored at the end.
    text_size(&columns, &rows);
    for (int c : hostile_ints())
        for (int r : hostile_ints()) {
            // Each hostile grid size set through the hook is followed by two clears and a printed
            // line.
            runtime_hooks.set_text_size(c, r);
            clear_display(kOmitted);
            clear_display(2);
            print("x\n");
        }
    for (int first : hostile_ints())
        for (int last : hostile_ints()) {
            // The low bit of first picks the third argument.
            set_view_print(first, last, first & 1);
            clear_display(kOmitted);
            clear_display(2);
            print("\t\ty\r\n");
        }
    // A range set for a taller grid, then a smaller font's grid.
    runtime_hooks.set_text_size(80, 60);
    // The range 10 to 0 stays set while the grid shrinks back.
    set_view_print(10, 0, 1);
    runtime_hooks.set_text_size(columns, rows);
    clear_display(2);
    print("z");
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

// ------------------------------------------------------------ block transfer

class HostilePutImage : public HostileScreen {};

TEST_P(HostilePutImage, PositionsAtTheExtremes) {
    // Targets at the header's limits: the widest image and the tallest.
    std::deque<GuardedImage> targets;
    // All three targets share the screen's pixel size.
    targets.emplace_back(4, 3, bpp, bpp);
    targets.emplace_back(8191, 2, bpp, bpp);
    targets.emplace_back(1, 65535, bpp, bpp);
    GuardedImage source(3, 2, bpp, bpp);
    // Header field 0: ModesAlphasHeadersAndTargets expects put_image to take such an image as a
    // source.
    GuardedImage headerless(17, 5, 0, bpp);
    int k = 0;
    for (GuardedImage& target : targets)
        for (float x : hostile_floats())
            for (float y : hostile_floats()) {
                // Sources alternate with k: odd k gives the 3x2 image, even k the 17x5 one without
                // a pixel size.
                GuardedImage& src = ++k & 1 ? source : headerless;
                target.keep();
                // Mode 1, alpha 0, no callback: every position must return 0.
                ASSERT_EQ(put_image(target.get(), x, y, src.get(), kOmitted, 0, 0, 0, 0, 1, 0, nullptr), 0);
                ASSERT_TRUE(target.intact()) << x << "," << y;
                // A block that lands wholly outside the target writes nothing.
                double px = 0, py = 0;
                const bool finite = vqtest::round_coordinate(x, &px) && vqtest::round_coordinate(y, &py);
                // For example, target width 4 and source width 3: px -3 gives -3 + 3 = 0 and lies
                // wholly to the left; px 4 lies wholly to the right.
                if (!finite || px + src.width() <= 0 || px >= target.width() || py + src.height() <= 0 ||
                    py >= target.height()) {
                    ASSERT_TRUE(target.untouched()) << x << "," << y;
                }
                // The same source on the screen, with kFlags[k % 10] cycling through all ten
                // flags.
                ASSERT_EQ(put_image(nullptr, x, y, src.get(), kOmitted, 0, 0, 0, kFlags[k % 10], 1, 0, nullptr), 0);
            }
    // Sources are only read from.
    EXPECT_TRUE(source.untouched());
    EXPECT_TRUE(headerless.untouched());
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostilePutImage, RegionsAtTheIntExtremes) {
    // Corners: int extremes, kOmitted, the edges of the 17-wide source (16, 17), the header limits
    // and a large positive value.
    const int corners[] = {INT_MIN, kOmitted, -1, 0, 1, 2, 16, 17, 5000, 65535, 0x7FFF0000, INT_MAX};
    std::deque<GuardedImage> sources;
    sources.emplace_back(17, 5, bpp, bpp);
    sources.emplace_back(1, 65535, 0, bpp);
    sources.emplace_back(8191, 2, bpp, bpp);
    GuardedImage target(4, 3, bpp, bpp);
    // 12^4 = 20736 regions per source.
    int k = 0;
    for (GuardedImage& source : sources)
        for (int x1 : corners)
            for (int y1 : corners)
                for (int x2 : corners)
                    for (int y2 : corners) {
                        ++k;
                        // x runs from -3 to 3, and y is its negation.
                        const float at = static_cast<float>(k % 7) - 3.0f;
                        // Odd k draws on the screen, even k on the 4x3 target.
                        ImageHeader* onto = k & 1 ? nullptr : target.get();
                        // Mode k % 8, alpha 128 and scramble; every region must return 0.
                        ASSERT_EQ(put_image(onto, at, -at, source.get(), x1, y1, x2, y2, 0, k % 8, 128, scramble), 0);
                    }
    for (GuardedImage& source : sources) EXPECT_TRUE(source.untouched());
    // The target may be written, so only its guards are checked.
    EXPECT_TRUE(target.intact());
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostilePutImage, ModesAlphasHeadersAndTargets) {
    struct Shape {
        int w, h;
    };
    // Shapes include the header limits and zero widths and heights.
    const Shape shapes[] = {{1, 1}, {3, 2}, {17, 5}, {8191, 2}, {1, 65535}, {0, 5}, {5, 0}};
    // Fields: the screen's size, 0, three values that are no size and the two other sizes.
    std::vector<int> fields = {bpp, 0, 3, 5, 7};
    for (int f : other_sizes()) fields.push_back(f);
    const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1, 8, INT_MIN, INT_MAX};
    const int alphas[] = {INT_MIN, -1, 0, 1, 128, 254, 255, 256, INT_MAX};
    // 2147483520 is the largest float below 2^31; NaN gives no position at all.
    const float positions[][2] = {{0, 0}, {-1.5f, 2}, {2147483520.0f, 0}, {NAN, 0}, {-3, -1}};
    int k = 0;
    for (const Shape& shape : shapes)
        for (int field : fields) {
            GuardedImage source(shape.w, shape.h, field, bpp);
            GuardedImage target(4, 3, bpp, bpp);
            GuardedImage refused_target(4, 3, other_sizes()[0], 4);
            // A source is accepted with field 0 or the screen's size, whatever its shape.
            const bool source_ok = field == 0 || field == bpp;
            // t 0 is the screen, 1 a matching image, 2 an image of another size, 3 the source
            // drawn onto itself.
            for (int t = 0; t < 4; ++t) {
                ImageHeader* onto = t == 0   ? nullptr
                                    : t == 1 ? target.get()
                                    : t == 2 ? refused_target.get()
                                             : source.get();
                // As a target the source needs the screen's true size: field 0 passes as a source
                // but not as a target, so t 3 with field 0 must return 1.
                const bool target_ok = t < 2 || (t == 3 && field == bpp);
                for (int mode : modes)
                    for (int alpha : alphas) {
                        const float* at = positions[k % std::size(positions)];
                        const int kind = kFlags[k % std::size(kFlags)];
                        ++k;
                        source.keep();
                        // The error code is cleared, so a 1 afterwards comes from this call.
                        set_error_code(0);
                        const int r = put_image(onto, at[0], at[1], source.get(), kOmitted, 0, 0, 0,
                                                kind, mode, alpha, k & 1 ? scramble : nullptr);
                        // Each refusal must return 1 and set error code 1.
                        if (!source_ok || !target_ok) {
                            ASSERT_EQ(r, 1) << shape.w << "x" << shape.h << " field " << field << " target " << t;
                            ASSERT_EQ(error_code(), 1);
                        } else {
                            ASSERT_EQ(r, 0) << shape.w << "x" << shape.h << " field " << field << " target " << t;
                        }
                        // Only when the source is its own target may its pixels change.
                        if (t != 3) {
                            ASSERT_TRUE(source.untouched());
                        }
                        ASSERT_TRUE(source.intact());
                        ASSERT_TRUE(target.intact());
                    }
            }
            // The image of another size stays untouched through all four target kinds.
            ASSERT_TRUE(refused_target.untouched()) << shape.w << "x" << shape.h << " field " << field;
        }
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostilePutImage, ClipRectangleLargerThanTheTarget) {
    GuardedImage source(40, 30, bpp, bpp);
    const int w = s->width, h = s->height;
    // Clips that reach past the screen, start before it or cover it at int extremes.
    const int clips[][4] = {{-10, -10, w + 20, h + 20}, {w - 5, h - 5, 50, 50}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                            {0, 0, INT_MAX, INT_MAX}};
    for (const auto& c : clips)
        for (float x : {-20.0f, -1.0f, 0.0f, static_cast<float>(w - 10), static_cast<float>(w)})
            for (float y : {-20.0f, 0.0f, static_cast<float>(h - 10)}) {
                // The screen becomes the target before its clip fields are overwritten.
                select_target(nullptr);
                s->clip_x = c[0];
                s->clip_y = c[1];
                s->clip_w = c[2];
                s->clip_h = c[3];
                put_image(nullptr, x, y, source.get(), kOmitted, 0, 0, 0, 0, 1, 0, nullptr);
                plot_point(nullptr, x, y, 1, 0, 0);
            }
    // The full-screen clip is restored for expect_consistent.
    s->clip_x = s->clip_y = 0;
    s->clip_w = w;
    s->clip_h = h;
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

// -------------------------------------------------------------------- text

TEST_P(HostileScreen, PrintTakesAnyBytesLengthsAndModes) {
    std::vector<uint8_t> bytes(4096);
    // i * 7 modulo 256 reaches all 256 byte values within each 256 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint16_t> units(4096);
    const uint16_t odd_units[] = {0, 7, 8, 9, 10, 13, 255, 256, 0xD800, 0xDBFF, 0xDC00, 0xFFFF};
    // 5 and 12 share no factor, so (i * 5) % 12 reaches every odd unit.
    for (size_t i = 0; i < units.size(); ++i) units[i] = odd_units[(i * 5) % std::size(odd_units)];
    units[4095] = 0xD800;  // a leading surrogate as the last unit
    // Long runs scroll the whole page for every line: they run in one mode.
    const int lengths[] = {INT_MIN, -1, 0, 1, 2, 79, 80, 81, 256, 257, 1000, 4096};
    const int modes[] = {0, 8, 1, -1, INT_MIN, INT_MAX};
    for (int length : lengths)
        for (int mode : modes) {
            if (length > 257 && mode != 0) continue;
            print_bytes(bytes.data(), length, mode);
            // Null data with every length, negative and large.
            print_bytes(nullptr, length, mode);
            print_wide(units.data(), length, mode);
            // The start is chosen so that the last unit read is units[4095]: length 1000 starts at
            // 3096. Negative lengths start one past the end, with nothing to read.
            print_wide(units.data() + 4096 - std::min(std::max(length, 0), 4096), length, mode);
            print_wide(nullptr, length, mode);
        }
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostileScreen, CursorAnywhereThroughTheHookThenPrint) {
    const int cursors[] = {INT_MIN, -1, 0, 1, INT_MAX};
    int k = 0;
    for (int row : hostile_ints())
        for (int column : hostile_ints()) {
            // The hook gets hostile rows and columns, and the cursor flag cycles through cursors.
            runtime_hooks.locate_cursor(row, column, cursors[k++ % 5]);
            int c = 0, r = 0;
            cursor_position(&c, &r);
            runtime_hooks.cursor_row();
            // Odd k prints one letter; even k backspaces, prints and ends the line.
            print(k & 1 ? "A" : "\bB\n");
            ASSERT_NO_FATAL_FAILURE(expect_consistent()) << row << " " << column;
        }
}

TEST_P(HostileScreen, LocateViewPrintAndCellsTakeAnyNumbers) {
    const int cursors[] = {INT_MIN, -1, 0, 1, INT_MAX};
    int k = 0;
    for (int row : hostile_ints())
        for (int column : hostile_ints()) {
            int packed = 0;
            // Only 0 or 1 may come back; odd k also passes the packed out-pointer.
            const int error = locate_cursor(row, column, cursors[k % 5], k & 1 ? &packed : nullptr);
            ASSERT_TRUE(error == 0 || error == 1);
            set_view_print(row, column, k & 2);
            // Seven flags per cell.
            for (int flag : {INT_MIN, -1, 0, 1, 2, 3, INT_MAX}) {
                const int value = runtime_hooks.screen_cell(column, row, flag);
                // Cells outside the 1-based grid must read 0.
                if (column < 1 || column > s->text_columns || row < 1 || row > s->text_rows) {
                    ASSERT_EQ(value, 0);
                }
            }
            ++k;
        }
    // Every query is also called with null out-pointers.
    cursor_position(nullptr, nullptr);
    text_size(nullptr, nullptr);
    runtime_hooks.cursor_position(nullptr, nullptr);
    runtime_hooks.text_size(nullptr, nullptr);
    view_print_range(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostileScreen, RawLineInputKeepsInsideItsBuffer) {
    const int sizes[] = {INT_MIN, -1, 0, 1, 2, 3, 8};
    // Backspaces past the start, extended codes such as 0x4BFF, values above 255, negatives and
    // INT_MIN; each sequence ends with Enter (13).
    const std::initializer_list<int> sequences[] = {
        {'a', 8, 8, 8, 7, 0x4BFF, 300, 'b', 'c', 'd', 'e', 'f', 13},
        {8, 13},
        {INT_MIN, -1, 0x6BFF, 'x', 8, 'y', 13},
    };
    // The line starts at the top-left cell (backspacing runs above row 0)
    // and at the last cell (printing scrolls).
    const int starts[][2] = {{1, 1}, {s->text_rows, s->text_columns}};
    for (int size : sizes)
        for (const auto& keys : sequences)
            for (const auto& start : starts) {
                // The buffer holds max(size, 0) bytes: 8 for size 8, none for negative sizes.
                GuardedBlock buffer(static_cast<size_t>(std::max(size, 0)));
                runtime_hooks.locate_cursor(start[0], start[1], -1);
                post_keys(keys);
                uint8_t* r = runtime_hooks.read_line_raw(buffer.data(), size);
                // The buffer pointer comes back for every size.
                ASSERT_EQ(r, buffer.data());
                ASSERT_TRUE(buffer.intact()) << size;
                // Keys left after Enter are dropped before the next case.
                drain_keys();
            }
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

TEST_P(HostileScreen, LineInputIntoAnyDestination) {
    // Letters, extended codes, backspace 8, tab 9 and escape 27, ending with Enter.
    const std::initializer_list<int> keys = {'h', 'i', 0x4BFF, 0x47FF, 0x53FF, 8, 9, 27, 'q', 0x4FFF, 0x48FF, 0x50FF, 'z', 13};
    const char* prompts[] = {nullptr, "", "Name"};
    const int sizes[] = {INT_MIN, -2, 0, 1, 2, 10};
    int k = 0;
    for (const char* prompt : prompts)
        for (int size : sizes) {
            ++k;
            // A plain block of max(size, 0) bytes is passed as the destination with that size.
            GuardedBlock narrow(static_cast<size_t>(std::max(size, 0)));
            post_keys(keys);
            runtime_hooks.input_line(prompt, reinterpret_cast<StringDescriptor*>(narrow.data()), size, 0, k & 1, k & 2);
            ASSERT_TRUE(narrow.intact()) << size;
            // The wide block has twice the bytes, for 16-bit units.
            GuardedBlock wide(2 * static_cast<size_t>(std::max(size, 0)));
            post_keys(keys);
            // A lone leading surrogate before the terminating 0.
            const uint16_t wide_prompt[] = {'N', 0xD800, 0};
            runtime_hooks.input_line_wide(prompt ? wide_prompt : nullptr,
                                          reinterpret_cast<StringDescriptor*>(wide.data()), size, k & 1, k & 2);
            ASSERT_TRUE(wide.intact()) << size;
        }
    // Descriptors, and no destination at all.
    StringDescriptor line{nullptr, 0, 0};
    post_keys(keys);
    // Size -1 with a descriptor must return 0; the test frees the data it leaves with std::free.
    EXPECT_EQ(runtime_hooks.input_line("", &line, -1, 0, 0, 0), 0);
    post_keys(keys);
    EXPECT_EQ(runtime_hooks.input_line_wide(nullptr, &line, -1, 0, 0), 0);
    std::free(line.data);
    post_keys(keys);
    // No destination, with size -1 and with size 5.
    runtime_hooks.input_line(nullptr, nullptr, -1, 0, 0, 0);
    post_keys(keys);
    runtime_hooks.input_line_wide(nullptr, nullptr, 5, 0, 0);
    // No temporary string may remain in use.
    EXPECT_EQ(temp_strings_in_use(), 0);
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
}

// ---------------------------------------------------- ports, mouse and keys

TEST_P(HostileScreen, PortsAndMouseTakeAnyValues) {
    // Hostile ports plus four fixed ones.
    std::vector<int> ports(hostile_ints().begin(), hostile_ints().end());
    for (int p : {0x3C7, 0x3C8, 0x3C9, 0x3DA}) ports.push_back(p);
    for (int port : ports) {
        runtime_hooks.port_read(port);
        for (int value : hostile_ints()) {
            runtime_hooks.port_write(port, value);
            // Each write to the port is followed by a write to and a read from 0x3C9.
            runtime_hooks.port_write(0x3C9, value);
            runtime_hooks.port_read(0x3C9);
        }
        ASSERT_NO_FATAL_FAILURE(expect_consistent()) << port;
    }
    for (int mask = 0; mask < 16; ++mask) {
        // Bits 0 to 3 of mask choose which out-pointers are null, so the 16 masks cover every
        // combination.
        int x = 0, y = 0, wheel = 0, buttons = 0;
        runtime_hooks.get_mouse_state(mask & 1 ? &x : nullptr, mask & 2 ? &y : nullptr,
                                      mask & 4 ? &wheel : nullptr, mask & 8 ? &buttons : nullptr);
    }
    // -v - 1 equals ~v and never overflows: v INT_MIN gives INT_MAX, where -v alone would
    // overflow.
    for (int v : hostile_ints()) runtime_hooks.set_mouse_state(v, -v - 1, v);
}

TEST_P(HostileScreen, KeysTakeAnyCode) {
    std::vector<int> codes(hostile_ints().begin(), hostile_ints().end());
    // -300 to 597 in steps of 13: 70 codes around and beyond the byte range.
    for (int c = -300; c <= 600; c += 13) codes.push_back(c);
    for (int code : codes) {
        post_key(code);
        StringDescriptor* d = poll_key();
        // The temporary flag is masked off to read the length.
        const uint32_t length = d->length & ~kTemporaryString;
        // At most 2 bytes, with null data exactly when the string is empty.
        ASSERT_LE(length, 2u) << code;
        ASSERT_EQ(d->data == nullptr, length == 0) << code;
        // Only code 0 gives a string equal to "".
        EXPECT_EQ(string_compare(d, -1, "", 1), code == 0 ? 0 : 1) << code;
    }
    for (int scan : hostile_ints()) {
        const int state = key_down(scan);
        // Scan codes outside 0 to 127 must read as 0.
        if (scan < 0 || scan > 127) {
            ASSERT_EQ(state, 0) << scan;
        }
    }
    for (int n : hostile_ints()) {
        // Each wait has a key queued before it.
        post_key('k');
        sleep_ms(n);
        post_key('p');
        pause(n);
        drain_keys();
    }
    // Every non-zero code must come back intact: key_available reports one and await_key returns
    // the same code.
    for (int code : codes) {
        if (code == 0) continue;
        post_key(code);
        ASSERT_EQ(key_available(), 1);
        ASSERT_EQ(await_key(), code);
    }
    for (int i = 0; i < 40; ++i) post_key(i + 1);  // overfills the ring
    // The queue is emptied after the overfill.
    drain_keys();
    EXPECT_EQ(temp_strings_in_use(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, HostileScreen, ::testing::ValuesIn(kScreens), name_of);
INSTANTIATE_TEST_SUITE_P(EveryDepth, HostilePutImage, ::testing::ValuesIn(kScreens), name_of);

// ---------------------------------------------------------------- set-up

TEST(HostileSetup, ScreenModeArgumentsAtTheExtremes) {
    vqtest::MemoryConsoleScope console;
    // Mode 13 first, so the first call has a screen to keep or replace.
    vqtest::open_null_screen(13);
    std::vector<int> modes(hostile_ints().begin(), hostile_ints().end());
    // 22 lies one past the valid range.
    for (int m = 0; m <= 22; ++m) modes.push_back(m);
    const int depths[] = {INT_MIN, -1, 0, 1, 8, 12, 15, 16, 24, 32, 33, INT_MAX};
    const int flags[] = {0, 1, 2, 3, kScreenNullDriver, kScreenAtExit, INT_MIN + 2, INT_MAX};
    const int pages[] = {INT_MIN, -5, 0, 1, 2};
    int k = 0;
    for (int mode : modes) {
        // Modes 0 to 21 are valid except 3 to 6.
        const bool valid = mode >= 0 && mode <= 21 && (mode < 3 || mode > 6);
        for (int depth : depths) {
            // The depth argument counts only from mode 14 on.
            if ((mode < 14 || !valid) && depth != depths[k % std::size(depths)]) continue;
            ++k;
            const ScreenContext* before = current_screen();
            set_error_code(0);
            // The page count and flags cycle with k, and the last argument cycles through
            // hostile_ints.
            set_screen_mode(mode, depth, pages[k % 5], flags[k % std::size(flags)],
                            hostile_ints()[k % hostile_ints().size()]);
            // An invalid mode must set error 1 and leave the current screen as it was.
            if (!valid) {
                ASSERT_EQ(error_code(), 1) << mode;
                ASSERT_EQ(current_screen(), before) << mode;
                continue;
            }
            ASSERT_EQ(error_code(), 0) << mode << " " << depth;
            const ScreenContext* s = current_screen();
            // Mode 0 must leave no screen.
            if (mode == 0) {
                ASSERT_EQ(s, nullptr);
                continue;
            }
            ASSERT_NE(s, nullptr) << mode;
            // Whatever depth is asked for, the screen ends up with one of six depths.
            ASSERT_TRUE(s->depth == 1 || s->depth == 2 || s->depth == 4 || s->depth == 8 || s->depth == 16 ||
                        s->depth == 32)
                << mode << " " << depth << " -> " << s->depth;
            // A row is exactly width times pixel size: 640 pixels at 4 bytes give a pitch of 2560.
            ASSERT_EQ(s->pitch, s->width * s->bytes_per_pixel);
            ASSERT_GE(s->page_count, 1);
            ASSERT_EQ(s->fg_color & ~s->color_mask, 0u);
        }
    }
    vqtest::close_screen();
}

// A view-print range from a taller text grid stays in force when a screen
// of fewer rows opens without the console reset.
TEST(HostileSetup, ViewRangeOfAnotherTextGrid) {
    vqtest::MemoryConsoleScope console;
    set_key_sleep_function(no_sleep);
    // Mode 21 opens first, so that a range of rows 50 to 60 can be set.
    vqtest::open_null_screen(21);
    set_view_print(50, 60, 1);
    // The new screen comes with kScreenAtExit and two pages.
    set_screen_mode(13, 0, 2, kScreenAtExit, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    clear_display(kOmitted);
    clear_display(2);
    // Row 55 lies inside the old range.
    locate_cursor(55, 3, 1);
    const uint8_t text[] = "text after the range\n\tmore";
    print_bytes(text, sizeof text - 1, 0);
    runtime_hooks.screen_cell(3, 55, 0);
    post_key('a');
    post_key(13);
    uint8_t line[8];
    // The size comes from sizeof, so it matches the 8-byte buffer.
    runtime_hooks.read_line_raw(line, sizeof line);
    // Page 1 exists because two pages were asked for.
    set_pages(1, 1);
    clear_display(0);
    // Apart from the screen check, the guard and sanitizer reports are the only judges here.
    vqtest::close_screen();
    set_key_sleep_function(nullptr);
}

// Without a screen every graphics operation returns at once, whatever it is
// given.
TEST(HostileSetup, GraphicsOperationsWithoutAScreen) {
    vqtest::MemoryConsoleScope console;
    set_key_sleep_function(no_sleep);
    // Mode 0 closes any screen.
    set_screen_mode(0, 0, 0, 0, 0);
    // A 4x3 image whose header field is 1 and whose room fits 4-byte pixels.
    GuardedImage image(4, 3, 1, 4);
    int k = 0;
    for (int v : hostile_ints())
        for (float f : hostile_floats()) {
            // w cycles through hostile_ints while v and f run through their full lists.
            const int w = hostile_ints()[k++ % hostile_ints().size()];
            plot_point(k & 1 ? image.get() : nullptr, f, -f, static_cast<uint32_t>(v), v, w);
            // put_image must refuse with 1 whatever the target and source.
            EXPECT_EQ(put_image(k & 2 ? image.get() : nullptr, f, f, image.get(), v, w, v, w, v, w, v, scramble), 1);
            // No image, even for sizes that are valid.
            EXPECT_EQ(create_image(v, w, static_cast<uint32_t>(v)), nullptr);
            set_pages(v, w);
            clear_screen(v);
            set_palette_entry(v, w, v, w);
            EXPECT_EQ(set_colors(v, w), 0);
            EXPECT_EQ(key_down(v), 0);
            convert_color(static_cast<uint32_t>(v));
        }
    // Nothing may have written into the image.
    EXPECT_TRUE(image.untouched());
    // With no key queued, a string read gives empty_string and wait_key gives 0.
    EXPECT_EQ(read_key_string(), empty_string());
    EXPECT_EQ(wait_key(), 0);
    // The key functions take any value without a screen.
    for (int n : hostile_ints()) {
        post_key(n);
        sleep_ms(n);
        key_waiting();
        pop_key();
        take_key_posted();
    }
    set_key_sleep_function(nullptr);
}

// ------------------------------------------------------------------ strings

TEST(HostileStrings, NullBytesAndOddLengths) {
    static const char text[] = "abc";
    const int lengths[] = {INT_MIN, -1, 0, 1, 3};
    for (const char* bytes : {static_cast<const char*>(nullptr), text})
        for (int length : lengths) {
            // For example, text with length 3 gives 3, text with length -1 gives 0, and nullptr
            // with length 3 gives 0.
            const uint32_t expected = bytes && length > 0 ? static_cast<uint32_t>(length) : 0;
            StringDescriptor* t = make_temp_string(bytes, length);
            EXPECT_EQ(t->length & ~kTemporaryString, expected);
            release_string(t);
            StringDescriptor d{nullptr, 0, 0};
            // string_set must succeed and store the expected length; its heap data is freed with
            // std::free.
            EXPECT_TRUE(string_set(&d, bytes, length));
            EXPECT_EQ(d.length, expected);
            std::free(d.data);
            // A 2-byte guarded block; no size tried exceeds it.
            GuardedBlock plain(2);
            // string_assign must succeed for every size, even negative ones.
            for (int size : {INT_MIN, -2, 0, 1, 2}) EXPECT_TRUE(string_assign(plain.data(), size, bytes, length));
            EXPECT_TRUE(plain.intact());
            // A null destination, or the shared empty string as destination, must be refused.
            EXPECT_FALSE(string_assign(nullptr, 5, bytes, length));
            EXPECT_FALSE(string_set(nullptr, bytes, length));
            EXPECT_FALSE(string_set(empty_string(), bytes, length));
        }
    EXPECT_EQ(temp_strings_in_use(), 0);
}

// With every temporary handed out, key reads and line input report and lose
// nothing else.
TEST(HostileStrings, TemporaryPoolRunsDry) {
    vqtest::MemoryConsoleScope console;
    set_key_sleep_function(no_sleep);
    std::vector<StringDescriptor*> held;
    while (StringDescriptor* d = new_temp_string()) held.push_back(d);
    EXPECT_EQ(held.size(), static_cast<size_t>(kTemporaryPoolSize));
    // With the pool dry, make_temp_string falls back to empty_string.
    EXPECT_EQ(make_temp_string("x", 1), empty_string());
    // A key typed before any screen exists must also read as empty.
    console.console().type("a");
    EXPECT_EQ(poll_key(), empty_string());
    vqtest::open_null_screen(13);
    post_key('b');
    EXPECT_EQ(poll_key(), empty_string());
    StringDescriptor line{nullptr, 0, 0};
    post_key('c');
    post_key(13);
    // Line input must report kErrOutOfStrings, and line.data must stay null.
    EXPECT_EQ(runtime_hooks.input_line("?", &line, -1, 0, 1, 1), kErrOutOfStrings);
    const uint16_t prompt[] = {'?', 0};
    EXPECT_EQ(runtime_hooks.input_line_wide(prompt, &line, -1, 1, 1), kErrOutOfStrings);
    EXPECT_EQ(line.data, nullptr);
    while (key_waiting()) pop_key();
    vqtest::close_screen();
    // The held temporaries go back, leaving the pool as it started.
    for (StringDescriptor* d : held) release_string(d);
    EXPECT_EQ(temp_strings_in_use(), 0);
    set_key_sleep_function(nullptr);
}


TEST(HostileStrings, CompareOddDescriptors) {
    static char ab[] = "ab";
    struct Operand {
        const char* name;
        int size;
    };
    // Each operand is rebuilt for every comparison: temporaries are consumed.
    auto make = [](int which, StringDescriptor* own) -> const void* {
        switch (which) {
            case 0: return empty_string();
            case 1: *own = {nullptr, 5, 0}; return own;                  // no data, a length
            case 2: *own = {nullptr, kTemporaryString | 3, 0}; return own;  // temporary without data
            case 3: *own = {ab, 2, 3}; return own;                        // not temporary
            case 4: return make_temp_string("xyz", 3);
            case 5: {                                                    // a released pool descriptor
                StringDescriptor* d = make_temp_string("q", 1);
                release_string(d);
                return d;
            }
            case 6: return "";
            case 7: return "\xE9";
            default: return nullptr;
        }
    };
    // Size -1 for descriptor operands; operands 6 and 7 get their sizes from plain_sizes below.
    const Operand operands[] = {{"empty", -1}, {"no data", -1}, {"temporary without data", -1},
                                {"static", -1}, {"temporary", -1}, {"released", -1},
                                {"plain empty", 1}, {"plain", INT_MIN}, {"null", -1}};
    const int plain_sizes[] = {0, 1, INT_MAX, INT_MIN, -2};
    // Count before the loop; case 4 makes temporaries, and the count must be back at this value
    // afterwards.
    const int in_use = temp_strings_in_use();
    int k = 0;
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b) {
            StringDescriptor own_a{}, own_b{};
            const void* pa = make(a, &own_a);
            const void* pb = make(b, &own_b);
            int sa = operands[a].size, sb = operands[b].size;
            // Plain sizes cycle with k, with b offset by 2: at k 0 a gets 0 and b gets INT_MIN.
            if (a == 6 || a == 7) sa = plain_sizes[k % 5];
            if (b == 6 || b == 7) sb = plain_sizes[(k + 2) % 5];
            ++k;
            const int r = string_compare(pa, sa, pb, sb);
            // Any pair must compare to -1, 0 or 1.
            ASSERT_TRUE(r >= -1 && r <= 1) << operands[a].name << " vs " << operands[b].name;
        }
    EXPECT_EQ(temp_strings_in_use(), in_use);
    // Two nulls of size 0 must compare equal.
    EXPECT_EQ(string_compare(nullptr, 0, nullptr, 0), 0);
}

// ------------------------------------------------------------------ console

struct ConsoleShape {
    const char* name;
    int width, height, window_top, window_rows;
    bool attached;
};
// TallBuffer has a 200-row buffer with a 10-row window from row 50; Redirected is the only shape
// with attached false.
const ConsoleShape kConsoles[] = {
    {"Standard", 80, 25, 0, -1, true},   {"OneCell", 1, 1, 0, -1, true},
    {"TwoRows", 300, 2, 0, -1, true},    {"TallBuffer", 5, 200, 50, 10, true},
    {"Redirected", 80, 25, 0, -1, false},
};

class HostileConsole : public ::testing::TestWithParam<ConsoleShape> {
protected:
    // The console is built from the shape before the test body runs; no screen is opened in these
    // tests.
    HostileConsole()
        : scope_(GetParam().width, GetParam().height, GetParam().window_top, GetParam().window_rows) {
        // Set before any call, so each test sees an attached or detached console from its start.
        scope_.console().attached = GetParam().attached;
    }
    vqtest::MemoryConsole& console() { return scope_.console(); }
    vqtest::MemoryConsoleScope scope_;
};

TEST_P(HostileConsole, CursorColoursAndViewPrint) {
    const int cursors[] = {INT_MIN, -1, 0, 1, INT_MAX};
    int k = 0;
    for (int a : hostile_ints())
        for (int b : hostile_ints()) {
            ++k;
            select_colors(a, b);
            int packed = 0;
            const int error = locate_cursor(a, b, cursors[k % 5], k & 1 ? &packed : nullptr);
            ASSERT_TRUE(error == 0 || error == 1);
            set_view_print(a, b, k & 2);
            // The pointers go to the loop copies a and b, so whatever is stored there is what the
            // rest of this inner loop sees as a.
            move_cursor_cells(&a, &b, hostile_ints()[k % hostile_ints().size()], a, b);
        }
    int column = 0, row = 0;
    cursor_position(&column, &row);
    cursor_position(nullptr, nullptr);
    text_size(nullptr, nullptr);
    // Null out-pointers with an 80x25 size.
    move_cursor_cells(nullptr, nullptr, 1, 80, 25);
    view_changed();
}

TEST_P(HostileConsole, PrintingAndClearing) {
    std::vector<uint8_t> bytes(4096);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    // Every unit is a lone leading surrogate.
    std::vector<uint16_t> units(4096, 0xD800);
    const int lengths[] = {INT_MIN, -1, 0, 1, 2, 79, 80, 81, 256, 257, 1000, 4096};
    for (int length : lengths)
        for (int mode : {0, 8, -1, INT_MIN}) {
            print_bytes(bytes.data(), length, mode);
            print_bytes(nullptr, length, mode);
            print_wide(units.data(), length, mode);
            print_wide(nullptr, length, mode);
        }
    // Each clear runs with a view range of rows 2 to 3 set and again after it is reset.
    for (int mode : hostile_ints()) {
        clear_display(mode);
        set_view_print(2, 3, 1);
        clear_display(mode);
        set_view_print(0, 0, 0);
    }
}

TEST_P(HostileConsole, DevicePrint) {
    std::vector<int> devices(hostile_ints().begin(), hostile_ints().end());
    // Hostile devices plus -1, 0, 1, 254 and 255.
    for (int d : {-1, 0, 1, 254, 255}) devices.push_back(d);
    const uint16_t wide[] = {'w', 13, 'x', 0};
    int k = 0;
    for (int device : devices)
        for (int end_mark : hostile_ints()) {
            ++k;
            // Sizes cycle with k; -1 passes a temporary descriptor, the rest a plain buffer.
            const int sizes[] = {-1, 0, 1, 3, INT_MAX, INT_MIN};
            const int size = sizes[k % 6];
            if (size == -1) {
                StringDescriptor* d = make_temp_string("ab\r\ncd", 6);
                device_print_string(device, d, -1, end_mark);
                device_print_string(device, nullptr, -1, end_mark);
            } else {
                device_print_string(device, "line\n", size, end_mark);
            }
            // Size -1 or 3, chosen by the sign of a hostile value.
            device_print_wide(device, wide, hostile_ints()[k % hostile_ints().size()] < 0 ? -1 : 3, end_mark);
            device_print_wide(device, nullptr, -1, end_mark);
            device_print_end_mark(device, end_mark);
        }
    // No temporary handed to device_print_string may remain in use.
    EXPECT_EQ(temp_strings_in_use(), 0);
}

// A numbered device that the program set up itself, with any width and line
// count.
int count_bytes(DeviceRecord* d, const uint8_t*, int count) {
    // Adds each count to reserved[0] and returns 0.
    d->reserved[0] += count;
    return 0;
}
int count_units(DeviceRecord* d, const uint16_t*, int count) {
    d->reserved[0] += count;
    return 0;
}
// Byte and unit handlers for device_table[2].
const DeviceOperations kCountingDevice = {count_bytes, count_units};

TEST_P(HostileConsole, DeviceRecordOfTheProgram) {
    const uint16_t wide[] = {'a', 10, 'b'};
    for (int width : hostile_ints())
        for (int line_count : hostile_ints()) {
            DeviceRecord& d = device_table[2];  // device number 1
            // The record is rebuilt for each width and line count.
            d = DeviceRecord{};
            d.mode = 4;
            d.width = width;
            d.line_count = line_count;
            d.operations = &kCountingDevice;
            for (int end_mark : {0, 1, 2, 3, 4, 7, -1, INT_MIN}) {
                // Size 5 takes "text" together with its terminating 0.
                EXPECT_EQ(device_print_string(1, "text", 5, end_mark), 0);
                EXPECT_EQ(device_print_wide(1, wide, 3, end_mark), 0);
                EXPECT_EQ(device_print_end_mark(1, end_mark), 0);
                // The line count is restored, so each end mark starts from the same count.
                d.line_count = line_count;
            }
        }
    // The record is cleared for later tests.
    device_table[2] = DeviceRecord{};
}

TEST_P(HostileConsole, KeysAndLineInput) {
    for (int scan : hostile_ints())
        for (int vk : hostile_ints())
            for (char ch : {'\0', 'a', '\xFF', '\r'}) {
                // The fourth argument comes from hostile_ints at (scan ^ vk) & 15.
                const int code = translate_key_event(ch, scan, vk, hostile_ints()[(scan ^ vk) & 15]);
                // No code may come back below -1.
                ASSERT_GE(code, -1);
            }
    for (int n : hostile_ints()) {
        console().type("k");
        // Each typed key meets a hostile pause, and its descriptor is then released.
        pause(n);
        release_string(poll_key());
    }
    console().type("z");
    // A typed 'z' must be reported as available and come back as 'z'.
    EXPECT_EQ(key_available(), 1);
    EXPECT_EQ(await_key(), 'z');
    // Line input with the cursor at the last cell, and with odd descriptors.
    locate_cursor(0, 0, -1);
    StringDescriptor* text = new_temp_string();
    ASSERT_NE(text, nullptr);
    // Text, a backspace and a tab, then Home and Escape, then 200 x's and Enter.
    console().type("abc\b\t");
    console().press_extended(vqtest::kVkHome, 0x47);
    console().press(vqtest::kVkEscape, 0x01, 27);
    console().type(std::string(200, 'x') + "\r");
    edit_line(text);
    // The expected 200 counts only the x's typed after Escape.
    EXPECT_EQ(text->length & ~kTemporaryString, 200u);
    release_string(text);
    StringDescriptor odd{nullptr, 7, 0};  // a length but no data
    console().type("y\r");
    edit_line(&odd);
    // Whatever edit_line stored in odd is freed with std::free.
    std::free(odd.data);
    // The shared empty string and a null descriptor as destinations.
    edit_line(empty_string());
    edit_line(nullptr);
    // No temporary string may remain in use.
    EXPECT_EQ(temp_strings_in_use(), 0);
}

// The shape's name becomes the test-name suffix.
std::string console_name(const ::testing::TestParamInfo<ConsoleShape>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Shapes, HostileConsole, ::testing::ValuesIn(kConsoles), console_name);

}  // namespace
