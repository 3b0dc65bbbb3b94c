// Screen set-up: the context that set_screen_mode builds, bad arguments, and
// the driver choice passes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "graphics/display/driver_list.h"
#include "graphics/screen_state.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// Each test starts with the driver variable set to "null" and ends by setting mode 0, which closes
// the screen, and clearing the error code, so no test leaves a screen or a code behind.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { vqtest::set_driver_variable("null"); }
    void TearDown() override { set_screen_mode(0, 0, 0, 0, 0); set_error_code(0); }
};

// Mode 18 at depth 32: 640 by 480 at 4 bytes a pixel gives a pitch of 640 × 4 = 2560, 480 / 16 =
// 30 text rows with the 16-pixel font, and each page of 640 × 480 × 4 = 1228800 bytes must start
// zeroed.
TEST_F(ScreenTest, Mode18Depth32ThreePages) {
    set_screen_mode(18, 32, 3, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mode, 18);
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
    EXPECT_EQ(s->depth, 32);
    EXPECT_EQ(s->bytes_per_pixel, 4);
    EXPECT_EQ(s->pitch, 2560);
    EXPECT_EQ(s->target_pitch, 2560);
    EXPECT_EQ(s->color_mask, 0xFFFFFFFFu);
    EXPECT_EQ(s->fg_color, 0xFFFFFFFFu);
    EXPECT_EQ(s->bg_color, 0u);
    EXPECT_EQ(s->page_count, 3);
    EXPECT_EQ(s->work_page, 0);
    EXPECT_EQ(s->visible_pixels, s->pages[0]);
    EXPECT_EQ(s->lines[479], s->pages[0] + 479 * 2560);
    EXPECT_EQ(s->lines_capacity, 480);
    EXPECT_EQ(s->clip_w, 640);
    EXPECT_EQ(s->clip_h, 480);
    EXPECT_EQ(s->text_columns, 80);
    EXPECT_EQ(s->text_rows, 30);
    EXPECT_EQ(s->font->height, 16u);
    EXPECT_STREQ(s->driver->name, "Null");
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 1228800; ++i) ASSERT_EQ(s->pages[p][i], 0) << p << ":" << i;
    // The runtime hooks are set while a screen is open and cleared again by mode 0.
    EXPECT_NE(runtime_hooks.set_colors, nullptr);
    EXPECT_NE(runtime_hooks.clear_screen, nullptr);
    set_screen_mode(0, 0, 0, 0, 0);
    EXPECT_EQ(current_screen(), nullptr);
    EXPECT_EQ(runtime_hooks.set_colors, nullptr);
}

struct DepthCase {
    // A requested mode, depth and flags, with the depth, bytes per pixel and colour mask the
    // screen must settle on.
    int mode, depth, flags, want_depth, want_bpp;
    uint32_t want_mask;
};

TEST_F(ScreenTest, DepthSettling) {
    const DepthCase cases[] = {
        {13, 32, 0, 8, 1, 0xFF},      // modes up to 13 ignore the depth
        {18, 24, 0, 32, 4, 0xFFFFFFFF},
        {18, 12, 0, 8, 1, 0xFF},      // not an honoured depth
        {18, 8, 2, 16, 2, 0xFFFF},    // flag bit 1 raises to 16
        {18, 15, 0, 16, 2, 0xFFFF},
        {1, 0, 0, 2, 1, 3},
        {11, 0, 0, 1, 1, 1},
        {12, 0, 0, 4, 1, 15},
        {12, 8, -2, 4, 1, 15},        // negative flags: bit 1 is not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        // Any negative flags value is passed as -1.
        set_screen_mode(c.mode, c.depth, 1, c.flags < 0 ? -1 : c.flags, 0);
        ScreenContext* s = current_screen();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->depth, c.want_depth);
        EXPECT_EQ(s->bytes_per_pixel, c.want_bpp);
        EXPECT_EQ(s->color_mask, c.want_mask);
        // The foreground starts at 15 at depth 8 and at the full colour mask otherwise, e.g. 3 for
        // mode 1 at depth 2.
        EXPECT_EQ(s->fg_color, c.want_depth == 8 ? 15u : c.want_mask);
    }
}

TEST_F(ScreenTest, BadModesLeaveTheScreen) {
    set_screen_mode(13, 0, 1, 0, 0);
    ScreenContext* before = current_screen();
    ASSERT_NE(before, nullptr);
    // Each rejected mode sets the error code to 1 and keeps the very same screen pointer.
    for (int mode : {3, 4, 5, 6, 22, -1, -5, 1000}) {
        set_error_code(0);
        set_screen_mode(mode, 0, 1, 0, 0);
        EXPECT_EQ(error_code(), 1) << mode;
        EXPECT_EQ(current_screen(), before) << mode;
    }
}

