// The page's key names as PC keys, the characters they type and the key
// codes the run-time makes of them. The translation is plain C++, so it is
// checked here natively; the browser build runs the same code.
#include <gtest/gtest.h>
#include "runtime/console_backend.h"
#include "runtime/virtual_keys.h"
#include "runtime/web/browser.h"
#include "runtime/web/keyboard.h"
#include "vq/console.h"
#include "vq/keys.h"

namespace {

using namespace vq::browser;

// The key code a key press gives, as the canvas driver computes it.
int key_code(const char* code, uint32_t character, int modifiers) {
    const PcKey key = pc_key(code, modifiers & kModNumLock);
    const int ch = key_character(key, character, modifiers);
    return vq::translate_key_event(static_cast<char>(ch), key.scan, key.vk,
                                   control_key_state(modifiers, key.extended));
}

TEST(WebKeyboard, KeysGiveTheCodesOfThePcKeys) {
    struct Case {
        const char* code;
        uint32_t character;
        int modifiers;
        int expected;
    };
    const Case cases[] = {
        {"KeyA", 'a', 0, 'a'},
        {"KeyA", 'A', kModShift, 'A'},
        {"Digit1", '!', kModShift, '!'},
        {"Enter", 0, 0, vq::kKeyEnter},
        {"NumpadEnter", 0, 0, vq::kKeyEnter},
        {"Escape", 0, 0, vq::kKeyEscape},
        {"Backspace", 0, 0, vq::kKeyBackspace},
        {"Tab", 0, 0, vq::kKeyTab},
        {"Space", ' ', 0, vq::kKeySpace},
        {"ArrowUp", 0, 0, vq::kKeyUp},
        {"ArrowDown", 0, 0, vq::kKeyDown},
        {"ArrowLeft", 0, 0, vq::kKeyLeft},
        {"ArrowRight", 0, 0, vq::kKeyRight},
        {"Home", 0, 0, vq::kKeyHome},
        {"End", 0, 0, vq::kKeyEnd},
        {"PageUp", 0, 0, vq::kKeyPageUp},
        {"PageDown", 0, 0, vq::kKeyPageDown},
        {"Insert", 0, 0, vq::kKeyInsert},
        {"Delete", 0, 0, vq::kKeyDelete},
        {"F1", 0, 0, vq::kKeyF1},
        {"F10", 0, 0, vq::kKeyF10},
        {"F11", 0, 0, vq::kKeyF11},
        {"F12", 0, 0, vq::kKeyF12},
        // The keypad: cursor keys without NumLock, digits with it.
        {"Numpad8", 0, 0, vq::kKeyUp},
        {"Numpad8", '8', kModNumLock, '8'},
        {"NumpadDecimal", '.', kModNumLock, '.'},
        // Ctrl makes letters control characters.
        {"KeyC", 'c', kModCtrl, 3},
        // A character outside ASCII types its code page 437 byte.
        {"Quote", 0xE9, 0, 0x82},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_code(c.code, c.character, c.modifiers), c.expected)
            << c.code << " character " << c.character << " modifiers " << c.modifiers;
}

TEST(WebKeyboard, CharactersByModifiers) {
    const PcKey a = pc_key("KeyA", false), enter = pc_key("Enter", false),
                back = pc_key("Backspace", false), bracket = pc_key("BracketLeft", false),
                digit = pc_key("Digit2", false);
    EXPECT_EQ(key_character(a, 'a', 0), 'a');
    EXPECT_EQ(key_character(a, 'a', kModCtrl), 1);
    EXPECT_EQ(key_character(a, 'A', kModCtrl | kModShift), 1);
    EXPECT_EQ(key_character(bracket, '[', kModCtrl), 27);
    EXPECT_EQ(key_character(digit, '2', kModCtrl), 0);  // Ctrl+digit types nothing
    EXPECT_EQ(key_character(a, 'a', kModAlt), 'a');      // Alt alone keeps the character
    // Ctrl+Alt (AltGr) types what the layout puts there.
    EXPECT_EQ(key_character(pc_key("KeyQ", false), '@', kModCtrl | kModAlt), '@');
    EXPECT_EQ(key_character(enter, 0, 0), 13);
    EXPECT_EQ(key_character(enter, 0, kModCtrl), 10);
    EXPECT_EQ(key_character(back, 0, 0), 8);
    EXPECT_EQ(key_character(back, 0, kModCtrl), 127);
    EXPECT_EQ(key_character(a, 0x20AC, 0), '?');  // no euro sign in code page 437
    EXPECT_EQ(key_character(pc_key("F1", false), 0, 0), 0);
    EXPECT_EQ(key_character(PcKey{}, 'a', 0), 0);  // an unknown key types nothing
}

TEST(WebKeyboard, TableLookup) {
    const PcKey up = pc_key("ArrowUp", false);
    EXPECT_EQ(up.scan, 0x48);
    EXPECT_EQ(up.vk, vq::kVkUp);
    EXPECT_TRUE(up.extended);
    const PcKey pad = pc_key("Numpad8", false);
    EXPECT_EQ(pad.scan, 0x48);
    EXPECT_FALSE(pad.extended);
    EXPECT_EQ(pc_key("Numpad8", true).vk, vq::kVkNumpad0 + 8);
    EXPECT_EQ(pc_key("ControlRight", false).scan, 0x1D);
    EXPECT_TRUE(pc_key("ControlRight", false).extended);
    EXPECT_FALSE(pc_key("ControlLeft", false).extended);
    // Unknown names, near misses and no name at all are no key.
    for (const char* code : {"", "Fn", "Key", "KeyAA", "Numpad", "numpad1"}) {
        EXPECT_EQ(pc_key(code, false).scan, 0) << code;
        EXPECT_EQ(pc_key_index(code), -1) << code;
    }
    EXPECT_EQ(pc_key(nullptr, true).scan, 0);
    // Every entry is found under its own name.
    EXPECT_EQ(pc_key_index("KeyA"), 0);
    EXPECT_EQ(pc_key_index("MetaRight"), kPcKeyCount - 1);
}

TEST(WebKeyboard, ControlKeyState) {
    EXPECT_EQ(control_key_state(0, false), 0);
    EXPECT_EQ(control_key_state(kModShift, false), static_cast<int>(vq::kShift));
    EXPECT_EQ(control_key_state(kModCtrl, false), static_cast<int>(vq::kLeftCtrl));
    EXPECT_EQ(control_key_state(kModCtrl | kModRightCtrl, false),
              static_cast<int>(vq::kLeftCtrl | vq::kRightCtrl));
    EXPECT_EQ(control_key_state(kModAlt | kModRightAlt, true),
              static_cast<int>(vq::kLeftAlt | vq::kRightAlt | vq::kEnhancedKey));
    // Lock states are no control keys.
    EXPECT_EQ(control_key_state(kModCapsLock | kModNumLock, false), 0);
}

}  // namespace
