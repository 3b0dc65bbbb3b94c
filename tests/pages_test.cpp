// Pages, the drawing lock, dirty lines and clearing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "graphics/drawing.h"
#include "support/counting_driver.h"
#include "support/pixels.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using vqtest::dirty_lines;
using vqtest::driver_log;

// The view-print range that clear_screen reads in these tests.
int range_first = 0, range_last = 0;
// Installed as read_view_print_range by SetUp, so each test chooses the row range that
// clear_screen sees by setting range_first and range_last before the call.
void test_range(int* first, int* last) {
    *first = range_first;
    *last = range_last;
}

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override { read_view_print_range = test_range; }
    // Closing the screen and putting view_print_range back keeps one test's range hook and screen
    // from reaching the next test.
    void TearDown() override {
        vqtest::close_screen();
        read_view_print_range = view_print_range;
    }
    // The context holds the visible page as a pixel pointer, not an index, so the pointer is
    // matched against each page start; -1 means it starts none of them.
    static int page_index(const ScreenContext* s, const uint8_t* pixels) {
        for (int i = 0; i < s->page_count; ++i)
            if (s->pages[i] == pixels) return i;
        return -1;
    }
    // Lines [first, last] hold `value` in every byte and no other line does.
    static void expect_lines(const ScreenContext* s, int page, int first, int last, uint8_t value,
                             uint8_t other) {
        for (int y = 0; y < s->height; ++y) {
            const uint8_t want = (y >= first && y <= last) ? value : other;
            const uint8_t* line = s->pages[page] + static_cast<size_t>(y) * s->pitch;
            // Every byte of the pitch is compared, so padding at the end of a line must hold the
            // expected value too.
            for (int i = 0; i < s->pitch; ++i)
                ASSERT_EQ(line[i], want) << "line " << y << " byte " << i;
        }
    }
    static void expect_text_rows(const ScreenContext* s, int first, int last, uint32_t ch,
                                 uint32_t other) {
        // Cells are row-major with text_columns per row, and only the work page's text is read.
        const TextCell* cells = s->text_pages[s->work_page];
        for (int row = 0; row < s->text_rows; ++row)
            for (int column = 0; column < s->text_columns; ++column) {
                const TextCell& c = cells[row * s->text_columns + column];
                ASSERT_EQ(c.ch, (row >= first && row <= last) ? ch : other)
                    << "row " << row << " column " << column;
            }
    }
    static void set_all_text(ScreenContext* s, uint32_t ch) {
        // Every cell gets the same non-space character, so the spaces (32) a clear writes show
        // exactly which rows it reached.
        TextCell* cells = s->text_pages[s->work_page];
        for (int i = 0; i < s->text_rows * s->text_columns; ++i) cells[i] = {ch, 1, 2};
    }
};

// Dirty lines and the single lock follow a change of the visible page, not of the work page: {0,
// 0, 5, 1} changes only the visible page and dirties all 480 lines, while {0, 0, 1, 5} changes
// only the work page and dirties none. One negative index keeps that page; two reset both to page
// 0.
TEST_F(PagesTest, SetPagesCases) {
    struct Case {
        int start_work, start_visible;
        int work, visible;
        int want_work, want_visible;
        bool want_dirty;
    } cases[] = {
        {0, 0, 2, 1, 2, 1, true},
        {2, 1, 2, 1, 2, 1, false},   // the same pages again: nothing dirty
        {2, 1, -1, -1, 0, 0, true},  // both negative: page 0 for both
        {0, 0, 5, 1, 0, 1, true},    // work index beyond the pages is ignored
        {0, 0, 1, 5, 1, 0, false},   // visible index beyond the pages is ignored
        {0, 2, 1, -1, 1, 2, false},  // only the work page
        {0, 0, -1, 2, 0, 2, true},   // only the visible page
    };
    ScreenContext* s = vqtest::open_counting_screen(18, 32, 3);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set_pages(" << c.work << ", " << c.visible << ") from ("
                                        << c.start_work << ", " << c.start_visible << ")");
        set_pages(c.start_work, c.start_visible);
        // Clearing the dirty flags and the driver log after the starting call means only the
        // second set_pages is counted.
        std::memset(s->dirty, 0, s->height);
        driver_log = {};
        set_pages(c.work, c.visible);
        EXPECT_EQ(s->work_page, c.want_work);
        EXPECT_EQ(page_index(s, s->visible_pixels), c.want_visible);
        // The line table is rebuilt to point into the work page, first and last line alike.
        EXPECT_EQ(s->lines[0], s->pages[c.want_work]);
        EXPECT_EQ(s->lines[479], s->pages[c.want_work] + 479 * 2560);
        EXPECT_EQ(dirty_lines(s), c.want_dirty ? 480 : 0);
        EXPECT_EQ(driver_log.locks, c.want_dirty ? 1 : 0);
        EXPECT_EQ(driver_log.unlocks, driver_log.locks);
    }
}

