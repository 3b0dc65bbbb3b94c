// The key queue: a ring of 16 key codes that the window posts into and the
// key operations read, plus key_down and the key-aware sleep.
#include <atomic>
#include <cstdint>
#include "graphics/drawing.h"
#include "graphics/key_queue.h"
#include "graphics/screen_state.h"
#include "runtime/platform.h"
#include "vq/graphics.h"
#include "vq/runtime.h"

namespace vq {

namespace {

constexpr int kQueueSlots = 16;

// All zero at start and never reset: codes posted under one screen can be read
// under the next. The driver's lock guards it; the fields are atomics as well
// so that a post from a thread the lock does not cover (the Null driver's lock
// is empty) is still well defined.
struct KeyQueue {
    std::atomic<int> codes[kQueueSlots];
    std::atomic<int> write_index;
    std::atomic<int> read_index;
    std::atomic<int> key_posted;
};
KeyQueue key_queue;

SleepFunction sleep_function = platform::sleep_ms;

// Second byte of the string form of the symbolic codes 256-276: the key's PC
// scan code.
constexpr uint8_t kSymbolicScanCodes[21] = {
    0x6B,                                                        // window close
    0x48, 0x50, 0x4B, 0x4D,                                      // arrows
    0x52, 0x53, 0x47, 0x4F, 0x49, 0x51,                          // Ins Del Home End PgUp PgDn
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
};

// begin_draw/end_draw need a screen; without one no other thread can touch
// the queue, so the work runs unlocked.
void lock_queue() {
    if (screen_context) begin_draw();
}
void unlock_queue() {
    if (screen_context) end_draw();
}

}  // namespace

void set_key_sleep_function(SleepFunction sleep) {
    sleep_function = sleep ? sleep : platform::sleep_ms;
}

void post_key(int code) {
    KeyQueue& q = key_queue;
    const int write = q.write_index.load(std::memory_order_relaxed);
    q.codes[write].store(code, std::memory_order_relaxed);
    const int next = (write + 1) & (kQueueSlots - 1);
    if (next == q.read_index.load(std::memory_order_acquire))
        q.read_index.store((next + 1) & (kQueueSlots - 1), std::memory_order_release);  // drop the oldest
    q.write_index.store(next, std::memory_order_release);
    q.key_posted.store(1, std::memory_order_release);
}

int take_key_posted() {
    lock_queue();
    const int posted = key_queue.key_posted.exchange(0, std::memory_order_acq_rel);
    unlock_queue();
    return posted;
}

int pop_key() {
    KeyQueue& q = key_queue;
    lock_queue();
    int code = 0;
    const int read = q.read_index.load(std::memory_order_acquire);
    if (read != q.write_index.load(std::memory_order_acquire)) {
        code = q.codes[read].load(std::memory_order_relaxed);
        q.read_index.store((read + 1) & (kQueueSlots - 1), std::memory_order_release);
    }
    // Still locked: the flag is cleared in the same locked section, and this
    // call's end_draw is the one that releases the lock.
    take_key_posted();
    unlock_queue();
    return code;
}

StringDescriptor* read_key_string() {
    if (!screen_context) return empty_string();
    const int code = pop_key();
    if (code == 0) return empty_string();
    if (code >= 1 && code <= 255) {
        const uint8_t byte = static_cast<uint8_t>(code);
        return make_temp_string(&byte, 1);
    }
    uint8_t bytes[2] = {0xFF, 0};
    const uint32_t bits = static_cast<uint32_t>(code);
    if ((bits & 0xFF) == 0xFF) {
        bytes[1] = static_cast<uint8_t>(bits >> 8);
    } else {
        // Symbolic codes from 256; everything else (above 276, or negative)
        // takes the last entry.
        uint32_t index = bits - 256u;
        if (index > 20) index = 20;
        bytes[1] = kSymbolicScanCodes[index];
    }
    return make_temp_string(bytes, 2);
}

int wait_key() {
    if (!screen_context) return 0;
    for (;;) {
        const int code = pop_key();
        pause(20);
        if (code != 0) return code;
    }
}

int key_waiting() {
    KeyQueue& q = key_queue;
    lock_queue();
    const int waiting = q.read_index.load(std::memory_order_acquire) !=
                        q.write_index.load(std::memory_order_acquire);
    unlock_queue();
    return waiting ? 1 : 0;
}

int key_down(int scan_code) {
    ScreenContext* s = screen_context;
    if (!s || scan_code < 0 || scan_code > 127) return 0;
    begin_draw();
    const int state = static_cast<int8_t>(s->key_states[scan_code]);
    end_draw();
    return state;
}

void sleep_ms(int milliseconds) {
    int n = milliseconds;
    if (n == -1) {
        while (!take_key_posted()) sleep_function(50);
        return;
    }
    if (n >= 100) {
        while (n > 50) {
            if (take_key_posted()) return;
            sleep_function(50);
            n -= 50;
        }
    }
    if (n > 0) sleep_function(n);
}

}  // namespace vq
