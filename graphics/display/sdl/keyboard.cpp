// Keyboard translation for the SDL window layer.
#include "graphics/display/sdl/keyboard.h"
#include "graphics/display/key_states.h"
#include "runtime/console_backend.h"
#include "runtime/text_codes.h"

namespace vq::sdl {

namespace {

// SDL scancodes (USB usage numbers) to PC keys. Keypad keys carry their
// cursor meaning here; key_info swaps in the digit when NumLock is on.
struct PcKey {
    SDL_Scancode scancode;
    KeyInfo key;
};

// Several SDL scancodes share one PC scan code and differ only in the extended flag: RETURN and
// KP_ENTER both give 0x1C, LCTRL and RCTRL both give 0x1D, PAUSE and NUMLOCKCLEAR both give 0x45.
constexpr PcKey pc_keys[] = {
    {SDL_SCANCODE_A, {0x1E, 'A', false}}, {SDL_SCANCODE_B, {0x30, 'B', false}},
    {SDL_SCANCODE_C, {0x2E, 'C', false}}, {SDL_SCANCODE_D, {0x20, 'D', false}},
    {SDL_SCANCODE_E, {0x12, 'E', false}}, {SDL_SCANCODE_F, {0x21, 'F', false}},
    {SDL_SCANCODE_G, {0x22, 'G', false}}, {SDL_SCANCODE_H, {0x23, 'H', false}},
    {SDL_SCANCODE_I, {0x17, 'I', false}}, {SDL_SCANCODE_J, {0x24, 'J', false}},
    {SDL_SCANCODE_K, {0x25, 'K', false}}, {SDL_SCANCODE_L, {0x26, 'L', false}},
    {SDL_SCANCODE_M, {0x32, 'M', false}}, {SDL_SCANCODE_N, {0x31, 'N', false}},
    {SDL_SCANCODE_O, {0x18, 'O', false}}, {SDL_SCANCODE_P, {0x19, 'P', false}},
    {SDL_SCANCODE_Q, {0x10, 'Q', false}}, {SDL_SCANCODE_R, {0x13, 'R', false}},
    {SDL_SCANCODE_S, {0x1F, 'S', false}}, {SDL_SCANCODE_T, {0x14, 'T', false}},
    {SDL_SCANCODE_U, {0x16, 'U', false}}, {SDL_SCANCODE_V, {0x2F, 'V', false}},
    {SDL_SCANCODE_W, {0x11, 'W', false}}, {SDL_SCANCODE_X, {0x2D, 'X', false}},
    {SDL_SCANCODE_Y, {0x15, 'Y', false}}, {SDL_SCANCODE_Z, {0x2C, 'Z', false}},
    {SDL_SCANCODE_1, {0x02, '1', false}}, {SDL_SCANCODE_2, {0x03, '2', false}},
    {SDL_SCANCODE_3, {0x04, '3', false}}, {SDL_SCANCODE_4, {0x05, '4', false}},
    {SDL_SCANCODE_5, {0x06, '5', false}}, {SDL_SCANCODE_6, {0x07, '6', false}},
    {SDL_SCANCODE_7, {0x08, '7', false}}, {SDL_SCANCODE_8, {0x09, '8', false}},
    {SDL_SCANCODE_9, {0x0A, '9', false}}, {SDL_SCANCODE_0, {0x0B, '0', false}},
    {SDL_SCANCODE_RETURN, {0x1C, kVkReturn, false}},
    {SDL_SCANCODE_ESCAPE, {0x01, kVkEscape, false}},
    {SDL_SCANCODE_BACKSPACE, {0x0E, kVkBack, false}},
    {SDL_SCANCODE_TAB, {0x0F, kVkTab, false}},
    {SDL_SCANCODE_SPACE, {0x39, kVkSpace, false}},
    {SDL_SCANCODE_MINUS, {0x0C, kVkOemMinus, false}},
    {SDL_SCANCODE_EQUALS, {0x0D, kVkOemPlus, false}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A, kVkOem4, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, kVkOem6, false}},
    {SDL_SCANCODE_BACKSLASH, {0x2B, kVkOem5, false}},
    {SDL_SCANCODE_NONUSHASH, {0x2B, kVkOem5, false}},
    {SDL_SCANCODE_SEMICOLON, {0x27, kVkOem1, false}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, kVkOem7, false}},
    {SDL_SCANCODE_GRAVE, {0x29, kVkOem3, false}},
    {SDL_SCANCODE_COMMA, {0x33, kVkOemComma, false}},
    {SDL_SCANCODE_PERIOD, {0x34, kVkOemPeriod, false}},
    {SDL_SCANCODE_SLASH, {0x35, kVkOem2, false}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A, kVkCapital, false}},
    {SDL_SCANCODE_F1, {0x3B, kVkF1, false}}, {SDL_SCANCODE_F2, {0x3C, kVkF1 + 1, false}},
    {SDL_SCANCODE_F3, {0x3D, kVkF1 + 2, false}}, {SDL_SCANCODE_F4, {0x3E, kVkF1 + 3, false}},
    {SDL_SCANCODE_F5, {0x3F, kVkF1 + 4, false}}, {SDL_SCANCODE_F6, {0x40, kVkF1 + 5, false}},
    {SDL_SCANCODE_F7, {0x41, kVkF1 + 6, false}}, {SDL_SCANCODE_F8, {0x42, kVkF1 + 7, false}},
    {SDL_SCANCODE_F9, {0x43, kVkF1 + 8, false}}, {SDL_SCANCODE_F10, {0x44, kVkF10, false}},
    {SDL_SCANCODE_F11, {0x57, kVkF11, false}}, {SDL_SCANCODE_F12, {0x58, kVkF12, false}},
    {SDL_SCANCODE_PRINTSCREEN, {0x37, kVkSnapshot, true}},
    {SDL_SCANCODE_SCROLLLOCK, {0x46, kVkScroll, false}},
    {SDL_SCANCODE_PAUSE, {0x45, kVkPause, false}},
    {SDL_SCANCODE_INSERT, {0x52, kVkInsert, true}},
    {SDL_SCANCODE_HOME, {0x47, kVkHome, true}},
    {SDL_SCANCODE_PAGEUP, {0x49, kVkPrior, true}},
    {SDL_SCANCODE_DELETE, {0x53, kVkDelete, true}},
    {SDL_SCANCODE_END, {0x4F, kVkEnd, true}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, kVkNext, true}},
    {SDL_SCANCODE_RIGHT, {0x4D, kVkRight, true}},
    {SDL_SCANCODE_LEFT, {0x4B, kVkLeft, true}},
    {SDL_SCANCODE_DOWN, {0x50, kVkDown, true}},
    {SDL_SCANCODE_UP, {0x48, kVkUp, true}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, kVkNumlock, true}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, kVkDivide, true}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, kVkMultiply, false}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, kVkSubtract, false}},
    {SDL_SCANCODE_KP_PLUS, {0x4E, kVkAdd, false}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, kVkReturn, true}},
    {SDL_SCANCODE_KP_1, {0x4F, kVkEnd, false}},
    {SDL_SCANCODE_KP_2, {0x50, kVkDown, false}},
    {SDL_SCANCODE_KP_3, {0x51, kVkNext, false}},
    {SDL_SCANCODE_KP_4, {0x4B, kVkLeft, false}},
    {SDL_SCANCODE_KP_5, {0x4C, kVkClear, false}},
    {SDL_SCANCODE_KP_6, {0x4D, kVkRight, false}},
    {SDL_SCANCODE_KP_7, {0x47, kVkHome, false}},
    {SDL_SCANCODE_KP_8, {0x48, kVkUp, false}},
    {SDL_SCANCODE_KP_9, {0x49, kVkPrior, false}},
    {SDL_SCANCODE_KP_0, {0x52, kVkInsert, false}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, kVkDelete, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, kVkOem102, false}},
    {SDL_SCANCODE_APPLICATION, {0x5D, kVkApps, true}},
    {SDL_SCANCODE_LCTRL, {0x1D, kVkControl, false}},
    {SDL_SCANCODE_LSHIFT, {0x2A, kVkShift, false}},
    {SDL_SCANCODE_LALT, {0x38, kVkMenu, false}},
    {SDL_SCANCODE_LGUI, {0x5B, kVkLwin, true}},
    {SDL_SCANCODE_RCTRL, {0x1D, kVkControl, true}},
    {SDL_SCANCODE_RSHIFT, {0x36, kVkShift, false}},
    {SDL_SCANCODE_RALT, {0x38, kVkMenu, true}},
    {SDL_SCANCODE_RGUI, {0x5C, kVkRwin, true}},
};