TEST_F(PagesTest, NewWorkPageWaitsWhileAnImageIsTheTarget) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 3);
    ASSERT_NE(s, nullptr);
    // Drawing on an image makes it the target. set_pages(1, 2) meanwhile leaves that image as the
    // target, and only the next screen drawing (nullptr) lands on the new work page 1, leaving
    // page 0 untouched.
    ImageHeader* image = create_image(4, 4, 0);
    ASSERT_NE(image, nullptr);
    plot_point(image, 0, 0, 1, 0, 0);
    set_pages(1, 2);
    plot_point(image, 1, 0, 2, 0, 0);
    EXPECT_EQ(image_pixels(image)[1], 2);
    plot_point(nullptr, 5, 5, 3, 0, 0);
    EXPECT_EQ(s->pages[1][5 * 320 + 5], 3);
    EXPECT_EQ(s->pages[0][5 * 320 + 5], 0);
    // The block from create_image is released with std::free.
    std::free(image);
}

// want 0 is the whole page, 1 the clip rectangle and 2 the text rows of the range. With 30 rows of
// 16 pixels, a range covering all rows gives 0, a partial range gives 2 and the view flag gives 1.
TEST_F(PagesTest, OmittedModeResolution) {
    struct Case {
        bool view;
        int first, last;
        int want;  // the mode that took effect
    } cases[] = {
        {false, 0, 29, 0},
        {false, 3, 5, 2},
        {false, 0, 28, 2},
        {false, 1, 29, 2},
        {true, 0, 29, 1},
        {false, 0, 99, 0},  // a range from a larger grid is cut to these rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.first << "-" << c.last);
        ScreenContext* s = vqtest::open_null_screen(18, 8, 1);
        ASSERT_NE(s, nullptr);
        range_first = c.first;
        range_last = c.last;
        // A smaller clip rectangle tells mode 1 from mode 0.
        s->clip_x = 8;
        s->clip_y = 16;
        s->clip_w = 16;
        s->clip_h = 32;
        if (c.view) s->flags |= kFlagView;
        set_all_text(s, 'x');
        s->bg_color = 9;
        clear_screen(kOmitted);
        // The range is cut to row 29 before the expected area is computed, so the 0-99 case
        // becomes 0-29, the full range, and must clear the whole page.
        const int last = c.last < 29 ? c.last : 29;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                bool cleared = c.want == 0;
                if (c.want == 1) cleared = x >= 8 && x < 24 && y >= 16 && y < 48;
                if (c.want == 2) cleared = y >= c.first * 16 && y < (last + 1) * 16;
                ASSERT_EQ(s->pages[0][y * 640 + x], cleared ? 9 : 0) << x << "," << y;
            }
    }
}

// A full clear paints every pixel in the background colour and marks all 480 lines dirty. It moves
// the last point to the page centre (320, 240), homes the text cursor and drops a pending wrap. It
// blanks the text with the current colours, all under one lock that it releases again.
TEST_F(PagesTest, ClearWholePage) {
    ScreenContext* s = vqtest::open_counting_screen(18, 32, 2);
    ASSERT_NE(s, nullptr);
    range_first = 0;
    range_last = 29;
    set_colors(0x00102030, 0x00A0B0C0);
    set_all_text(s, 'x');
    s->text_row = 7;
    s->text_column = 9;
    s->flags |= kFlagPendingWrap;
    std::memset(s->dirty, 0, s->height);
    driver_log = {};
    clear_screen(kOmitted);
    // Each 32-bit pixel is read as four bytes at byte offset 4 * i.
    for (int i = 0; i < 640 * 480; ++i) {
        ASSERT_EQ(vqtest::load_pixel(s->pages[0] + 4 * i, 4), 0x00A0B0C0u) << i;
    }
    EXPECT_EQ(dirty_lines(s), 480);
    EXPECT_EQ(s->last_x, 320.0f);
    EXPECT_EQ(s->last_y, 240.0f);
    EXPECT_EQ(s->text_row, 0);
    EXPECT_EQ(s->text_column, 0);
    EXPECT_FALSE(s->flags & kFlagPendingWrap);
    expect_text_rows(s, 0, 29, 32, 32);
    const TextCell& cell = s->text_pages[0][0];
    EXPECT_EQ(cell.fg, 0x00102030u);
    EXPECT_EQ(cell.bg, 0x00A0B0C0u);
    EXPECT_EQ(driver_log.locks, 1);
    EXPECT_EQ(driver_log.unlocks, 1);
    EXPECT_FALSE(s->flags & (kFlagLocked | kFlagLockOwned));

    // The cursor goes to the first row of the range, even in mode 0.
    range_first = 3;
    range_last = 5;
    clear_screen(0);
    EXPECT_EQ(s->text_row, 3);
}

