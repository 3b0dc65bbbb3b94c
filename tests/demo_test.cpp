// The Newton demo: shades, the grid, the fast computation against the
// straightforward loop, the finished image, the scroll and the whole program.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "demo/demo.h"
#include "demo/newton.h"
#include "support/child.h"
#include "support/counting_driver.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace demo;

// The straightforward loop, computed once for the whole file.
const std::vector<NewtonResult>& reference() {
    // The static local is built once, on the first call, so every test that asks for the reference
    // shares one run of the 2,000,000-value loop instead of repeating it.
    static const std::vector<NewtonResult> results = [] {
        vq::runtime_init(0, nullptr);  // floating-point set-up
        return newton_reference();
    }();
    return results;
}

// Each case pairs a start value with the test count and colour that newton_iterate must return:
// points within 0.005 of a root in each coordinate count as reached on the first test, and a NaN
// start is also counted as red after one test.
TEST(NewtonShades, HitsAndRounding) {
    vq::runtime_init(0, nullptr);
    struct Case {
        double x, y;
        NewtonResult expected;
    } first_tests[] = {
        {-1.0, 0.0, {1, 0x00FF0000}},
        {-0.995, 0.005, {1, 0x00FF0000}},
        {0.5, -kRootImag, {1, 0x0000FF00}},
        {0.5, kRootImag, {1, 0x000000FF}},
        {0.505, kRootImag - 0.005, {1, 0x000000FF}},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, {1, 0x00FF0000}},  // not a number: first root
        {-1.0, -1.0, {7, 0x00BC0000}},
    };
    for (const Case& c : first_tests) {
        const NewtonResult r = newton_iterate(c.x, c.y);
        EXPECT_EQ(r.tests, c.expected.tests) << c.x << "," << c.y;
        EXPECT_EQ(r.colour, c.expected.colour) << c.x << "," << c.y;
    }
    // Each test count maps to a brightness that shade rounds to a level from 0 to 255 and moves
    // into the root's byte: root 0 is shifted by 16, root 1 by 8 and root 2 not at all. For
    // example, 11 tests give brightness 127.5, which rounds up to level 128, so the colours are
    // 0x800000, 0x008000 and 0x000080.
    struct Shade {
        int n;
        uint32_t level;
    } shades[] = {{1, 255}, {2, 252}, {6, 204}, {7, 188}, {11, 128}, {31, 26}, {226, 1}, {227, 0}};
    for (const Shade& s : shades) {
        EXPECT_EQ(shade(brightness(s.n), 0), s.level << 16) << s.n;
        EXPECT_EQ(shade(brightness(s.n), 1), s.level << 8) << s.n;
        EXPECT_EQ(shade(brightness(s.n), 2), s.level) << s.n;
    }
    EXPECT_EQ(brightness(11), 127.5);
    EXPECT_EQ(brightness(31), 25.5);
    EXPECT_EQ(brightness(6), 204.0);
    // The table's column for kShadeTests tests has already faded to black.
    EXPECT_EQ(shade_table().colour[2][kShadeTests], 0u);
}

// The grid holds 2000 x values and 1000 y values, each counted from -1 by its step, and the last
// value is the one whose next step would pass 1.
TEST(NewtonGrid, CountedLoopsStopShortOfOne) {
    const std::vector<double>& xs = grid_x();
    const std::vector<double>& ys = grid_y();
    ASSERT_EQ(xs.size(), 2000u);
    ASSERT_EQ(ys.size(), 1000u);
    EXPECT_EQ(xs.front(), -1.0);
    EXPECT_EQ(ys.front(), -1.0);
    EXPECT_GT(xs.back() + kXStep, 1.0);  // the step that ends the loop overshoots
    EXPECT_GT(ys.back() + kYStep, 1.0);
    // Last column and row plotted: 1279 and 959, never 1280 or 960.
    EXPECT_EQ(std::lround(static_cast<float>(640.0 * xs.back() + 640.0)), 1279);
    EXPECT_EQ(std::lround(static_cast<float>(480.0 * ys.back() + 480.0)), 959);
    // The loop test for a negative step counts down.
    EXPECT_EQ(counted_values(1.0, 0.0, -0.25), std::vector<double>({1.0, 0.75, 0.5, 0.25, 0.0}));
    EXPECT_TRUE(counted_values(1.0, 0.0, 0.25).empty());
}

