// Keyboard translation for the SDL window layer: SDL scancodes to PC scan
// codes and Windows virtual keys, the characters a key gives, the key-state
// array, and text input to code page 437.
#pragma once
#include <SDL.h>
#include <cstdint>

namespace vq::sdl_keyboard {

// Windows virtual-key codes used by the tables (their numeric values are what
// translate_key_event expects).
enum VirtualKey : uint8_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79,
    VK_F11 = 0x7A, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// What a physical key is on a PC keyboard. scan = 0 for keys this layer
// does not know.
struct KeyInfo {
    uint8_t scan;      // set-1 scan code
    uint8_t vk;        // virtual key for the layout in use
    bool extended;     // the key sends the extended prefix
};

// The key at `scancode`; `layout_key` is what the keyboard layout puts on it
// (letters and digits take their virtual key from it); `numlock` chooses the
// keypad's digit or cursor meaning.
KeyInfo key_info(SDL_Scancode scancode, SDL_Keycode layout_key, bool numlock);

// Control-key state of a key event, in the console's encoding.
int control_key_state(uint16_t modifiers, bool extended);

// The character a key press gives with the modifiers held (0 for none), as
// the platform's keyboard translation reports it: letters by Shift and Caps
// Lock, Ctrl+letter as a control character, Alt ignored, Ctrl+Alt none.
int key_character(const KeyInfo& key, SDL_Keycode layout_key, uint16_t modifiers);

// One row of ScanKeyTable: a key-state entry and the virtual keys that set it.
struct ScanKeyRow {
    uint8_t scan;
    uint8_t vk;
    uint8_t vk2;  // 0 = none
};
extern const ScanKeyRow ScanKeyTable[86];

// Fills the 128 key-state bytes from SDL's keyboard state array: an entry is
// 1 while either of its row's virtual keys is down.
void fill_key_states(const uint8_t* sdl_state, int sdl_count, bool numlock, uint8_t* key_states);

// Code page 437 byte for a Unicode character; '?' when it has none.
uint8_t unicode_to_cp437(uint32_t code_point);

// Decodes the next UTF-8 character of `text` (advancing it); 0xFFFD for a
// malformed sequence, 0 at the end.
uint32_t next_utf8(const char*& text);

}  // namespace vq::sdl_keyboard