TEST_F(ScreenTest, TitleIsTheExecutableNameWithoutExtension) {
    // The title is taken from the running executable, so it depends on this test binary's name.
    EXPECT_STREQ(window_title(), "screen_test");
}

TEST_F(ScreenTest, PagesBelowOneMeanOne) {
    // A page count of 0 or any negative count opens one page.
    for (int pages : {0, -5}) {
        set_screen_mode(13, 0, pages, 0, 0);
        ASSERT_NE(current_screen(), nullptr);
        EXPECT_EQ(current_screen()->page_count, 1);
    }
}

// A fake driver that records every init it receives and refuses them all,
// except where told to accept.
struct Attempt {
    // One init call seen by a fake driver: the driver's name and the height, refresh and flags it
    // was given.
    std::string name;
    int height, refresh, flags;
};
// Shared by the fakes and DriverChoiceTest; SetUp resets attempts, accept_name and exits but not
// accept_flags, and with accept_name empty every init is refused because no fake has an empty
// name.
std::vector<Attempt> attempts;
std::string accept_name;
int accept_flags = -100;
int exits = 0;

template <int N>
int fake_init(const char*, int, int height, int, int refresh, int flags);
template <int N>
struct Fake {
    static DisplayDriver driver;
};
const char* const fake_names[] = {"DirectX", "GDI", "OpenGL"};
template <int N>
int fake_init(const char*, int, int height, int, int refresh, int flags) {
    // Each call is recorded; it succeeds with 0 only when both the driver's name and the flags
    // match what the test accepts, else it returns -1.
    attempts.push_back({fake_names[N], height, refresh, flags});
    return (accept_name == fake_names[N] && flags == accept_flags) ? 0 : -1;
}
// Counts exits; the unset test expects 12, matching its 12 refused inits.
void fake_exit() { ++exits; }
void fake_nop() {}
void fake_palette(int, int, int, int) {}
template <int N>
DisplayDriver Fake<N>::driver = {.name = fake_names[N],
                                 .init = fake_init<N>,
                                 .exit = fake_exit,
                                 .lock = fake_nop,
                                 .unlock = fake_nop,
                                 .set_palette = fake_palette};
// Null-terminated, and the order here is the order of the attempts the tests expect.
const DisplayDriver* const fake_list[] = {&Fake<0>::driver, &Fake<1>::driver, &Fake<2>::driver,
                                          nullptr};

// Swaps the driver list for the fakes without calling ScreenTest::SetUp, so each test sets the
// driver variable itself; TearDown closes the screen, restores the default list with nullptr and
// unsets the variable.
class DriverChoiceTest : public ScreenTest {
protected:
    void SetUp() override {
        attempts.clear();
        accept_name.clear();
        exits = 0;
        set_driver_list(fake_list);
    }
    void TearDown() override {
        ScreenTest::TearDown();
        set_driver_list(nullptr);
        unset();
    }
    static void set(const char* v) { vqtest::set_driver_variable(v); }
    static void unset() { vqtest::set_driver_variable(nullptr); }
    // Formats the attempts as name/refresh/flags, each followed by a space.
    static std::string order() {
        std::string s;
        for (auto& a : attempts)
            s += a.name + "/" + std::to_string(a.refresh) + "/" + std::to_string(a.flags) + " ";
        return s;
    }
};

TEST_F(DriverChoiceTest, NullChosenWithoutCallingAnything) {
    // Any letter case of "null" picks the Null driver, and so do flags of -1 even when GDI is
    // asked for, all without calling a single init.
    for (const char* v : {"null", "NULL", "Null"}) {
        set(v);
        set_screen_mode(18, 32, 1, 0, 60);
        ASSERT_NE(current_screen(), nullptr) << v;
        EXPECT_STREQ(current_screen()->driver->name, "Null");
    }
    set("GDI");
    set_screen_mode(18, 32, 1, -1, 60);  // flags -1 win over VQGFX
    ASSERT_NE(current_screen(), nullptr);
    EXPECT_STREQ(current_screen()->driver->name, "Null");
    EXPECT_TRUE(attempts.empty());
}

