// The page's physical key names as PC keys.
#include "runtime/web/keyboard.h"
#include <cstring>
#include "runtime/console_backend.h"
#include "runtime/text_codes.h"
#include "runtime/virtual_keys.h"
#include "runtime/web/browser.h"

namespace vq::browser {

namespace {

// One table row: the page's KeyboardEvent.code name and the PC key it stands for.
struct NamedKey {
    const char* code;
    PcKey key;
};

// Keypad keys carry their cursor meaning; pc_key swaps in the digit when
// NumLock is on.
constexpr NamedKey kKeys[kPcKeyCount] = {
    {"KeyA", {0x1E, 'A', false}}, {"KeyB", {0x30, 'B', false}}, {"KeyC", {0x2E, 'C', false}},
    {"KeyD", {0x20, 'D', false}}, {"KeyE", {0x12, 'E', false}}, {"KeyF", {0x21, 'F', false}},
    {"KeyG", {0x22, 'G', false}}, {"KeyH", {0x23, 'H', false}}, {"KeyI", {0x17, 'I', false}},
    {"KeyJ", {0x24, 'J', false}}, {"KeyK", {0x25, 'K', false}}, {"KeyL", {0x26, 'L', false}},
    {"KeyM", {0x32, 'M', false}}, {"KeyN", {0x31, 'N', false}}, {"KeyO", {0x18, 'O', false}},
    {"KeyP", {0x19, 'P', false}}, {"KeyQ", {0x10, 'Q', false}}, {"KeyR", {0x13, 'R', false}},
    {"KeyS", {0x1F, 'S', false}}, {"KeyT", {0x14, 'T', false}}, {"KeyU", {0x16, 'U', false}},
    {"KeyV", {0x2F, 'V', false}}, {"KeyW", {0x11, 'W', false}}, {"KeyX", {0x2D, 'X', false}},
    {"KeyY", {0x15, 'Y', false}}, {"KeyZ", {0x2C, 'Z', false}},
    {"Digit1", {0x02, '1', false}}, {"Digit2", {0x03, '2', false}}, {"Digit3", {0x04, '3', false}},
    {"Digit4", {0x05, '4', false}}, {"Digit5", {0x06, '5', false}}, {"Digit6", {0x07, '6', false}},
    {"Digit7", {0x08, '7', false}}, {"Digit8", {0x09, '8', false}}, {"Digit9", {0x0A, '9', false}},
    {"Digit0", {0x0B, '0', false}},
    {"Enter", {0x1C, kVkReturn, false}}, {"Escape", {0x01, kVkEscape, false}},
    {"Backspace", {0x0E, kVkBack, false}}, {"Tab", {0x0F, kVkTab, false}},
    {"Space", {0x39, kVkSpace, false}}, {"Minus", {0x0C, kVkOemMinus, false}},
    {"Equal", {0x0D, kVkOemPlus, false}}, {"BracketLeft", {0x1A, kVkOem4, false}},
    {"BracketRight", {0x1B, kVkOem6, false}}, {"Backslash", {0x2B, kVkOem5, false}},
    {"Semicolon", {0x27, kVkOem1, false}}, {"Quote", {0x28, kVkOem7, false}},
    {"Backquote", {0x29, kVkOem3, false}}, {"Comma", {0x33, kVkOemComma, false}},
    {"Period", {0x34, kVkOemPeriod, false}}, {"Slash", {0x35, kVkOem2, false}},
    {"CapsLock", {0x3A, kVkCapital, false}},
    {"F1", {0x3B, kVkF1, false}}, {"F2", {0x3C, kVkF2, false}}, {"F3", {0x3D, kVkF3, false}},
    {"F4", {0x3E, kVkF4, false}}, {"F5", {0x3F, kVkF5, false}}, {"F6", {0x40, kVkF6, false}},
    {"F7", {0x41, kVkF7, false}}, {"F8", {0x42, kVkF8, false}}, {"F9", {0x43, kVkF9, false}},
    {"F10", {0x44, kVkF10, false}}, {"F11", {0x57, kVkF11, false}}, {"F12", {0x58, kVkF12, false}},
    {"PrintScreen", {0x37, kVkSnapshot, true}}, {"ScrollLock", {0x46, kVkScroll, false}},
    {"Pause", {0x45, kVkPause, false}}, {"Insert", {0x52, kVkInsert, true}},
    {"Home", {0x47, kVkHome, true}}, {"PageUp", {0x49, kVkPrior, true}},
    {"Delete", {0x53, kVkDelete, true}}, {"End", {0x4F, kVkEnd, true}},
    {"PageDown", {0x51, kVkNext, true}}, {"ArrowRight", {0x4D, kVkRight, true}},
    {"ArrowLeft", {0x4B, kVkLeft, true}}, {"ArrowDown", {0x50, kVkDown, true}},
    {"ArrowUp", {0x48, kVkUp, true}}, {"NumLock", {0x45, kVkNumlock, true}},
    {"NumpadDivide", {0x35, kVkDivide, true}}, {"NumpadMultiply", {0x37, kVkMultiply, false}},
    {"NumpadSubtract", {0x4A, kVkSubtract, false}}, {"NumpadAdd", {0x4E, kVkAdd, false}},
    {"NumpadEnter", {0x1C, kVkReturn, true}},
    {"Numpad1", {0x4F, kVkEnd, false}}, {"Numpad2", {0x50, kVkDown, false}},
    {"Numpad3", {0x51, kVkNext, false}}, {"Numpad4", {0x4B, kVkLeft, false}},
    {"Numpad5", {0x4C, kVkClear, false}}, {"Numpad6", {0x4D, kVkRight, false}},
    {"Numpad7", {0x47, kVkHome, false}}, {"Numpad8", {0x48, kVkUp, false}},
    {"Numpad9", {0x49, kVkPrior, false}}, {"Numpad0", {0x52, kVkInsert, false}},
    {"NumpadDecimal", {0x53, kVkDelete, false}}, {"IntlBackslash", {0x56, kVkOem102, false}},
    {"ContextMenu", {0x5D, kVkApps, true}},
    {"ControlLeft", {0x1D, kVkControl, false}}, {"ShiftLeft", {0x2A, kVkShift, false}},
    {"AltLeft", {0x38, kVkMenu, false}}, {"MetaLeft", {0x5B, kVkLwin, true}},
    {"ControlRight", {0x1D, kVkControl, true}}, {"ShiftRight", {0x36, kVkShift, false}},
    {"AltRight", {0x38, kVkMenu, true}}, {"MetaRight", {0x5C, kVkRwin, true}},
};

// The keypad digit (or decimal point) for the keypad keys while NumLock is on.
uint8_t keypad_digit(const char* code) {
    // Only names starting with Numpad qualify. A single digit after it maps onto the keypad digit
    // keys from kVkNumpad0, so Numpad7 gives 0x60 + 7 = 0x67. NumpadEnter, NumpadAdd and the other
    // operators return 0 and keep their own virtual key.
    if (std::strncmp(code, "Numpad", 6) != 0) return 0;
    const char* rest = code + 6;
    // The check rest[1] == 0 stops names with more after the digit from matching.
    if (rest[0] >= '0' && rest[0] <= '9' && rest[1] == 0) return static_cast<uint8_t>(kVkNumpad0 + (rest[0] - '0'));
    if (std::strcmp(rest, "Decimal") == 0) return kVkDecimal;
    return 0;
}

// Only ASCII letters count, so no other letter is turned into a control character.
bool is_letter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// A linear, case-sensitive search over all kPcKeyCount rows, in which the first row with the exact
// name wins; a null or unknown name gives -1.
int pc_key_index(const char* code) {
    if (!code) return -1;
    for (int i = 0; i < kPcKeyCount; ++i)
        if (std::strcmp(kKeys[i].code, code) == 0) return i;
    return -1;
}

// An unknown name gives an all-zero PcKey, whose scan 0 callers treat as no key. With NumLock only
// the virtual key changes: Numpad7 keeps scan 0x47 and its non-extended flag but gets vk 0x67
// instead of kVkHome.
PcKey pc_key(const char* code, bool numlock) {
    const int index = pc_key_index(code);
    if (index < 0) return {};
    PcKey key = kKeys[index].key;
    if (numlock)
        if (const uint8_t digit = keypad_digit(code)) key.vk = digit;
    return key;
}

// kModCtrl always sets the left Ctrl flag and kModRightCtrl adds the right one, so a right Ctrl
// reported with both bits (2 | 32 = 34) gives both flags. The CapsLock and NumLock bits are not
// carried over, and the extended flag comes from the key's table row.
int control_key_state(int modifiers, bool extended) {
    uint32_t state = 0;
    if (modifiers & kModShift) state |= kShift;
    if (modifiers & kModCtrl) state |= kLeftCtrl;  // either Ctrl holds the common Ctrl key
    if (modifiers & kModRightCtrl) state |= kRightCtrl;
    if (modifiers & kModAlt) state |= kLeftAlt;
    if (modifiers & kModRightAlt) state |= kRightAlt;
    if (extended) state |= kEnhancedKey;
    return static_cast<int>(state);
}

// Works in three stages. Enter, Escape, Backspace and Tab give fixed codes whatever the page
// reported. Ctrl without Alt gives a control character or nothing. Everything else is the reported
// character in code page 437.
int key_character(const PcKey& key, uint32_t character, int modifiers) {
    const bool ctrl = modifiers & kModCtrl, alt = modifiers & kModAlt;
    // A key outside the table types nothing.
    if (!key.scan) return 0;
    switch (key.vk) {
    // Ctrl+Enter gives line feed 10 and Ctrl+Backspace 127, but with Alt as well they stay 13 and
    // 8. Tab is 9 even with Shift.
    case kVkReturn: return ctrl && !alt ? 10 : 13;
    case kVkEscape: return 27;
    case kVkBack: return ctrl && !alt ? 127 : 8;
    case kVkTab: return 9;
    default: break;
    }
    // Ctrl+Alt skips this branch, so what the layout types with Ctrl+Alt goes on to the conversion
    // below.
    if (ctrl && !alt) {
        // Ctrl makes letters and three brackets control characters, nothing else.
        if (is_letter(character)) return static_cast<int>(character & 0x1F);
        switch (character) {
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        // Ctrl with a digit or any punctuation other than the three brackets types nothing.
        default: return 0;
        }
    }
    // Control characters and DEL reported by the page type nothing, and a character code page 437
    // cannot show becomes '?'.
    if (character < 32 || character == 127) return 0;
    const int byte = unicode_to_cp437(character);
    return byte < 0 ? '?' : byte;
}

}  // namespace vq::browser
