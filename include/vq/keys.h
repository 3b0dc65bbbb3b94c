// VQ key codes, and read_key. Key codes are what await_key and read_key
// return on the console and on a graphics screen alike:
//   1-255                     a character (code page 437 on a graphics screen)
//   (scan code << 8) | 0xFF   a key without a character, by its PC scan code
//   kKeyClose                 the user closed the window or the console
//   0                         no key
// key_down (vq/graphics.h, graphics screen only) takes the PC scan codes
// below (kScan...), which are also the high byte of an extended key code.
#pragma once
#include <cstdint>
#include "vq/runtime.h"

namespace vq {

// An extended key code from a PC scan code, and back.
constexpr int extended_key(int scan_code) { return (scan_code & 0xFF) << 8 | 0xFF; }
constexpr bool is_extended_key(int code) { return code > 0xFF && (code & 0xFF) == 0xFF; }
constexpr int key_scan_code(int code) { return is_extended_key(code) ? (code >> 8) & 0xFF : 0; }

// Characters.
constexpr int kKeyNone = 0;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;

// Keys without a character.
constexpr int kKeyUp = extended_key(0x48);
constexpr int kKeyDown = extended_key(0x50);
constexpr int kKeyLeft = extended_key(0x4B);
constexpr int kKeyRight = extended_key(0x4D);
constexpr int kKeyHome = extended_key(0x47);
constexpr int kKeyEnd = extended_key(0x4F);
constexpr int kKeyPageUp = extended_key(0x49);
constexpr int kKeyPageDown = extended_key(0x51);
constexpr int kKeyInsert = extended_key(0x52);
constexpr int kKeyDelete = extended_key(0x53);
constexpr int kKeyF1 = extended_key(0x3B);  // F1-F10 follow in order: kKeyF1 + (n - 1) * 256
constexpr int kKeyF2 = extended_key(0x3C);
constexpr int kKeyF3 = extended_key(0x3D);
constexpr int kKeyF4 = extended_key(0x3E);
constexpr int kKeyF5 = extended_key(0x3F);
constexpr int kKeyF6 = extended_key(0x40);
constexpr int kKeyF7 = extended_key(0x41);
constexpr int kKeyF8 = extended_key(0x42);
constexpr int kKeyF9 = extended_key(0x43);
constexpr int kKeyF10 = extended_key(0x44);
constexpr int kKeyF11 = extended_key(0x85);
constexpr int kKeyF12 = extended_key(0x86);
// The window's close box (or Alt+F4), or the console window being closed.
constexpr int kKeyClose = extended_key(0x6B);

// PC scan codes for key_down.
constexpr int kScanEscape = 0x01;
constexpr int kScanEnter = 0x1C;
constexpr int kScanControl = 0x1D;
constexpr int kScanLeftShift = 0x2A;
constexpr int kScanRightShift = 0x36;
constexpr int kScanAlt = 0x38;
constexpr int kScanSpace = 0x39;
constexpr int kScanUp = 0x48;
constexpr int kScanDown = 0x50;
constexpr int kScanLeft = 0x4B;
constexpr int kScanRight = 0x4D;

// The next key as a key code, removed from the queue, or 0 when none waits.
// Does not wait. Console or graphics screen: poll_key's string as a code.
inline int read_key() {
    StringDescriptor* s = poll_key();
    const uint32_t n = string_length(s);
    int code = 0;
    if (n == 1)
        code = static_cast<uint8_t>(s->data[0]);
    else if (n == 2 && static_cast<uint8_t>(s->data[0]) == 0xFF)
        code = extended_key(static_cast<uint8_t>(s->data[1]));
    release_string(s);
    return code;
}

}  // namespace vq
