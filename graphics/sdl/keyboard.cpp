// Keyboard translation for the SDL window layer.
#include "graphics/sdl/keyboard.h"
#include "runtime/console_backend.h"

namespace vq::sdl_keyboard {

namespace {

// SDL scancodes (USB usage numbers) to PC keys. Keypad keys carry their
// cursor meaning here; key_info swaps in the digit when NumLock is on.
struct PcKey {
    SDL_Scancode scancode;
    KeyInfo key;
};

// Entries with extended set send the prefix. Some keys share a scan code and differ only in that
// flag: the grey cursor keys and keypad 0–9 and period, the two Enter keys, the two Ctrl keys, the
// two Alt keys, and NumLock and Pause.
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
    {SDL_SCANCODE_RETURN, {0x1C, VK_RETURN, false}},
    {SDL_SCANCODE_ESCAPE, {0x01, VK_ESCAPE, false}},
    {SDL_SCANCODE_BACKSPACE, {0x0E, VK_BACK, false}},
    {SDL_SCANCODE_TAB, {0x0F, VK_TAB, false}},
    {SDL_SCANCODE_SPACE, {0x39, VK_SPACE, false}},
    {SDL_SCANCODE_MINUS, {0x0C, VK_OEM_MINUS, false}},
    {SDL_SCANCODE_EQUALS, {0x0D, VK_OEM_PLUS, false}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A, VK_OEM_4, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, VK_OEM_6, false}},
    {SDL_SCANCODE_BACKSLASH, {0x2B, VK_OEM_5, false}},
    {SDL_SCANCODE_NONUSHASH, {0x2B, VK_OEM_5, false}},
    {SDL_SCANCODE_SEMICOLON, {0x27, VK_OEM_1, false}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, VK_OEM_7, false}},
    {SDL_SCANCODE_GRAVE, {0x29, VK_OEM_3, false}},
    {SDL_SCANCODE_COMMA, {0x33, VK_OEM_COMMA, false}},
    {SDL_SCANCODE_PERIOD, {0x34, VK_OEM_PERIOD, false}},
    {SDL_SCANCODE_SLASH, {0x35, VK_OEM_2, false}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A, VK_CAPITAL, false}},
    {SDL_SCANCODE_F1, {0x3B, VK_F1, false}}, {SDL_SCANCODE_F2, {0x3C, VK_F1 + 1, false}},
    {SDL_SCANCODE_F3, {0x3D, VK_F1 + 2, false}}, {SDL_SCANCODE_F4, {0x3E, VK_F1 + 3, false}},
    {SDL_SCANCODE_F5, {0x3F, VK_F1 + 4, false}}, {SDL_SCANCODE_F6, {0x40, VK_F1 + 5, false}},
    {SDL_SCANCODE_F7, {0x41, VK_F1 + 6, false}}, {SDL_SCANCODE_F8, {0x42, VK_F1 + 7, false}},
    {SDL_SCANCODE_F9, {0x43, VK_F1 + 8, false}}, {SDL_SCANCODE_F10, {0x44, VK_F10, false}},
    {SDL_SCANCODE_F11, {0x57, VK_F11, false}}, {SDL_SCANCODE_F12, {0x58, VK_F12, false}},
    {SDL_SCANCODE_PRINTSCREEN, {0x37, VK_SNAPSHOT, true}},
    {SDL_SCANCODE_SCROLLLOCK, {0x46, VK_SCROLL, false}},
    {SDL_SCANCODE_PAUSE, {0x45, VK_PAUSE, false}},
    {SDL_SCANCODE_INSERT, {0x52, VK_INSERT, true}},
    {SDL_SCANCODE_HOME, {0x47, VK_HOME, true}},
    {SDL_SCANCODE_PAGEUP, {0x49, VK_PRIOR, true}},
    {SDL_SCANCODE_DELETE, {0x53, VK_DELETE, true}},
    {SDL_SCANCODE_END, {0x4F, VK_END, true}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, VK_NEXT, true}},
    {SDL_SCANCODE_RIGHT, {0x4D, VK_RIGHT, true}},
    {SDL_SCANCODE_LEFT, {0x4B, VK_LEFT, true}},
    {SDL_SCANCODE_DOWN, {0x50, VK_DOWN, true}},
    {SDL_SCANCODE_UP, {0x48, VK_UP, true}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, VK_NUMLOCK, true}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, VK_DIVIDE, true}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, VK_MULTIPLY, false}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, VK_SUBTRACT, false}},
    {SDL_SCANCODE_KP_PLUS, {0x4E, VK_ADD, false}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, VK_RETURN, true}},
    {SDL_SCANCODE_KP_1, {0x4F, VK_END, false}},
    {SDL_SCANCODE_KP_2, {0x50, VK_DOWN, false}},
    {SDL_SCANCODE_KP_3, {0x51, VK_NEXT, false}},
    {SDL_SCANCODE_KP_4, {0x4B, VK_LEFT, false}},
    {SDL_SCANCODE_KP_5, {0x4C, VK_CLEAR, false}},
    {SDL_SCANCODE_KP_6, {0x4D, VK_RIGHT, false}},
    {SDL_SCANCODE_KP_7, {0x47, VK_HOME, false}},
    {SDL_SCANCODE_KP_8, {0x48, VK_UP, false}},
    {SDL_SCANCODE_KP_9, {0x49, VK_PRIOR, false}},
    {SDL_SCANCODE_KP_0, {0x52, VK_INSERT, false}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, VK_DELETE, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, VK_OEM_102, false}},
    {SDL_SCANCODE_APPLICATION, {0x5D, VK_APPS, true}},
    {SDL_SCANCODE_LCTRL, {0x1D, VK_CONTROL, false}},
    {SDL_SCANCODE_LSHIFT, {0x2A, VK_SHIFT, false}},
    {SDL_SCANCODE_LALT, {0x38, VK_MENU, false}},
    {SDL_SCANCODE_LGUI, {0x5B, VK_LWIN, true}},
    {SDL_SCANCODE_RCTRL, {0x1D, VK_CONTROL, true}},
    {SDL_SCANCODE_RSHIFT, {0x36, VK_SHIFT, false}},
    {SDL_SCANCODE_RALT, {0x38, VK_MENU, true}},
    {SDL_SCANCODE_RGUI, {0x5C, VK_RWIN, true}},
};