// Lookup by scancode, built once from pc_keys.
struct KeyIndex {
    // Zero-initialised, so any scancode missing from pc_keys reads as scan 0, which key_info
    // treats as an unknown key.
    KeyInfo keys[SDL_NUM_SCANCODES] = {};
    // Fills the index in pc_keys order, so a scancode listed twice keeps its later entry.
    constexpr KeyIndex() {
        for (const PcKey& k : pc_keys) keys[k.scancode] = k.key;
    }
};
// constexpr makes the whole index a compile-time constant, so nothing has to build it at startup.
constexpr KeyIndex key_index;

// The virtual key of a keypad key while NumLock is on, or 0 for other keys.
uint8_t keypad_digit(SDL_Scancode scancode) {
    // Only the eleven keypad keys with a digit or decimal meaning map to a virtual key here. For
    // example, KP_5 becomes kVkNumpad0 + 5, while its cursor entry in pc_keys is kVkClear.
    switch (scancode) {
    case SDL_SCANCODE_KP_0: return kVkNumpad0;
    case SDL_SCANCODE_KP_1: return kVkNumpad0 + 1;
    case SDL_SCANCODE_KP_2: return kVkNumpad0 + 2;
    case SDL_SCANCODE_KP_3: return kVkNumpad0 + 3;
    case SDL_SCANCODE_KP_4: return kVkNumpad0 + 4;
    case SDL_SCANCODE_KP_5: return kVkNumpad0 + 5;
    case SDL_SCANCODE_KP_6: return kVkNumpad0 + 6;
    case SDL_SCANCODE_KP_7: return kVkNumpad0 + 7;
    case SDL_SCANCODE_KP_8: return kVkNumpad0 + 8;
    case SDL_SCANCODE_KP_9: return kVkNumpad9;
    case SDL_SCANCODE_KP_PERIOD: return kVkDecimal;
    default: return 0;
    }
}

