// The browser page that the web build runs in. The program runs on the page's
// own thread, so every place where it would block (sleeps, key waits, a loop
// polling for keys, long drawing) hands the thread back to the page for a
// moment: the page then shows the picture, and its input arrives here.
#pragma once
#include <cstdint>

namespace vq::browser {

// What the page reports. Keys carry KeyboardEvent.code (the physical key),
// the character of KeyboardEvent.key (0 when it names no single character)
// and the modifiers held.
enum EventType : int {
    kEventKeyDown = 1,
    kEventKeyUp = 2,
    kEventFocus = 3,    // the page got the keyboard
    kEventBlur = 4,     // the page lost it
    kEventClose = 5,    // the user is leaving the page
    kEventMouse = 6,    // pointer moved, a button changed or the wheel turned
};
// Modifier bits.
constexpr int kModShift = 1, kModCtrl = 2, kModAlt = 4, kModCapsLock = 8, kModNumLock = 16,
              kModRightCtrl = 32, kModRightAlt = 64;

struct PageEvent {
    int type;
    char code[32];        // NUL-terminated, cut to size
    uint32_t character;   // Unicode
    int modifiers;
    bool repeat;
    int x, y;             // kEventMouse: canvas pixels
    int buttons;          // kEventMouse: bit 0 left, 1 right, 2 middle
    int wheel;            // kEventMouse: wheel notches since the last event (+ away from the user)
};

// Who takes the page's events and paints before the page gets the thread:
// the display driver while a screen is open, else the console.
struct PageClient {
    void (*event)(const PageEvent& event);
    void (*paint)();  // may be null
};
// Replaces the client; null restores the console's.
void set_client(const PageClient* client);

// Paints, gives the page the thread for `milliseconds` (0: only as long as
// it needs), then hands its events to the client.
void yield(int milliseconds);
// Yields when the program has had the thread for a frame's time (16 ms) or
// more since the last yield; cheap otherwise (the clock is read at every
// 64th call: for calls that each take at most a fraction of a millisecond).
void yield_if_due();

// The console's client: key events become console input records.
extern const PageClient console_client;

}  // namespace vq::browser
