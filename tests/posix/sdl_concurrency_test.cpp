// The SDL driver's refresh thread against the program's thread: drawing,
// page flips, palette changes, key reads and mouse and title requests while
// the window is refreshed, and screens opened and closed in a row. Meant for
// ThreadSanitizer; needs a display (the tests run inside a virtual one).
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include "graphics/drawing.h"
#include "support/screen.h"
#include "vq/vq.h"

// Mesa's software rasteriser leaks a little per window and is unloaded before
// the leak check runs, so the check can neither name nor suppress it: leak
// checking is off here (memory errors still count).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using namespace vq;

class SdlConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        vqtest::set_driver_variable("SDL");
    }
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
        while (pop_key()) {
        }
    }
    // Lets the refresh thread run a cycle or two between frames.
    static void breathe() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
};

// Draws a frame into the work page under the lock, then makes it visible as
// a page flip does: a pointer change and every line dirty.
void draw_and_flip(ScreenContext* s, int frame) {
    const int work = (frame + 1) % s->page_count;
    begin_draw();
    uint8_t* page = s->pages[work];
    for (int y = 0; y < s->height; y += 3)
        std::memset(page + static_cast<size_t>(y) * s->pitch, frame & 0xFF, static_cast<size_t>(s->pitch));
    s->visible_pixels = page;
    std::memset(s->dirty, 1, static_cast<size_t>(s->height));
    end_draw();
}

TEST_F(SdlConcurrency, DrawingAndFlippingWhileTheWindowRefreshes) {
    set_screen_mode(18, 32, 3, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr) << "no SDL screen";
    ASSERT_STREQ(s->driver->name, "SDL");
    for (int frame = 0; frame < 150; ++frame) {
        draw_and_flip(s, frame);
        // Drawing onto the visible page, line by line.
        for (int y = 0; y < s->height; y += 40) {
            begin_draw();
            std::memset(s->visible_pixels + static_cast<size_t>(y) * s->pitch, 0x40, 64);
            s->dirty[y] = 1;
            end_draw();
        }
        key_down(30);
        key_waiting();
        int x, y, wheel, buttons;
        s->driver->get_mouse(&x, &y, &wheel, &buttons);
        s->driver->set_mouse(frame % 640, frame % 480, frame % 3 - 1);
        if (frame % 25 == 0) s->driver->set_window_title(("frame " + std::to_string(frame)).c_str());
        s->driver->wait_vsync();
        breathe();
    }
}

TEST_F(SdlConcurrency, PaletteChangesWhileTheWindowRefreshes) {
    set_screen_mode(13, 0, 2, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    for (int frame = 0; frame < 100; ++frame) {
        begin_draw();
        for (int i = 0; i < 256; ++i) {
            const int c = (i + frame) & 0xFF;
            s->device_palette[i] = static_cast<uint32_t>(c | c << 8 | c << 16);
            s->driver->set_palette(i, c, c, c);
        }
        std::memset(s->dirty, 1, static_cast<size_t>(s->height));
        end_draw();
        draw_and_flip(s, frame);
        breathe();
    }
}

TEST_F(SdlConcurrency, ScreensOpenedAndClosedInARow) {
    const int modes[][2] = {{18, 32}, {13, 0}, {2, 0}, {18, 16}, {12, 0}, {18, 32}};
    for (const auto& m : modes) {
        set_screen_mode(m[0], m[1], 2, 0, 0);
        ScreenContext* s = current_screen();
        ASSERT_NE(s, nullptr) << "mode " << m[0];
        ASSERT_STREQ(s->driver->name, "SDL");
        for (int frame = 0; frame < 10; ++frame) {
            draw_and_flip(s, frame);
            breathe();
        }
    }
}

}  // namespace
