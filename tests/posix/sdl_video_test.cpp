// Which SDL video backend the Linux drivers use: without a named desktop
// display they open no screen (error 1, nothing printed), so the program runs
// on the console; a backend the user names in SDL_VIDEODRIVER is used as it
// is. Also: the window counts as active as soon as the screen is open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "graphics/display/sdl/window.h"
#include "support/screen.h"
#include "vq/vq.h"

// SDL's software renderer keeps a little memory that the leak check cannot
// attribute: leak checking is off here (memory errors still count).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using namespace vq;

// Collects what is written to the standard error stream meanwhile.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(STDERR_FILENO);
        if (file_) dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        if (saved_ >= 0) close(saved_);
        if (file_) std::fclose(file_);
    }
    std::string take() {
        std::fflush(stderr);
        if (saved_ >= 0) dup2(saved_, STDERR_FILENO);
        std::string text;
        if (!file_) return "(no capture)";
        std::rewind(file_);
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        return text;
    }

private:
    FILE* file_ = nullptr;
    int saved_ = -1;
};

class SdlVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // A terminal without a display: an SSH session, a text console, CI.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"})
            unsetenv(name);
        vqtest::set_driver_variable(nullptr);
    }
    void TearDown() override {
        set_screen_mode(0, 0, 0, 0, 0);
        set_error_code(0);
    }
};

struct NoDisplayCase {
    const char* name;
    int flags;
    const char* vqgfx;  // null: unset
};

const NoDisplayCase kNoDisplayCases[] = {
    {"any_driver", 0, nullptr},
    {"sdl_named", 0, "SDL"},
    {"full_screen", 1, nullptr},
    {"opengl", 2, nullptr},
    {"opengl_named", 2, "OpenGL"},
};

class NoDisplay : public SdlVideo, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplay, NoScreenErrorOneAndNothingPrinted) {
    const NoDisplayCase& c = GetParam();
    vqtest::set_driver_variable(c.vqgfx);
    set_error_code(0);
    StderrCapture capture;
    set_screen_mode(18, 32, 1, 0, c.flags);
    const std::string printed = capture.take();
    EXPECT_EQ(current_screen(), nullptr) << "a screen nobody can see";
    EXPECT_EQ(error_code(), kErrIllegalCall);
    if (!c.vqgfx) {
        EXPECT_EQ(printed, "");  // a named driver may say why it was not used
    }
    vqtest::set_driver_variable(nullptr);
}

INSTANTIATE_TEST_SUITE_P(SdlVideo, NoDisplay, ::testing::ValuesIn(kNoDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlVideo, ABackendNamedByTheUserIsUsed) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    set_screen_mode(18, 32, 1, 0, 0);
    ScreenContext* s = current_screen();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->driver->name, "SDL");
}

TEST_F(SdlVideo, AnUnusableNamedBackendFails) {
    setenv("SDL_VIDEODRIVER", "no-such-backend", 1);
    set_error_code(0);
    set_screen_mode(18, 32, 1, 0, 0);
    EXPECT_EQ(current_screen(), nullptr);
    EXPECT_EQ(error_code(), kErrIllegalCall);
}

TEST_F(SdlVideo, WindowIsActiveWhenTheScreenIsOpen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    vqtest::set_driver_variable("SDL");
    for (int i = 0; i < 8; ++i) {
        set_screen_mode(18, 32, 1, 0, 0);
        ASSERT_NE(current_screen(), nullptr);
        EXPECT_EQ(sdl::window_state.active.load(), 1) << "opening " << i;
        set_screen_mode(0, 0, 0, 0, 0);
    }
}

}  // namespace
