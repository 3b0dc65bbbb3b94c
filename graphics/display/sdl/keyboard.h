// Keyboard translation for the SDL window layer: SDL scancodes to PC scan
// codes and Windows virtual keys, the characters a key gives, the key-state
// array, and text input to code page 437.
#pragma once
#include <SDL.h>
#include <cstdint>
#include "runtime/virtual_keys.h"

namespace vq::sdl {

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

// Fills the key-state array from SDL's keyboard state array, by the
// scan-key table.
void fill_key_states(const uint8_t* sdl_state, int sdl_count, bool numlock, uint8_t* key_states);

// Code page 437 byte for a Unicode character; '?' when it has none.
uint8_t unicode_to_cp437(uint32_t code_point);

// Decodes the next UTF-8 character of `text` (advancing it); 0xFFFD for a
// malformed sequence, 0 at the end.
uint32_t next_utf8(const char*& text);

}  // namespace vq::sdl