// Lookup by scancode, built once from pc_keys.
struct KeyIndex {
    // Indexed by scancode; scancodes not listed stay zero, so scan 0 marks an unknown key.
    KeyInfo keys[SDL_NUM_SCANCODES] = {};
    // Runs at compile time, so key_index needs no start-up work.
    constexpr KeyIndex() {
        for (const PcKey& k : pc_keys) keys[k.scancode] = k.key;
    }
};
constexpr KeyIndex key_index;

// The virtual key of a keypad key while NumLock is on, or 0 for other keys.
uint8_t keypad_digit(SDL_Scancode scancode) {
    // KP_0 to KP_9 map to VK_NUMPAD0 to VK_NUMPAD9, and the keypad period maps to VK_DECIMAL.
    switch (scancode) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1: return VK_NUMPAD0 + 1;
    case SDL_SCANCODE_KP_2: return VK_NUMPAD0 + 2;
    case SDL_SCANCODE_KP_3: return VK_NUMPAD0 + 3;
    case SDL_SCANCODE_KP_4: return VK_NUMPAD0 + 4;
    case SDL_SCANCODE_KP_5: return VK_NUMPAD0 + 5;
    case SDL_SCANCODE_KP_6: return VK_NUMPAD0 + 6;
    case SDL_SCANCODE_KP_7: return VK_NUMPAD0 + 7;
    case SDL_SCANCODE_KP_8: return VK_NUMPAD0 + 8;
    case SDL_SCANCODE_KP_9: return VK_NUMPAD9;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    default: return 0;
    }
}

// Shifted characters of the US layout for the unshifted ASCII punctuation and
// digits; 0 for characters without a shifted form here.
int us_shifted(int c) {
    // plain and shifted line up by index: '1' gives '!', '=' gives '+', '/' gives '?'. A character
    // not in plain comes back unchanged.
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    for (int i = 0; plain[i]; ++i)
        if (plain[i] == c) return static_cast<unsigned char>(shifted[i]);
    return c;
}