// Work page 1 is cleared while page 0 is shown. Dirty flags follow the visible page, so none of
// the three modes marks a line, and page 0 stays all zero.
TEST_F(PagesTest, ClearingAHiddenPageMarksNothing) {
    ScreenContext* s = vqtest::open_null_screen(18, 8, 2);
    ASSERT_NE(s, nullptr);
    set_pages(1, 0);
    std::memset(s->dirty, 0, s->height);
    s->bg_color = 4;
    for (int mode : {0, 1, 2}) {
        range_first = 0;
        range_last = 29;
        clear_screen(mode);
        EXPECT_EQ(dirty_lines(s), 0) << mode;
    }
    expect_lines(s, 1, 0, 479, 4, 4);
    expect_lines(s, 0, 0, 0, 0, 0);
}

TEST_F(PagesTest, ClearTextRowsOfTheViewPrintRange) {
    ScreenContext* s = vqtest::open_null_screen(18, 8, 1);
    ASSERT_NE(s, nullptr);
    range_first = 3;
    range_last = 5;
    // The 0xEE fill marks every byte a clear must not touch.
    std::memset(s->pages[0], 0xEE, 640 * 480);
    set_all_text(s, 'x');
    s->bg_color = 0x11;
    s->last_x = 1.5f;
    s->last_y = 2.5f;
    std::memset(s->dirty, 0, s->height);
    clear_screen(2);
    expect_lines(s, 0, 48, 95, 0x11, 0xEE);
    expect_text_rows(s, 3, 5, 32, 'x');
    for (int y = 0; y < 480; ++y) EXPECT_EQ(s->dirty[y], (y >= 48 && y <= 95) ? 1 : 0) << y;
    EXPECT_EQ(s->last_x, 1.5f);  // unchanged
    EXPECT_EQ(s->last_y, 2.5f);
    EXPECT_EQ(s->text_row, 3);
    EXPECT_EQ(s->text_column, 0);
}

TEST_F(PagesTest, OtherModesClearTheClipRectangle) {
    // Every mode other than 0 and 2 falls to the clip-rectangle clear, including negative modes
    // and INT_MAX.
    for (int mode : {1, 3, -7, 0x7FFFFFFF}) {
        SCOPED_TRACE(mode);
        ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
        ASSERT_NE(s, nullptr);
        std::memset(s->pages[0], 0xEE, 320 * 200);
        set_all_text(s, 'x');
        s->clip_x = 10;
        s->clip_y = 20;
        s->clip_w = 30;
        s->clip_h = 40;
        s->text_row = 4;
        s->bg_color = 0x22;
        std::memset(s->dirty, 0, s->height);
        clear_screen(mode);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
                ASSERT_EQ(s->pages[0][y * 320 + x], inside ? 0x22 : 0xEE) << x << "," << y;
            }
        for (int y = 0; y < 200; ++y) EXPECT_EQ(s->dirty[y], (y >= 20 && y < 60) ? 1 : 0) << y;
        // The last point moves to the clip centre: 10 + 30 / 2 = 25 and 20 + 40 / 2 = 40. The text
        // and the text cursor are left alone.
        EXPECT_EQ(s->last_x, 25.0f);
        EXPECT_EQ(s->last_y, 40.0f);
        EXPECT_EQ(s->text_row, 4);
        expect_text_rows(s, 0, 24, 'x', 'x');
    }
}