// The checks cover the whole reference run. Test counts range from 1 to 171, and at least
// 1,800,000 start values need 11 tests or fewer. No colour uses the top byte. The three channel
// counts add up to every start value, and each root gets roughly a third of them.
TEST(NewtonReference, CountsAndBasins) {
    const std::vector<NewtonResult>& r = reference();
    ASSERT_EQ(r.size(), 2000000u);
    int low = 1 << 30, high = 0;
    size_t eleven_or_fewer = 0, red = 0, green = 0, blue = 0;
    for (const NewtonResult& result : r) {
        low = std::min(low, result.tests);
        high = std::max(high, result.tests);
        eleven_or_fewer += result.tests <= 11;
        red += (result.colour & 0xFF0000) != 0;
        green += (result.colour & 0x00FF00) != 0;
        blue += (result.colour & 0x0000FF) != 0;
        ASSERT_EQ(result.colour & 0xFF000000, 0u);
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 171);
    EXPECT_GE(eleven_or_fewer, 1800000u);
    EXPECT_EQ(red + green + blue, 2000000u);  // every start value reaches a root
    EXPECT_NEAR(static_cast<double>(red), 672000, 2000);
    EXPECT_NEAR(static_cast<double>(green), 664000, 2000);
    EXPECT_NEAR(static_cast<double>(blue), 663000, 2000);
}

// Each method is run with a different worker count, including 0, and read in the same order as the
// reference. Only the first five mismatches are printed, but all of them are counted. A vector run
// is skipped when the processor has no vector routine.
TEST(NewtonBasinsTest, EveryMethodGivesTheReferenceColours) {
    const std::vector<NewtonResult>& r = reference();
    struct Case {
        NewtonMethod method;
        int workers;
    } cases[] = {{NewtonMethod::scalar, 2}, {NewtonMethod::vector, 0}, {NewtonMethod::automatic, 3}};
    for (const Case& c : cases) {
        if (c.method == NewtonMethod::vector && !NewtonBasins::vector_available()) continue;
        NewtonBasins basins(c.method, c.workers);
        // In loop order through next_colour, as the demo reads them.
        size_t mismatches = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const uint32_t colour = basins.next_colour();
            if (colour != r[i].colour && ++mismatches <= 5)
                ADD_FAILURE() << "method " << static_cast<int>(c.method) << " start value " << i
                              << ": " << std::hex << colour << " != " << r[i].colour;
        }
        EXPECT_EQ(mismatches, 0u);
        // Once all 2,000,000 colours have been read, next_colour returns 0.
        EXPECT_EQ(basins.next_colour(), 0u);  // past the end
    }
}

// Only the first colour is read, so the destructor must stop workers that still have columns left
// to compute; the test finishes only if it does.
TEST(NewtonBasinsTest, DestroyedBeforeReadingStopsTheWorkers) {
    NewtonBasins basins;
    EXPECT_EQ(basins.next_colour(), reference()[0].colour);
}