// Unicode code points of code page 437 bytes 128-255.
constexpr uint16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// scan is the key_states index, so each value must be below 128. vk2 is a second virtual key that
// sets the same entry, as keypad digits under NumLock set their cursor key's entry. Keypad minus
// and divide set the '-' and '/' entries, and the Windows and App keys use entries 125 to 127.
const ScanKeyRow ScanKeyTable[86] = {
    {1, VK_ESCAPE, 0},
    {2, '1', 0}, {3, '2', 0}, {4, '3', 0}, {5, '4', 0}, {6, '5', 0},
    {7, '6', 0}, {8, '7', 0}, {9, '8', 0}, {10, '9', 0}, {11, '0', 0},
    {12, VK_OEM_MINUS, VK_SUBTRACT}, {13, VK_OEM_PLUS, 0}, {14, VK_BACK, 0}, {15, VK_TAB, 0},
    {16, 'Q', 0}, {17, 'W', 0}, {18, 'E', 0}, {19, 'R', 0}, {20, 'T', 0},
    {21, 'Y', 0}, {22, 'U', 0}, {23, 'I', 0}, {24, 'O', 0}, {25, 'P', 0},
    {26, VK_OEM_4, 0}, {27, VK_OEM_6, 0}, {28, VK_RETURN, 0}, {29, VK_CONTROL, 0},
    {30, 'A', 0}, {31, 'S', 0}, {32, 'D', 0}, {33, 'F', 0}, {34, 'G', 0},
    {35, 'H', 0}, {36, 'J', 0}, {37, 'K', 0}, {38, 'L', 0},
    {39, VK_OEM_1, 0}, {40, VK_OEM_7, 0}, {41, VK_OEM_3, 0}, {42, VK_SHIFT, 0},
    {43, VK_OEM_5, 0},
    {44, 'Z', 0}, {45, 'X', 0}, {46, 'C', 0}, {47, 'V', 0}, {48, 'B', 0},
    {49, 'N', 0}, {50, 'M', 0},
    {51, VK_OEM_COMMA, 0}, {52, VK_OEM_PERIOD, 0}, {53, VK_OEM_2, VK_DIVIDE},
    {54, VK_SHIFT, 0}, {55, VK_MULTIPLY, 0}, {56, VK_MENU, 0}, {57, VK_SPACE, 0},
    {58, VK_CAPITAL, 0},
    {59, VK_F1, 0}, {60, VK_F1 + 1, 0}, {61, VK_F1 + 2, 0}, {62, VK_F1 + 3, 0},
    {63, VK_F1 + 4, 0}, {64, VK_F1 + 5, 0}, {65, VK_F1 + 6, 0}, {66, VK_F1 + 7, 0},
    {67, VK_F1 + 8, 0}, {68, VK_F10, 0},
    {69, VK_NUMLOCK, 0}, {70, VK_SCROLL, 0},
    {71, VK_HOME, VK_NUMPAD0 + 7}, {72, VK_UP, VK_NUMPAD0 + 8}, {73, VK_PRIOR, VK_NUMPAD9},
    {75, VK_LEFT, VK_NUMPAD0 + 4}, {77, VK_RIGHT, VK_NUMPAD0 + 6}, {78, VK_ADD, 0},
    {79, VK_END, VK_NUMPAD0 + 1}, {80, VK_DOWN, VK_NUMPAD0 + 2}, {81, VK_NEXT, VK_NUMPAD0 + 3},
    {82, VK_INSERT, VK_NUMPAD0}, {83, VK_DELETE, VK_DECIMAL},
    {87, VK_F11, 0}, {88, VK_F12, 0},
    {125, VK_LWIN, 0}, {126, VK_RWIN, 0}, {127, VK_APPS, 0},
};

KeyInfo key_info(SDL_Scancode scancode, SDL_Keycode layout_key, bool numlock) {
    // Out-of-range scancodes give an all-zero KeyInfo, the same as an unknown key.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
    KeyInfo key = key_index.keys[scancode];
    if (!key.scan) return key;
    // Swaps before the layout step. The keypad digits (0x60 and up) lie above 'Z' (0x5A), so the
    // layout never changes them.
    if (numlock)
        if (uint8_t digit = keypad_digit(scancode)) key.vk = digit;
    // Letters and digits follow the layout, as the platform's virtual keys do.
    if (key.vk >= '0' && key.vk <= 'Z') {
        if (layout_key >= 'a' && layout_key <= 'z') key.vk = static_cast<uint8_t>(layout_key - 32);
        else if (layout_key >= '0' && layout_key <= '9') key.vk = static_cast<uint8_t>(layout_key);
    }
    return key;
}

