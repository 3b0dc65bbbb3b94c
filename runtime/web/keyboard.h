// The page's key events as PC keys: KeyboardEvent.code (the physical key) to
// scan code, virtual key and extended flag; the modifiers as the console's
// control-key state; and the character a key press types.
#pragma once
#include <cstdint>

namespace vq::browser {

struct PcKey {
    uint8_t scan;   // set-1 scan code; 0 for keys this table does not know
    uint8_t vk;     // virtual key
    bool extended;  // the key sends the extended prefix
};

// The key named `code`; `numlock` chooses the keypad's digit or cursor meaning.
PcKey pc_key(const char* code, bool numlock);

// Index of the key named `code` in the table (0 .. kPcKeyCount - 1), -1 when unknown.
constexpr int kPcKeyCount = 105;
int pc_key_index(const char* code);

// Control-key state of a key event with the page's modifier bits.
int control_key_state(int modifiers, bool extended);

// The code page 437 character a key press gives (0 for none): control keys
// and Ctrl+letter as control characters, Ctrl+Alt or Alt+Ctrl only what the
// layout types there, Alt alone the plain character. `character` is the
// Unicode character the page reported for the press (0 for none).
int key_character(const PcKey& key, uint32_t character, int modifiers);

}  // namespace vq::browser