TEST_F(DriverChoiceTest, UnsetTriesEveryDriverThenFlipsFullScreen) {
    unset();
    // Unset: each driver is tried at refresh 70 then 0, the whole list with flags 0, then again
    // with flags 1; every refusal is followed by an exit, and mode 2's 200 lines reach init as
    // height 400.
    set_screen_mode(2, 0, 1, 0, 70);
    EXPECT_EQ(current_screen(), nullptr);
    EXPECT_EQ(error_code(), 1);
    EXPECT_EQ(order(),
              "DirectX/70/0 DirectX/0/0 GDI/70/0 GDI/0/0 OpenGL/70/0 OpenGL/0/0 "
              "DirectX/70/1 DirectX/0/1 GDI/70/1 GDI/0/1 OpenGL/70/1 OpenGL/0/1 ");
    EXPECT_EQ(exits, 12);
    for (auto& a : attempts) EXPECT_EQ(a.height, 400);  // mode 2: 200 lines shown twice
    EXPECT_EQ(runtime_hooks.set_colors, nullptr);       // hooks emptied again
}

TEST_F(DriverChoiceTest, NamedDriverWithFullScreen) {
    set("gdi");
    accept_name = "DirectX";
    accept_flags = 0;  // windowed DirectX is the first that works
    set_screen_mode(18, 32, 1, 1, 0);
    ASSERT_NE(current_screen(), nullptr);
    EXPECT_STREQ(current_screen()->driver->name, "DirectX");
    EXPECT_EQ(order(),
              "GDI/0/1 GDI/0/1 "
              "DirectX/0/1 DirectX/0/1 GDI/0/1 GDI/0/1 OpenGL/0/1 OpenGL/0/1 "
              "GDI/0/1 GDI/0/1 "
              "DirectX/0/0 ");
}

TEST_F(DriverChoiceTest, NameOfNoDriverMakesTheUnrestrictedAttempts) {
    set("nosuch");
    set_screen_mode(18, 32, 1, 0, 0);
    EXPECT_EQ(current_screen(), nullptr);
    EXPECT_EQ(order(),
              "DirectX/0/0 DirectX/0/0 GDI/0/0 GDI/0/0 OpenGL/0/0 OpenGL/0/0 "
              "DirectX/0/1 DirectX/0/1 GDI/0/1 GDI/0/1 OpenGL/0/1 OpenGL/0/1 ");
}

// A driver that VQGFX asks for and that does not show the screen: the choice
// goes on as before, and one line on the error stream says why. Nothing is
// said when no variable asked for a driver or the one asked for is used.
TEST_F(DriverChoiceTest, SaysWhyTheDriverAskedForIsNotUsed) {
    // One row: the driver variable (null means unset), the screen flags, the fake that accepts
    // with them (empty means none does), and the exact text expected on the error stream.
    struct Case {
        const char* vqgfx;  // null: unset
        int flags;
        const char* accept;  // the fake driver that opens (with these flags)
        const char* said;
    } cases[] = {
        {"OpenGL", 0, "GDI",
         "VQGFX=OpenGL: it serves only screens that ask for OpenGL (screen flag 2); using GDI instead\n"},
        {"GDI", kScreenOpenGL, "OpenGL",
         "VQGFX=GDI: this screen asks for OpenGL, which only the OpenGL driver serves; using OpenGL "
         "instead\n"},
        {"nosuch", 0, "DirectX", "VQGFX=nosuch: no display driver has that name; using DirectX instead\n"},
        {"DirectX", 0, "GDI", "VQGFX=DirectX: it could not open this screen; using GDI instead\n"},
        {"DirectX", 0, "", "VQGFX=DirectX: it could not open this screen; no display could be opened\n"},
        {"gdi", 0, "GDI", ""},
        {nullptr, 0, "GDI", ""},
        {nullptr, 0, "", ""},
        {"", 0, "GDI", ""},
        {"null", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vqgfx ? c.vqgfx : "(unset)") << " flags " << c.flags);
        if (c.vqgfx)
            set(c.vqgfx);
        else
            unset();
        accept_name = c.accept;
        accept_flags = c.flags;
        testing::internal::CaptureStderr();
        set_screen_mode(18, 32, 1, c.flags, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        // A screen must open when some fake accepts or when "null" is asked for.
        EXPECT_EQ(current_screen() != nullptr, *c.accept != 0 || (c.vqgfx && std::string(c.vqgfx) == "null"));
        // Closed after each row so the next starts with no screen open.
        set_screen_mode(0, 0, 0, 0, 0);
    }
}

}  // namespace