// Shifted characters of the US layout for the unshifted ASCII punctuation and
// digits; 0 for characters without a shifted form here.
int us_shifted(int c) {
    // plain and shifted are parallel strings of equal length: a match at index i returns
    // shifted[i]. For example, '=' sits at index 12 and gives '+'.
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    for (int i = 0; plain[i]; ++i)
        if (plain[i] == c) return static_cast<unsigned char>(shifted[i]);
    return c;
}

}  // namespace

KeyInfo key_info(SDL_Scancode scancode, SDL_Keycode layout_key, bool numlock) {
    // A scancode outside the index returns an all-zero KeyInfo, the same result as an unknown key.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
    KeyInfo key = key_index.keys[scancode];
    // An unknown key is returned as is, without the NumLock or layout changes below.
    if (!key.scan) return key;
    // With NumLock on, only the virtual key changes; scan and extended stay. For example, KP_4
    // keeps scan 0x4B but turns from kVkLeft into kVkNumpad0 + 4.
    if (numlock)
        if (uint8_t digit = keypad_digit(scancode)) key.vk = digit;
    // Letters and digits follow the layout, as the platform's virtual keys do.
    if (key.vk >= '0' && key.vk <= 'Z') {
        // SDL keycodes for letters are lowercase, and subtracting 32 gives the uppercase virtual
        // key. On a layout whose Q position yields 'a', that key reports 'A'. A layout key that is
        // neither a letter nor a digit leaves the table's virtual key.
        if (layout_key >= 'a' && layout_key <= 'z') key.vk = static_cast<uint8_t>(layout_key - 32);
        else if (layout_key >= '0' && layout_key <= '9') key.vk = static_cast<uint8_t>(layout_key);
    }
    return key;
}

// The result combines console flags: the KMOD_ masks cover either side's key unless a right-hand
// mask is named.
int control_key_state(uint16_t modifiers, bool extended) {
    uint32_t state = 0;
    if (modifiers & KMOD_SHIFT) state |= kShift;
    if (modifiers & KMOD_CTRL) state |= kLeftCtrl;  // either Ctrl holds the common Ctrl key
    if (modifiers & KMOD_RCTRL) state |= kRightCtrl;
    // As with Ctrl, right Alt sets both kLeftAlt and kRightAlt.
    if (modifiers & KMOD_ALT) state |= kLeftAlt;
    if (modifiers & KMOD_RALT) state |= kRightAlt;
    if (extended) state |= kEnhancedKey;
    return static_cast<int>(state);
}

