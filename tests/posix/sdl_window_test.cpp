// Event handling of the SDL window layer, without a display: SDL events in,
// key codes in the key queue, mouse state, activation and the full-screen
// switch out.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "graphics/display/sdl/window.h"
#include "support/memory_console.h"
#include "support/screen.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using namespace vq::sdl;

// Builds an SDL key-down event; a nonzero repeat marks it as an auto-repeat.
SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = 0, int repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The event is zero-initialised and the copy is limited to one byte less than the buffer, so the
// text always ends in a terminator.
SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event button(Uint8 which, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A flipped event reports its y with the opposite sign, as SDL does under natural scrolling.
SDL_Event wheel(int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Counts calls to counting_switch, the screen switch that open installs into window_state. Each
// call made while switch_failures is positive uses up one failure and returns -1.
int switch_calls;
int switch_failures;  // the next calls that fail
int counting_switch() {
    ++switch_calls;
    if (switch_failures > 0) {
        --switch_failures;
        return -1;
    }
    return 0;
}

// Every test runs against a null screen with 18, 32, 1 and a window state of 640x480 at 32 bits.
// The window state points at that screen, uses the counting switch and starts active.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = vqtest::open_null_screen(18, 32, 1);
        ASSERT_NE(s, nullptr);
        open(0);
    }
    void TearDown() override {
        // The window state is emptied before the screen is closed, so no pointer to the closed
        // screen stays in window_state.
        reset_window_state("", 0, 0, 0, 0, 0);
        set_screen_mode(0, 0, 0, 0, 0);
        while (pop_key()) {
        }
    }
    // Tests call open again for each case. It resets the window state, rewires the screen, the
    // switch hook and the active flag, and zeroes the counters and the key queue, so no case sees
    // what the previous one left.
    void open(int flags) {
        reset_window_state("test", 640, 480, 32, 0, flags);
        window_state.screen = s;
        window_state.switch_screen = counting_switch;
        window_state.active = 1;
        switch_calls = switch_failures = 0;
        while (pop_key()) {
        }
    }
    // Drains the key queue in order; pop_key returns 0 once the queue is empty.
    static std::vector<int> queued() {
        std::vector<int> codes;
        while (int c = pop_key()) codes.push_back(c);
        return codes;
    }
    vqtest::MemoryConsoleScope console;  // US layout for the key translation
    ScreenContext* s = nullptr;
};

// One scenario: the SDL events handed to handle_event, and the key codes the queue must then hold,
// in order.
struct KeyCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<int> codes;
};

