// Keyboard translation of the SDL window layer: SDL scancodes to PC keys, the
// character of a key press, the key-state table and text to code page 437.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "graphics/display/key_states.h"
#include "graphics/display/sdl/keyboard.h"
#include "runtime/console_backend.h"

namespace {

using namespace vq::sdl;

// One row for key_info: the SDL scancode, the key the active layout reports for it and the NumLock
// state go in; the expected PC scan code, virtual key and extended flag come out.
struct KeyCase {
    SDL_Scancode scancode;
    SDL_Keycode layout_key;
    bool numlock;
    int scan, vk;
    bool extended;
};

// The scan code follows the physical position and the virtual key follows the layout for letters.
// On AZERTY, position Q gives scan 0x10 but vk 'A', while the digit row keeps '1' despite
// reporting '&'. Keypad keys share scan codes with the cursor block and differ by NumLock and the
// extended flag: keypad 8 gives vk Up without NumLock and Numpad0+8 with it.
TEST(SdlKeyboard, KeyInfo) {
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, 'a', false, 0x1E, 'A', false},
        {SDL_SCANCODE_Q, 'a', false, 0x10, 'A', false},  // AZERTY: position Q, letter A
        {SDL_SCANCODE_1, '&', false, 0x02, '1', false},  // AZERTY digit row keeps its key
        {SDL_SCANCODE_0, '0', false, 0x0B, '0', false},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 0x01, vq::kVkEscape, false},
        {SDL_SCANCODE_UP, SDLK_UP, false, 0x48, vq::kVkUp, true},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, false, 0x48, vq::kVkUp, false},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, true, 0x48, vq::kVkNumpad0 + 8, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 0x53, vq::kVkDecimal, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 0x53, vq::kVkDelete, false},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, 0x1C, vq::kVkReturn, true},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, 0x35, vq::kVkDivide, true},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, 0x1D, vq::kVkControl, true},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, 0x1D, vq::kVkControl, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, 0x36, vq::kVkShift, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, false, 0x38, vq::kVkMenu, true},
        {SDL_SCANCODE_F10, SDLK_F10, false, 0x44, vq::kVkF10, false},
        {SDL_SCANCODE_F11, SDLK_F11, false, 0x57, vq::kVkF11, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, false, 0x45, vq::kVkNumlock, true},
        {SDL_SCANCODE_F13, SDLK_F13, false, 0, 0, false},  // unknown to a PC keyboard
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        const KeyInfo k = key_info(c.scancode, c.layout_key, c.numlock);
        EXPECT_EQ(k.scan, c.scan);
        // A scan of 0 means the key has no PC counterpart, so its vk and extended flag are not
        // checked.
        if (c.scan == 0) continue;
        EXPECT_EQ(k.vk, c.vk);
        EXPECT_EQ(k.extended, c.extended);
    }
    // Scancodes below 0 or at SDL_NUM_SCANCODES must also give scan 0, so key_info has to check
    // the range before it indexes anything.
    EXPECT_EQ(key_info(static_cast<SDL_Scancode>(-1), 0, false).scan, 0);
    EXPECT_EQ(key_info(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), 0, false).scan, 0);
}

// One row for key_character: the modifier mask goes in with the key and the expected character
// code comes out, where 0 means the key types nothing.
struct CharCase {
    SDL_Scancode scancode;
    SDL_Keycode layout_key;
    uint16_t mod;
    int ch;
};