int key_character(const KeyInfo& key, SDL_Keycode layout_key, uint16_t modifiers) {
    const bool shift = modifiers & KMOD_SHIFT, ctrl = modifiers & KMOD_CTRL,
               alt = modifiers & KMOD_ALT, caps = modifiers & KMOD_CAPS;
    // Alt alone leaves the character as it is; Ctrl+Alt gives none.
    if (!key.scan || (ctrl && alt)) return 0;
    // These virtual keys give fixed characters before the layout is consulted. Keypad Enter, whose
    // virtual key is kVkReturn, therefore also gives 13, or 10 with Ctrl.
    switch (key.vk) {
    case kVkReturn: return ctrl ? 10 : 13;
    case kVkEscape: return 27;
    case kVkBack: return ctrl ? 127 : 8;
    case kVkTab: return 9;
    case kVkSpace: return 32;
    case kVkMultiply: return '*';
    case kVkAdd: return '+';
    case kVkSubtract: return '-';
    case kVkDivide: return '/';
    case kVkDecimal: return '.';
    default: break;
    }
    // Keypad digits under NumLock give '0' to '9' regardless of Shift. For example, kVkNumpad0 + 7
    // gives '7'.
    if (key.vk >= kVkNumpad0 && key.vk <= kVkNumpad9) return '0' + (key.vk - kVkNumpad0);
    if (layout_key >= 'a' && layout_key <= 'z') {
        // Masking with 0x1F turns a letter into its control code. For example, 'c' (0x63) gives 3.
        if (ctrl) return layout_key & 0x1F;
        // Shift and Caps Lock cancel each other out. For example, 'a' with only Shift gives 'A'
        // (97 - 32 = 65), and with both held it gives 'a'.
        return shift != caps ? layout_key - 32 : layout_key;
    }
    if (layout_key >= 32 && layout_key < 127) {
        // Ctrl with printable ASCII yields only the three bracket control codes; every other
        // character gives 0.
        if (ctrl) {
            switch (layout_key) {
            case '[': return 27;
            case '\\': return 28;
            case ']': return 29;
            default: return 0;
            }
        }
        // Shift goes through the US shifted table whatever the layout is, and Caps Lock does not
        // affect these characters.
        return shift ? us_shifted(layout_key) : layout_key;
    }
    // Latin-1 keys of other layouts give their character as it stands.
    if (layout_key >= 160 && layout_key < 256 && !ctrl) return layout_key;
    // Keys whose layout key falls outside these ranges, such as function and cursor keys, give no
    // character.
    return 0;
}

void fill_key_states(const uint8_t* sdl_state, int sdl_count, bool numlock, uint8_t* key_states) {
    bool vk_down[256] = {};
    // Clamping the count keeps the loop within key_index even if SDL reports a longer state array.
    const int n = sdl_count < SDL_NUM_SCANCODES ? sdl_count : SDL_NUM_SCANCODES;
    for (int sc = 0; sc < n; ++sc) {
        if (!sdl_state[sc]) continue;
        // Each key takes its layout key from SDL, so letters land on the same virtual keys as in
        // key events. With NumLock on, keypad 8 marks kVkNumpad0 + 8, which row 72 reads as its
        // second key, so entry 72 becomes 1 in either mode.
        const KeyInfo k = key_info(static_cast<SDL_Scancode>(sc), SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), numlock);
        // Scancodes unknown to key_info are skipped, so vk_down[0] is never set from a zero
        // KeyInfo.
        if (k.scan) vk_down[k.vk] = true;
    }
    display::fill_key_states(vk_down, key_states);
}

uint8_t unicode_to_cp437(uint32_t c) {
    const int byte = vq::unicode_to_cp437(c);
    // A negative result means the shared converter has no code page 437 byte for c.
    return byte < 0 ? '?' : static_cast<uint8_t>(byte);
}

uint32_t next_utf8(const char*& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    // At the terminator it returns 0 and does not advance text, so later calls keep returning 0.
    if (bytes[0] == 0) return 0;
    // The terminating zero ends every sequence: the decoder reads no further.
    uint32_t c = 0;
    // text advances by the byte count that decode_utf8 returns; 4 is the longest UTF-8 sequence.
    text += decode_utf8(bytes, 4, &c);
    return c;
}

}  // namespace vq::sdl