// A key without a character posts its scan code shifted left by 8 and ORed with 0xFF: F1 (scan
// 0x3B) posts 0x3BFF and Alt+A (scan 0x1E) posts 0x1EFF. A key down followed by a text event posts
// one code, not two. Ctrl+A posts 1 without any text event, while Ctrl+1 and Alt+Shift+1 post
// nothing at all. A window close request and Alt+F4 both post 0x6BFF.
TEST_F(SdlWindowTest, KeyEventsPostKeyCodes) {
    const KeyCase cases[] = {
        {"F1", {key_down(SDL_SCANCODE_F1, SDLK_F1)}, {0x3BFF}},
        {"F1 held: every repeat posts", {key_down(SDL_SCANCODE_F1, SDLK_F1), key_down(SDL_SCANCODE_F1, SDLK_F1, 0, 1)}, {0x3BFF, 0x3BFF}},
        {"up arrow", {key_down(SDL_SCANCODE_UP, SDLK_UP)}, {0x48FF}},
        {"keypad 8 without NumLock", {key_down(SDL_SCANCODE_KP_8, SDLK_KP_8)}, {0x48FF}},
        {"keypad 8 with NumLock", {key_down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), text("8")}, {'8'}},
        {"letter", {key_down(SDL_SCANCODE_A, 'a'), text("a")}, {'a'}},
        {"Alt+A: the extended code, not the letter", {key_down(SDL_SCANCODE_A, 'a', KMOD_LALT), text("a")}, {0x1EFF}},
        {"Alt+Shift+1 gives nothing", {key_down(SDL_SCANCODE_1, '1', KMOD_LALT | KMOD_LSHIFT), text("!")}, {}},
        {"Ctrl+A", {key_down(SDL_SCANCODE_A, 'a', KMOD_LCTRL)}, {1}},
        {"Ctrl+1 types nothing", {key_down(SDL_SCANCODE_1, '1', KMOD_RCTRL), text("1")}, {}},
        {"AltGr types its character", {key_down(SDL_SCANCODE_Q, 'q', KMOD_MODE), text("@")}, {'@'}},
        {"Escape", {key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {27}},
        {"Enter", {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {13}},
        {"keypad Enter", {key_down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {13}},
        {"Ctrl+Enter", {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL)}, {10}},
        {"Shift+Tab: the extended code alone", {key_down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT)}, {0x0FFF}},
        {"Tab", {key_down(SDL_SCANCODE_TAB, SDLK_TAB)}, {9}},
        {"Alt+F4 posts the close key", {key_down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)}, {0x6BFF}},
        {"Shift alone", {key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
        {"unknown key", {key_down(SDL_SCANCODE_F13, SDLK_F13)}, {}},
        {"text in code page 437", {text("\xC3\xA9\xE2\x96\x91")}, {0x82, 0xB0}},
        {"text without a code page 437 form", {text("\xE2\x82\xAC")}, {'?'}},
        {"close request", {window_event(SDL_WINDOWEVENT_CLOSE)}, {0x6BFF}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        open(0);
        for (const SDL_Event& e : c.events) handle_event(e);
        EXPECT_EQ(queued(), c.codes);
    }
}

// Alt+Enter toggles kScreenFullScreen through switch_screen. It makes no call when kScreenNoSwitch
// is set, when the window is inactive or on an auto-repeat. When a switch fails, a second call
// goes back, which leaves 2 calls and the flags at 0.
TEST_F(SdlWindowTest, AltEnterSwitchesScreenUnlessForbidden) {
    struct Case {
        const char* name;
        int flags;
        bool active;
        int repeat;
        int failures;
        int want_calls;
        int want_flags;
    };
    const Case cases[] = {
        {"window to full screen", 0, true, 0, 0, 1, kScreenFullScreen},
        {"full screen to window", kScreenFullScreen, true, 0, 0, 1, 0},
        {"no switching", kScreenNoSwitch, true, 0, 0, 0, kScreenNoSwitch},
        {"inactive", 0, false, 0, 0, 0, 0},
        {"auto-repeat does not switch again", 0, true, 1, 0, 0, 0},
        {"failed switch goes back", 0, true, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.flags);
        window_state.active = c.active;
        switch_failures = c.failures;
        // A known palette and cleared dirty lines let the test see whether a switch sent the
        // palette again (entry 7 must read 7 × 0x010203) and marked every line for redrawing.
        for (int i = 0; i < 256; ++i) s->device_palette[i] = static_cast<uint32_t>(i * 0x010203);
        std::memset(s->dirty, 0, 480);
        handle_event(key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, c.repeat));
        EXPECT_EQ(switch_calls, c.want_calls);
        EXPECT_EQ(window_state.flags.load(), c.want_flags);
        EXPECT_TRUE(queued().empty()) << "Alt+Enter is never a key";
        if (c.want_calls > 0) {
            EXPECT_EQ(window_state.palette.entries[7].load(), 7u * 0x010203) << "palette sent again";
            EXPECT_EQ(window_state.palette.changed.load(), 1);
            // The first and last of the 480 lines must both be dirty, so the sum is 2.
            EXPECT_EQ(s->dirty[0] + s->dirty[479], 2) << "every line redrawn";
            EXPECT_EQ(window_state.active.load(), 1);
        } else {
            EXPECT_EQ(s->dirty[0], 0);
        }
    }
}

TEST_F(SdlWindowTest, MaximiseSwitchesToFullScreen) {
    handle_event(window_event(SDL_WINDOWEVENT_MAXIMIZED));
    EXPECT_EQ(switch_calls, 1);
    EXPECT_EQ(window_state.flags.load(), kScreenFullScreen);
    // Reopening with kScreenNoSwitch resets switch_calls to 0, so the next check counts only calls
    // from this maximise.
    open(kScreenNoSwitch);
    handle_event(window_event(SDL_WINDOWEVENT_MAXIMIZED));
    EXPECT_EQ(switch_calls, 0);
}

// Losing focus makes the window inactive, clears every key state, marks all 480 lines dirty and
// hides the mouse. Regaining focus restores the mouse but drops the left button pressed before, so
// no button stays stuck.
TEST_F(SdlWindowTest, ActivationClearsKeysAndButtonsAndRedraws) {
    handle_event(window_event(SDL_WINDOWEVENT_ENTER));
    handle_event(button(SDL_BUTTON_LEFT, true, 10, 10));
    std::memset(s->key_states, 1, 128);
    std::memset(s->dirty, 0, 480);
    handle_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(window_state.active.load(), 0);
    int x, y, w, b;
    EXPECT_EQ(get_mouse(&x, &y, &w, &b), -1) << "no mouse while inactive";
    for (int i = 0; i < 128; ++i) ASSERT_EQ(s->key_states[i], 0) << i;
    for (int i = 0; i < 480; ++i) ASSERT_EQ(s->dirty[i], 1) << i;
    handle_event(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(window_state.active.load(), 1);
    ASSERT_EQ(get_mouse(&x, &y, &w, &b), 0);
    EXPECT_EQ(b, 0) << "buttons held across the switch are forgotten";
}

// After the left, middle and X1 buttons go down b is 5, and after the left is released it is 4, so
// the left button has the bit value 1. The position comes from the latest event, the button event
// at 101,51, and not from the motion event before it.
TEST_F(SdlWindowTest, MouseStateFromEvents) {
    int x = -7, y = -7, w = -7, b = -7;
    EXPECT_EQ(get_mouse(&x, &y, &w, &b), -1) << "pointer not in the window yet";
    handle_event(window_event(SDL_WINDOWEVENT_ENTER));
    handle_event(motion(100, 50));
    handle_event(button(SDL_BUTTON_LEFT, true, 101, 51));
    handle_event(button(SDL_BUTTON_MIDDLE, true, 101, 51));
    handle_event(button(SDL_BUTTON_X1, true, 101, 51));
    handle_event(wheel(1));
    handle_event(wheel(3));
    handle_event(wheel(-2));
    handle_event(wheel(-1, true));  // flipped: a turn away from the user
    handle_event(wheel(0));         // sideways: not the wheel counter
    ASSERT_EQ(get_mouse(&x, &y, &w, &b), 0);
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 51);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(b, 5);
    handle_event(button(SDL_BUTTON_LEFT, false, 101, 51));
    ASSERT_EQ(get_mouse(nullptr, nullptr, nullptr, &b), 0);
    EXPECT_EQ(b, 4);
    // Outside the picture (the letterbox of a larger window): no position,
    // and the buttons are forgotten.
    handle_event(motion(640, 10));
    // x 640 is one pixel past the 640-wide picture (0 to 639), so in a window the pointer counts
    // as outside.
    EXPECT_EQ(get_mouse(&x, &y, &w, &b), -1);
    handle_event(motion(5, 5));
    ASSERT_EQ(get_mouse(&x, &y, &w, &b), 0);
    EXPECT_EQ(b, 0);
    handle_event(window_event(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(get_mouse(&x, &y, &w, &b), -1);
}

// In full screen, a position outside the picture is clamped to its edges (700 gives 639, -5 gives
// 0) instead of counting as outside.
TEST_F(SdlWindowTest, FullScreenMouseIsClamped) {
    open(kScreenFullScreen);
    handle_event(motion(700, -5));
    int x, y, w, b;
    ASSERT_EQ(get_mouse(&x, &y, &w, &b), 0);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
}

// warp_request packs x into the high 32 bits and y into the low bits, with -1 meaning no request.
// The third argument of set_mouse hides the cursor at 0, shows it when positive and leaves it
// unchanged when negative. A cursor request is made only when the visibility actually changes.
TEST_F(SdlWindowTest, SetMouseClampsAndRequestsOnce) {
    set_mouse(1000, -3, -1);
    // 1000 is clamped to 639 and -3 to 0, giving 639 shifted left by 32, ORed with 0.
    EXPECT_EQ(window_state.warp_request.load(), int64_t{639} << 32);
    EXPECT_EQ(window_state.cursor_request.load(), -1);
    int x, y, w, b;
    ASSERT_EQ(get_mouse(&x, &y, &w, &b), 0);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);

    // Setting the request back to -1 makes any write by the next call visible.
    window_state.warp_request = -1;
    set_mouse(-1, 200, 0);
    EXPECT_EQ(window_state.warp_request.load(), -1) << "x < 0 leaves the pointer";
    EXPECT_EQ(window_state.cursor_request.load(), 0);
    window_state.cursor_request = -1;
    set_mouse(-1, 0, 0);
    EXPECT_EQ(window_state.cursor_request.load(), -1) << "already hidden";
    set_mouse(-1, 0, 5);
    EXPECT_EQ(window_state.cursor_request.load(), 1);
    window_state.cursor_request = -1;
    set_mouse(-1, 0, -1);
    EXPECT_EQ(window_state.cursor_request.load(), -1);
    set_mouse(20, 900, -1);
    // y 900 is clamped to 479, the last of the 480 lines.
    EXPECT_EQ(window_state.warp_request.load(), int64_t{20} << 32 | 479);
}

// Indices outside 0 to 255 leave the store and its changed flag alone. A component keeps only its
// low byte, so 300 becomes 44, and an entry packs red, green and blue as r, g shifted by 8 and b
// shifted by 16.
TEST_F(SdlWindowTest, PaletteStore) {
    window_state.palette.changed = 0;
    set_palette(256, 1, 2, 3);
    set_palette(-1, 1, 2, 3);
    EXPECT_EQ(window_state.palette.changed.load(), 0) << "indices outside 0-255 are ignored";
    set_palette(5, 300, 2, 255);
    EXPECT_EQ(window_state.palette.entries[5].load(), 44u | 2u << 8 | 255u << 16);
    EXPECT_EQ(window_state.palette.changed.load(), 1);
}

}  // namespace