// Ctrl+letter gives the letter's alphabet position ('z' gives 26). Caps and Shift together cancel,
// and Ctrl with Alt gives 0. Ctrl also changes Enter to 10, Backspace to 127 and '[' to 27.
TEST(SdlKeyboard, KeyCharacter) {
    const CharCase cases[] = {
        {SDL_SCANCODE_A, 'a', 0, 'a'},
        {SDL_SCANCODE_A, 'a', KMOD_LSHIFT, 'A'},
        {SDL_SCANCODE_A, 'a', KMOD_CAPS, 'A'},
        {SDL_SCANCODE_A, 'a', KMOD_CAPS | KMOD_RSHIFT, 'a'},
        {SDL_SCANCODE_A, 'a', KMOD_LCTRL, 1},
        {SDL_SCANCODE_Z, 'z', KMOD_RCTRL, 26},
        {SDL_SCANCODE_A, 'a', KMOD_LALT, 'a'},  // Alt leaves the character
        {SDL_SCANCODE_A, 'a', KMOD_LCTRL | KMOD_LALT, 0},
        {SDL_SCANCODE_1, '1', 0, '1'},
        {SDL_SCANCODE_1, '1', KMOD_LSHIFT, '!'},
        {SDL_SCANCODE_SLASH, '/', KMOD_LSHIFT, '?'},
        {SDL_SCANCODE_1, '1', KMOD_LCTRL, 0},
        {SDL_SCANCODE_LEFTBRACKET, '[', KMOD_LCTRL, 27},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, 10},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, 127},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, 9},
        {SDL_SCANCODE_SPACE, ' ', 0, ' '},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 0},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, '8'},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 0},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, '-'},
        {SDL_SCANCODE_2, 0xE9, 0, 0xE9},  // a Latin-1 key of another layout
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.scancode) << " mod " << c.mod);
        // NumLock is taken from the same mask that goes to key_character, so the KeyInfo and the
        // character agree: keypad 8 gives '8' with KMOD_NUM and 0 without it.
        const KeyInfo k = key_info(c.scancode, c.layout_key, c.mod & KMOD_NUM);
        EXPECT_EQ(key_character(k, c.layout_key, c.mod), c.ch);
    }
}

TEST(SdlKeyboard, ControlKeyState) {
    using namespace vq;
    EXPECT_EQ(control_key_state(0, false), 0);
    EXPECT_EQ(control_key_state(KMOD_LSHIFT, false), static_cast<int>(kShift));
    EXPECT_EQ(control_key_state(KMOD_LCTRL, false), static_cast<int>(kLeftCtrl));
    // A right-hand Ctrl or Alt also sets the left bit, as the common key is down.
    EXPECT_EQ(control_key_state(KMOD_RCTRL, false), static_cast<int>(kLeftCtrl | kRightCtrl));
    EXPECT_EQ(control_key_state(KMOD_RALT, false), static_cast<int>(kLeftAlt | kRightAlt));
    // The second argument adds kEnhancedKey, while the NumLock and CapsLock modifiers add nothing
    // to the result of this call.
    EXPECT_EQ(control_key_state(KMOD_LALT | KMOD_NUM | KMOD_CAPS, true),
              static_cast<int>(kLeftAlt | kEnhancedKey));
}

// Because previous starts at 0 and each row must be strictly greater, this check also rules out
// duplicate rows and a row for scan code 0.
TEST(SdlKeyboard, ScanKeyTableRows) {
    int previous = 0;
    for (const vq::display::ScanKeyRow& row : vq::display::scan_key_table) {
        EXPECT_GT(row.scan_code, previous) << "rows in scan-code order, each once";
        EXPECT_LT(row.scan_code, 128);
        EXPECT_NE(row.scan_code, 74);
        EXPECT_NE(row.scan_code, 76);
        EXPECT_NE(row.virtual_key, 0);
        previous = row.scan_code;
    }
}

// Scancodes held down in SDL's state array, and the scan-code entries of the 128-entry table that
// must read 1 as a result.
struct StateCase {
    std::vector<SDL_Scancode> down;
    std::vector<int> set;  // key-state entries that must read 1; all others 0
};

