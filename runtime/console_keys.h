// Console key input: the key ring that console input events and the control
// handler feed, and the translation tables.
#pragma once
#include <cstdint>
#include "runtime/console_backend.h"
#include "vq/keys.h"

namespace vq {

// Rows of the scan-code table: normal, shift, ctrl, alt. 0 = no code, below
// 256 a character, otherwise an extended scan code in the high byte.
constexpr int kBiosKeyRows = 0x59;
extern const uint16_t BiosKeyTable[kBiosKeyRows][4];

// Keys that the console flags as enhanced, searched by scan code in order.
struct EnhancedKeyRow {
    uint16_t scan_code;
    uint16_t values[4];  // normal, shift, ctrl, alt
};
constexpr int kEnhancedKeyRows = 12;
extern const EnhancedKeyRow EnhancedKeyTable[kEnhancedKeyRows];

// The console key ring: 512 entries, so at most 511 codes are held.
constexpr int kConsoleKeyRingSize = 512;

// Drains the pending console input events into the ring while it has room
// (a full ring leaves the rest in the console and counts as a key press). The
// first call installs the console control handler and registers its remover
// with atexit.
void poll_console_input();
// Appends a code with a copy of its key event record; a full ring drops its
// oldest entry. A null record aborts.
void push_key(int code, const KeyEventRecord* key_event);
// Polls, then returns the oldest code (removing it when remove is set), or -1.
int get_key(int remove);
// Polls, then returns and clears the key-pressed flag.
int take_key_pressed();
// The console control handler: close, logoff and shutdown become the
// window-close key; everything else is left to the system.
int console_control_handler(int control_type);

// The record stored with the code at the ring's read position; false when
// the ring is empty.
bool peek_key_record(InputRecord* record);
// Number of codes in the ring.
int console_keys_held();
// Empties the ring and clears the flag and the Alt-keypad accumulator.
void reset_console_keys();

}  // namespace vq