TEST_F(PagesTest, ClipRectangleBeyondThePageClearsOnlyThePage) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    s->bg_color = 3;
    // The rectangle starts above and left of the page and reaches far past its other edges; the
    // clear is cut to the 320x200 page and marks all 200 lines.
    s->clip_x = -5;
    s->clip_y = -7;
    s->clip_w = 2147483647;
    s->clip_h = 2147483647;
    clear_screen(1);
    for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(s->pages[0][i], 3) << i;
    EXPECT_EQ(dirty_lines(s), 200);
}

TEST_F(PagesTest, ClearDrawsOnTheScreenAfterAnImage) {
    ScreenContext* s = vqtest::open_null_screen(13, 0, 1);
    ASSERT_NE(s, nullptr);
    ImageHeader* image = create_image(8, 8, 0);
    // This plot makes the image the target. clear_screen then returns the target to the screen,
    // fills the page and leaves the image's last pixel (index 63 of 8x8) at 0.
    plot_point(image, 0, 0, 1, 0, 0);
    s->bg_color = 5;
    range_first = 0;
    range_last = 24;
    clear_screen(0);
    EXPECT_EQ(s->target, nullptr);
    EXPECT_EQ(s->pages[0][320 * 200 - 1], 5);
    EXPECT_EQ(image_pixels(image)[63], 0);
    std::free(image);
}

// The range as the console keeps it: set_view_print rows 4-6 (1-based) are
// rows 3-5 here.
TEST_F(PagesTest, ClearReadsTheConsolesViewPrintRange) {
    // The console's own range function is used here, so the rows set by set_view_print are the
    // ones clear_screen reads; TearDown restores it anyway.
    read_view_print_range = view_print_range;
    ScreenContext* s = vqtest::open_null_screen(18, 8, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(set_view_print(4, 6, 0), 0);
    std::memset(s->pages[0], 0xEE, 640 * 480);
    s->bg_color = 0x11;
    clear_screen(kOmitted);
    expect_lines(s, 0, 48, 95, 0x11, 0xEE);
    EXPECT_EQ(s->text_row, 3);
    set_view_print(0, 0, 0);
}

// After set-up the console's range covers all 30 rows of mode 18: the omitted
// mode clears the whole page.
TEST_F(PagesTest, OmittedModeAfterSetUpClearsTheWholePage) {
    read_view_print_range = view_print_range;
    ScreenContext* s = vqtest::open_null_screen(18, 8, 1);
    ASSERT_NE(s, nullptr);
    std::memset(s->pages[0], 0xEE, 640 * 480);
    s->bg_color = 0x11;
    clear_display(kOmitted);
    expect_lines(s, 0, 0, 479, 0x11, 0x11);
    EXPECT_EQ(s->last_x, 320.0f);
    EXPECT_EQ(s->last_y, 240.0f);
    EXPECT_EQ(s->text_row, 0);
}

TEST_F(PagesTest, NothingWithoutAScreen) {
    // With no screen open, each call must return without touching a context; the test passes if
    // nothing crashes.
    vqtest::close_screen();
    set_pages(1, 1);
    clear_screen(0);
    flip();
    begin_draw();
    end_draw();
}

// flip presents through the driver under its lock, taken once, and leaves
// the lock bits as it found them.
TEST_F(PagesTest, FlipCallsTheDriverUnderTheLock) {
    ScreenContext* s = vqtest::open_counting_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    // flips_locked counts flips the driver saw while the lock was held, so 2 of 2 means each flip
    // took its own lock.
    driver_log = vqtest::DriverLog{};
    flip();
    flip();
    EXPECT_EQ(driver_log.flips, 2);
    EXPECT_EQ(driver_log.flips_locked, 2);
    EXPECT_EQ(driver_log.locks, 2);
    EXPECT_EQ(driver_log.unlocks, 2);
    EXPECT_FALSE(driver_log.locked);
    EXPECT_EQ(s->flags & (kFlagLocked | kFlagLockOwned), 0u);
    // Inside a drawing operation the lock is not taken a second time.
    begin_draw();
    flip();
    end_draw();
    EXPECT_EQ(driver_log.flips, 3);
    EXPECT_EQ(driver_log.nested_locks, 0);
    EXPECT_FALSE(driver_log.locked);
}

// A driver without flip (Null here) gets nothing, not even a lock.
TEST_F(PagesTest, FlipWithoutADriverFlipDoesNothing) {
    ScreenContext* s = vqtest::open_null_screen(18, 32, 1);
    ASSERT_NE(s, nullptr);
    flip();
    EXPECT_EQ(s->flags & (kFlagLocked | kFlagLockOwned), 0u);
}

}  // namespace