// The output is pre-filled with 0xEE so the test can tell entries fill_key_states writes from ones
// it leaves alone: only scan codes that have a row in scan_key_table are written. Each case runs
// with NumLock off and on and must give the same result, so keypad 7 and Home both set 71 either
// way.
TEST(SdlKeyboard, FillKeyStates) {
    const StateCase cases[] = {
        {{}, {}},
        {{SDL_SCANCODE_A}, {30}},
        // Either Shift holds the common Shift key, which both rows read.
        {{SDL_SCANCODE_RSHIFT}, {42, 54}},
        {{SDL_SCANCODE_RCTRL}, {29}},
        {{SDL_SCANCODE_RALT, SDL_SCANCODE_F12}, {56, 88}},
        {{SDL_SCANCODE_KP_7}, {71}},
        {{SDL_SCANCODE_HOME}, {71}},
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_ENTER}, {77, 28}},
        {{SDL_SCANCODE_KP_MINUS}, {12}},
        {{SDL_SCANCODE_KP_DIVIDE}, {53}},
        {{SDL_SCANCODE_KP_PERIOD}, {83}},
        {{SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI, SDL_SCANCODE_APPLICATION}, {125, 126, 127}},
        {{SDL_SCANCODE_KP_5, SDL_SCANCODE_F13}, {}},  // keys without a row
    };
    for (bool numlock : {false, true}) {
        for (const StateCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "numlock " << numlock << " first key "
                                            << (c.down.empty() ? "none" : SDL_GetScancodeName(c.down[0])));
            // This mimics SDL's keyboard state array, which is indexed by scancode and has one
            // byte per key.
            uint8_t sdl[SDL_NUM_SCANCODES] = {};
            for (SDL_Scancode sc : c.down) sdl[sc] = 1;
            uint8_t states[128];
            std::memset(states, 0xEE, sizeof states);
            fill_key_states(sdl, SDL_NUM_SCANCODES, numlock, states);
            for (int i = 0; i < 128; ++i) {
                bool in_table = false;
                // A linear search of the table for each of the 128 entries, which is enough at
                // this size.
                for (const vq::display::ScanKeyRow& row : vq::display::scan_key_table) in_table |= row.scan_code == i;
                bool want = false;
                for (int s : c.set) want |= s == i;
                if (!in_table) EXPECT_EQ(states[i], 0xEE) << "entry " << i << " is never written";
                else EXPECT_EQ(states[i], want ? 1 : 0) << "entry " << i;
            }
        }
    }
    // A short SDL state array is read only as far as it goes.
    uint8_t short_state[SDL_SCANCODE_B] = {};
    // The array only reaches index SDL_SCANCODE_A, and its length SDL_SCANCODE_B is passed as the
    // count, so fill_key_states must not read at or beyond that index.
    short_state[SDL_SCANCODE_A] = 1;
    uint8_t states[128] = {};
    fill_key_states(short_state, SDL_SCANCODE_B, false, states);
    EXPECT_EQ(states[30], 1);
}

// ASCII passes through unchanged, a code point with a code page 437 form maps to that byte, and
// one without a form (the euro sign, an emoji) maps to '?'.
TEST(SdlKeyboard, UnicodeToCodePage437) {
    const std::pair<uint32_t, int> cases[] = {
        {'A', 'A'},     {' ', ' '},     {'~', '~'},     {0x00C7, 0x80}, {0x00E9, 0x82},
        {0x00DC, 0x9A}, {0x20A7, 0x9E}, {0x00BF, 0xA8}, {0x2591, 0xB0}, {0x2502, 0xB3},
        {0x2588, 0xDB}, {0x03B1, 0xE0}, {0x00DF, 0xE1}, {0x00B5, 0xE6}, {0x221E, 0xEC},
        {0x00B0, 0xF8}, {0x25A0, 0xFE}, {0x00A0, 0xFF}, {0x20AC, '?'},  {0x1F600, '?'},
    };
    for (auto [code_point, byte] : cases)
        EXPECT_EQ(unicode_to_cp437(code_point), byte) << std::hex << code_point;
}

// next_utf8 advances the pointer past each sequence and returns 0 at the terminator. Each
// malformed sequence gives U+FFFD and decoding then resumes: "\xC3" "b" gives U+FFFD then 'b', so
// the byte that breaks a sequence is not swallowed.
TEST(SdlKeyboard, Utf8Decoding) {
    struct Case {
        const char* text;
        std::vector<uint32_t> code_points;
    };
    const Case cases[] = {
        {"a\xC3\xA9z", {'a', 0xE9, 'z'}},
        {"\xE2\x96\x91", {0x2591}},
        {"\xF0\x9F\x98\x80!", {0x1F600, '!'}},
        {"\xC0\x80x", {0xFFFD, 'x'}},                 // overlong
        {"\xED\xA0\x80", {0xFFFD}},                   // surrogate
        {"\xFF" "a", {0xFFFD, 'a'}},                  // not a lead byte
        {"\xE2\x96", {0xFFFD}},                       // cut short by the end
        {"\xC3" "b", {0xFFFD, 'b'}},                  // continuation missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> got;
        const char* p = c.text;
        // The ASSERT_LE stops the loop after 8 code points, so a decoder that fails to advance
        // fails the test instead of hanging it.
        while (uint32_t cp = next_utf8(p)) {
            got.push_back(cp);
            ASSERT_LE(got.size(), 8u);
        }
        EXPECT_EQ(got, c.code_points);
        EXPECT_EQ(*p, 0) << "stops at the end";
    }
}

}  // namespace