// The vector routine's lanes against newton_iterate for awkward start values:
// overflow, underflow, zero, infinities, not-a-number, and columns that do
// not fill the last vector.
TEST(NewtonVector, AwkwardStartValuesMatchTheScalarIteration) {
    if (!NewtonBasins::vector_available()) GTEST_SKIP() << "no vector routine on this processor";
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> ys = {0.0, -0.0, 1e-300, -1e-310, 1e-100, 1e100, 1e300, -1e300, inf, -inf,
                              nan, kRootImag, -kRootImag, 0.3, -0.7, 2.5};
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> near(-1.5, 1.5);
    for (int i = 0; i < 200; ++i) ys.push_back(near(random));
    const double xs[] = {0.0, -1.0, 0.5, 1e-120, 3e-70, 1e80, -1e200, inf, nan, 0.1234, -0.75};
    int routine_count = 0;
    // newton_routines sets routine_count and returns the array. Each routine's supported() decides
    // whether this processor can run it.
    const NewtonRoutine* routines = newton_routines(routine_count);
    for (int r = 0; r < routine_count; ++r) {
        if (!routines[r].supported()) continue;
        for (double x : xs) {
            // Counts of 1, 3 and 5 leave the last vector only partly filled. Every entry past the
            // count keeps its 0xDEADBEEF fill, which shows the routine writes nothing beyond the
            // count.
            for (int count : {0, 1, 3, 5, static_cast<int>(ys.size())}) {
                std::vector<uint32_t> colours(ys.size(), 0xDEADBEEF);
                routines[r].column(x, ys.data(), count, colours.data(), shade_table());
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(colours[i], newton_iterate(x, ys[i]).colour)
                        << routines[r].name << " x " << x << " y " << ys[i];
                for (size_t i = count; i < ys.size(); ++i) ASSERT_EQ(colours[i], 0xDEADBEEF);
            }
        }
    }
}

// Every vector routine this processor runs, not only the best, gives the
// colours of the straightforward loop for all 2,000,000 start values.
TEST(NewtonVector, EveryRoutineGivesTheReferenceColours) {
    const std::vector<NewtonResult>& r = reference();
    const std::vector<double>& xs = grid_x();
    const std::vector<double>& ys = grid_y();
    int routine_count = 0;
    const NewtonRoutine* routines = newton_routines(routine_count);
    int tested = 0;
    for (int k = 0; k < routine_count; ++k) {
        if (!routines[k].supported()) continue;
        ++tested;
        std::vector<uint32_t> column(ys.size());
        size_t mismatches = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            routines[k].column(xs[i], ys.data(), static_cast<int>(ys.size()), column.data(), shade_table());
            for (size_t j = 0; j < ys.size(); ++j) {
                // Columns run along x, so the reference result for column i, row j is at i * 1000
                // + j, the same order that next_colour follows.
                const NewtonResult& want = r[i * ys.size() + j];
                if (column[j] != want.colour && ++mismatches <= 5)
                    ADD_FAILURE() << routines[k].name << " start value " << i * ys.size() + j << ": "
                                  << std::hex << column[j] << " != " << want.colour;
            }
        }
        EXPECT_EQ(mismatches, 0u) << routines[k].name;
    }
#if defined(__i386__) || defined(__x86_64__)
    // On x86 processors at least one routine must be supported.
    EXPECT_GE(tested, 1);  // SSE2 at least
#endif
}

// Starting at -200 and moving up, the offset reaches 0.25 and turns, runs down to -450.25 and
// turns again. It moves in steps of 0.25, so it always passes each bound by one step.
TEST(NewtonAnimation, OffsetTurnsAtTheBounds) {
    double offset = -200.0;
    int direction = 1;
    double highest = offset, lowest = offset;
    std::vector<double> turns;
    for (int frame = 0; frame < 6000; ++frame) {
        const int before = direction;
        advance_offset(offset, direction);
        highest = std::max(highest, offset);
        lowest = std::min(lowest, offset);
        if (direction != before) turns.push_back(offset);
    }
    EXPECT_EQ(highest, 0.25);
    EXPECT_EQ(lowest, -450.25);
    ASSERT_GE(turns.size(), 3u);
    EXPECT_EQ(turns[0], 0.25);
    EXPECT_EQ(turns[1], -450.25);
    EXPECT_EQ(turns[2], 0.25);
    // From the first turn: 801 frames down, then 1803 frames to the other end.
    offset = 0.0;
    direction = 1;
    // 0 + 0.25 passes the upper bound, so the direction turns straight away; the next step brings
    // the offset back to 0.0.
    advance_offset(offset, direction);
    EXPECT_EQ(direction, -1);
    advance_offset(offset, direction);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(direction, -1);  // 0 is not above 0: the direction stays
}