int control_key_state(uint16_t modifiers, bool extended) {
    uint32_t state = 0;
    if (modifiers & KMOD_SHIFT) state |= kShift;
    if (modifiers & KMOD_CTRL) state |= kLeftCtrl;  // either Ctrl holds the common Ctrl key
    if (modifiers & KMOD_RCTRL) state |= kRightCtrl;
    // KMOD_ALT covers both Alt keys, so right Alt sets both kLeftAlt and kRightAlt, as right Ctrl
    // does.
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
    switch (key.vk) {
    // Ctrl+Enter gives line feed (10); Enter alone gives carriage return (13).
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_TAB: return 9;
    case VK_SPACE: return 32;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DIVIDE: return '/';
    case VK_DECIMAL: return '.';
    default: break;
    }
    // Reached only with NumLock on, because only then does key_info put a digit key in vk; for
    // example VK_NUMPAD0 + 7 gives '7'.
    if (key.vk >= VK_NUMPAD0 && key.vk <= VK_NUMPAD9) return '0' + (key.vk - VK_NUMPAD0);
    if (layout_key >= 'a' && layout_key <= 'z') {
        // Ctrl+letter gives its control code: 'c' & 0x1F = 3.
        if (ctrl) return layout_key & 0x1F;
        // Shift or Caps Lock alone gives uppercase; both together give lowercase.
        return shift != caps ? layout_key - 32 : layout_key;
    }
    if (layout_key >= 32 && layout_key < 127) {
        // With Ctrl, only '[', '\' and ']' give a character (27, 28, 29); digits and other
        // punctuation give none.
        if (ctrl) {
            switch (layout_key) {
            case '[': return 27;
            case '\\': return 28;
            case ']': return 29;
            default: return 0;
            }
        }
        // Shift uses the US pairs whatever the layout.
        return shift ? us_shifted(layout_key) : layout_key;
    }
    // Latin-1 keys of other layouts give their character as it stands.
    if (layout_key >= 160 && layout_key < 256 && !ctrl) return layout_key;
    return 0;
}

void fill_key_states(const uint8_t* sdl_state, int sdl_count, bool numlock, uint8_t* key_states) {
    // vk values are uint8_t, so 256 flags cover them all.
    bool vk_down[256] = {};
    // Caps the count at SDL_NUM_SCANCODES, the size of key_index.keys.
    const int n = sdl_count < SDL_NUM_SCANCODES ? sdl_count : SDL_NUM_SCANCODES;
    for (int sc = 0; sc < n; ++sc) {
        if (!sdl_state[sc]) continue;
        // Uses the current layout's key for each scancode, as key events do, so the entries match
        // what key_info reports.
        const KeyInfo k = key_info(static_cast<SDL_Scancode>(sc), SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), numlock);
        if (k.scan) vk_down[k.vk] = true;
    }
    for (const ScanKeyRow& row : ScanKeyTable)
        key_states[row.scan] = (vk_down[row.vk] || (row.vk2 && vk_down[row.vk2])) ? 1 : 0;
}

uint8_t unicode_to_cp437(uint32_t c) {
    // Codes below 128, control characters included, pass through unchanged.
    if (c < 128) return static_cast<uint8_t>(c);
    for (int i = 0; i < 128; ++i)
        if (cp437_high[i] == c) return static_cast<uint8_t>(128 + i);
    return '?';
}

uint32_t next_utf8(const char*& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const uint32_t b0 = p[0];
    // At the end it returns 0 without advancing, so repeated calls keep returning 0.
    if (b0 == 0) return 0;
    int extra;
    uint32_t c;
    if (b0 < 0x80) {
        text += 1;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        // For example, "é" is C3 A9: c starts at 0x03, and (0x03 << 6) | 0x29 = 0xE9.
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        // A stray continuation byte or a lead byte of 0xF8 or above uses up one byte.
        text += 1;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {  // also stops at the terminating zero
            // Advances only past the bytes before the bad one, so that byte starts the next call:
            // E2 41 gives 0xFFFD, then 'A'.
            text += i;
            return 0xFFFD;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    text += 1 + extra;
    static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values above
    // 0x10FFFF; text has already moved past the whole sequence.
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

}  // namespace vq::sdl_keyboard