// Every test gets the runtime set up and a null screen opened, and the screen is closed
// afterwards.
class NewtonImage : public ::testing::Test {
protected:
    void SetUp() override {
        vq::runtime_init(0, nullptr);
        ASSERT_NE(vqtest::open_null_screen(18, 32, 3), nullptr);
    }
    void TearDown() override { vqtest::close_screen(); }
    static uint32_t pixel(vq::ImageHeader* image, int x, int y) { return vqtest::image_pixel(image, x, y); }
};

TEST_F(NewtonImage, FinishedImage) {
    vq::ImageHeader* image = vq::create_image(1280, 960, 0);
    ASSERT_NE(image, nullptr);
    {
        NewtonBasins basins;
        plot_basins(image, basins);
    }
    // Pixel (0, 0) is start value (-1, -1): 7 tests and red level 188. Pixel (0, 480) is (-1, 0),
    // which is the red root itself, reached on the first test.
    EXPECT_EQ(pixel(image, 0, 0), 0x00BC0000u);
    EXPECT_EQ(pixel(image, 0, 480), 0x00FF0000u);
    EXPECT_EQ(pixel(image, 1279, 959), 0x000000EAu);
    // Every pixel is some start value's colour (all are non-zero here).
    size_t unpainted = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x) unpainted += pixel(image, x, y) == 0;
    EXPECT_EQ(unpainted, 0u);
    // The green basin above, the blue one below.
    EXPECT_EQ(pixel(image, 1100, 100) & 0xFFFF00FF, 0u);
    EXPECT_EQ(pixel(image, 1100, 860) & 0xFFFFFF00, 0u);
    // The image is released with std::free.
    std::free(image);
}

TEST_F(NewtonImage, DoubleFrameShowsTheImageAtTheOffset) {
    vq::ImageHeader* image = vq::create_image(1280, 960, 0);
    ASSERT_NE(image, nullptr);
    // Each pixel holds its own coordinates as y << 12 | x, so any pixel copied to a page shows
    // which image pixel it came from.
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            reinterpret_cast<uint32_t*>(vq::image_pixels(image))[y * 1280 + x] =
                static_cast<uint32_t>(y << 12 | x);
    double offset = -200.0;
    int direction = 1;
    // One double frame moves the offset twice by 0.25, from -200 to -199.5. It ends with page 2
    // visible and page 1 as the work page.
    show_double_frame(image, offset, direction);
    EXPECT_EQ(offset, -199.5);
    vq::ScreenContext* s = vq::current_screen();
    EXPECT_EQ(s->visible_pixels, s->pages[2]);
    EXPECT_EQ(s->work_page, 1);
    // Both frames put the image's corner at -199 (p = -199 and -198.75).
    for (int page : {1, 2}) {
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(s->pages[page]);
        EXPECT_EQ(pixels[0], static_cast<uint32_t>(199 << 12 | 199)) << page;
        // The pages are 640 pixels wide, so this is the bottom-right pixel of a 640x480 frame. It
        // comes from image pixel (838, 678), which is 199 further along in both directions.
        EXPECT_EQ(pixels[479 * 640 + 639], static_cast<uint32_t>((479 + 199) << 12 | (639 + 199)))
            << page;
    }
    std::free(image);
}

TEST(NewtonDemo, AKeyEndsItAfterOneDoubleFrame) {
    vqtest::set_driver_variable("null");
    // The demo runs as a child program on the null driver, which must exit with status 0 and print
    // this exact line.
    const vq::test::ChildResult r = vq::test::run_test_program("demo_key_exit");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "left in the queue: 98\n");
}

}  // namespace
