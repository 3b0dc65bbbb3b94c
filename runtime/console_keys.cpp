// Console key input: events to key codes, Alt+keypad composition, the key ring
// shared with the control handler's thread, and the console key operations.
#include "runtime/console_keys.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "runtime/console_defaults.h"
#include "runtime/virtual_keys.h"
#include "vq/console.h"
#include "vq/runtime.h"

namespace vq {

const uint16_t BiosKeyTable[kBiosKeyRows][4] = {
    /* 0x00 */ {0, 0, 0, 0},
    /* 0x01 */ {0x1B, 0x1B, 0x1B, 0x0100},
    /* 0x02 */ {0x31, 0x21, 0, 0x7800},
    /* 0x03 */ {0x32, 0x40, 0x0300, 0x7900},
    /* 0x04 */ {0x33, 0x23, 0, 0x7A00},
    /* 0x05 */ {0x34, 0x24, 0, 0x7B00},
    /* 0x06 */ {0x35, 0x25, 0, 0x7C00},
    /* 0x07 */ {0x36, 0x5E, 0x1E, 0x7D00},
    /* 0x08 */ {0x37, 0x26, 0x1F, 0x8200},
    /* 0x09 */ {0x38, 0x2B, 0, 0x8300},
    /* 0x0A */ {0x39, 0x28, 0, 0x8000},
    /* 0x0B */ {0x30, 0x29, 0, 0x8100},
    /* 0x0C */ {0x2D, 0x5F, 0x1F, 0x8200},
    /* 0x0D */ {0x3D, 0x2B, 0, 0x8300},
    /* 0x0E */ {0x08, 0x08, 0x7F, 0xE000},
    /* 0x0F */ {0x09, 0x0F00, 0x9400, 0x0F00},
    /* 0x10 */ {0x71, 0x51, 0x11, 0x1000},
    /* 0x11 */ {0x77, 0x57, 0x17, 0x1100},
    /* 0x12 */ {0x65, 0x45, 0x05, 0x1200},
    /* 0x13 */ {0x72, 0x52, 0x12, 0x1300},
    /* 0x14 */ {0x74, 0x54, 0x14, 0x1400},
    /* 0x15 */ {0x79, 0x59, 0x19, 0x1500},
    /* 0x16 */ {0x75, 0x55, 0x15, 0x1600},
    /* 0x17 */ {0x69, 0x49, 0x09, 0x1700},
    /* 0x18 */ {0x6F, 0x4F, 0x0F, 0x1800},
    /* 0x19 */ {0x70, 0x50, 0x10, 0x1900},
    /* 0x1A */ {0x5B, 0x7B, 0x1B, 0x1A00},
    /* 0x1B */ {0x5D, 0x7D, 0x1D, 0x1B00},
    /* 0x1C */ {0x0D, 0x0D, 0x0A, 0x1C00},
    /* 0x1D */ {0, 0, 0, 0},
    /* 0x1E */ {0x61, 0x41, 0x01, 0x1E00},
    /* 0x1F */ {0x73, 0x53, 0x13, 0x1F00},
    /* 0x20 */ {0x64, 0x44, 0x04, 0x2000},
    /* 0x21 */ {0x66, 0x46, 0x06, 0x2100},
    /* 0x22 */ {0x67, 0x47, 0x07, 0x2200},
    /* 0x23 */ {0x68, 0x48, 0x08, 0x2300},
    /* 0x24 */ {0x6A, 0x4A, 0x0A, 0x2400},
    /* 0x25 */ {0x6B, 0x4B, 0x0B, 0x2500},
    /* 0x26 */ {0x6C, 0x4C, 0x0C, 0x2600},
    /* 0x27 */ {0x3B, 0x3A, 0, 0x2700},
    /* 0x28 */ {0x27, 0x22, 0, 0x2800},
    /* 0x29 */ {0x60, 0x7E, 0, 0x2900},
    /* 0x2A */ {0, 0, 0, 0},
    /* 0x2B */ {0x5C, 0x7C, 0x1C, 0},
    /* 0x2C */ {0x7A, 0x5A, 0x1A, 0x2C00},
    /* 0x2D */ {0x78, 0x58, 0x18, 0x2D00},
    /* 0x2E */ {0x63, 0x43, 0x03, 0x2E00},
    /* 0x2F */ {0x76, 0x56, 0x16, 0x2F00},
    /* 0x30 */ {0x62, 0x42, 0x02, 0x3000},
    /* 0x31 */ {0x6E, 0x4E, 0x0E, 0x3100},
    /* 0x32 */ {0x6D, 0x4D, 0x0D, 0x3200},
    /* 0x33 */ {0x2C, 0x3C, 0, 0x3300},
    /* 0x34 */ {0x2E, 0x3E, 0, 0x3400},
    /* 0x35 */ {0x2F, 0x3F, 0, 0x3500},
    /* 0x36 */ {0, 0, 0, 0},
    /* 0x37 */ {0x2A, 0, 0x72, 0},
    /* 0x38 */ {0, 0, 0, 0},
    /* 0x39 */ {0x20, 0x20, 0x20, 0x20},
    /* 0x3A */ {0, 0, 0, 0},
    /* 0x3B */ {0x3B00, 0x5400, 0x5E00, 0x6800},
    /* 0x3C */ {0x3C00, 0x5500, 0x5F00, 0x6900},
    /* 0x3D */ {0x3D00, 0x5600, 0x6000, 0x6A00},
    /* 0x3E */ {0x3E00, 0x5700, 0x6100, 0x6B00},
    /* 0x3F */ {0x3F00, 0x5800, 0x6200, 0x6C00},
    /* 0x40 */ {0x4000, 0x5900, 0x6300, 0x6D00},
    /* 0x41 */ {0x4100, 0x5A00, 0x6400, 0x6E00},
    /* 0x42 */ {0x4200, 0x5B00, 0x6500, 0x6F00},
    /* 0x43 */ {0x4300, 0x5C00, 0x6600, 0x7000},
    /* 0x44 */ {0x4400, 0x5D00, 0x6700, 0x7100},
    /* 0x45 */ {0, 0, 0, 0},
    /* 0x46 */ {0, 0, 0, 0},
    /* 0x47 */ {0x4700, 0x37, 0x7700, 0},
    /* 0x48 */ {0x4800, 0x38, 0x8D00, 0},
    /* 0x49 */ {0x4900, 0x39, 0x8400, 0},
    /* 0x4A */ {0, 0x2D, 0, 0},
    /* 0x4B */ {0x4B00, 0x34, 0x7300, 0},
    /* 0x4C */ {0x4C00, 0x35, 0x8F00, 0x4C00},
    /* 0x4D */ {0x4D00, 0x36, 0x7400, 0},
    /* 0x4E */ {0, 0x2B, 0, 0},
    /* 0x4F */ {0x4F00, 0x31, 0x7500, 0},
    /* 0x50 */ {0x5000, 0x32, 0x9100, 0},
    /* 0x51 */ {0x5100, 0x33, 0x7600, 0},
    /* 0x52 */ {0x5200, 0x30, 0x9200, 0},
    /* 0x53 */ {0x5300, 0x2E, 0x9300, 0},
    /* 0x54 */ {0, 0, 0, 0},
    /* 0x55 */ {0, 0, 0, 0},
    /* 0x56 */ {0, 0, 0, 0},
    /* 0x57 */ {0x8500, 0x8700, 0x8900, 0x8B00},
    /* 0x58 */ {0x8600, 0x8800, 0x8A00, 0x8C00},
};

const EnhancedKeyRow EnhancedKeyTable[kEnhancedKeyRows] = {
    {0x1C, {0x0D, 0x0D, 0x0A, 0xA600}},
    {0x35, {0x2F, 0x3F, 0x9500, 0xA400}},
    {0x47, {0x4700, 0x4700, 0x7700, 0x9700}},
    {0x48, {0x4800, 0x4800, 0x8D00, 0x9800}},
    {0x49, {0x4900, 0x4900, 0x8400, 0x9900}},
    {0x4B, {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {0x4D, {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {0x4F, {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {0x50, {0x5000, 0x5000, 0x9100, 0xA000}},
    {0x51, {0x5100, 0x5100, 0x7600, 0xA100}},
    {0x52, {0x5200, 0x5200, 0x9200, 0xA200}},
    {0x53, {0x5300, 0x5300, 0x9300, 0xA300}},
};

namespace {

constexpr int kNormal = 0, kShiftColumn = 1, kCtrlColumn = 2, kAltColumn = 3;
constexpr uint32_t kAltMask = kRightAlt | kLeftAlt;
constexpr uint32_t kCtrlMask = kRightCtrl | kLeftCtrl;
constexpr unsigned kMapVkToScan = 0, kMapVkToChar = 2;
constexpr unsigned kRingMask = kConsoleKeyRingSize - 1;

// A table value of 256 or more is an extended scan code in the high byte.
int deliver(unsigned value) { return value >= 256 ? static_cast<int>((value & 0xFF00u) | 0xFFu) : static_cast<int>(value); }

int column_for(uint32_t state) {
    if (state & kAltMask) return kAltColumn;
    if (state & kCtrlMask) return kCtrlColumn;
    if (state & kShift) return kShiftColumn;
    return kNormal;
}

// The ring, guarded by a mutex that is held only for one ring operation: the
// control handler pushes from a thread of its own.
struct ConsoleKeyRing {
    int codes[kConsoleKeyRingSize];
    InputRecord records[kConsoleKeyRingSize];
    unsigned head, tail;
    int key_pressed;
};
ConsoleKeyRing ring;
std::mutex ring_mutex;

// Touched only on the program's thread.
bool handler_installed = false;
const ConsoleBackend* handler_backend = nullptr;
unsigned alt_accumulator = 0;

void remove_control_handler() {
    if (handler_installed && handler_backend)
        handler_backend->set_ctrl_handler(console_control_handler, 0);
}

void install_control_handler() {
    handler_installed = true;
    handler_backend = console_backend();
    std::atexit(remove_control_handler);
    handler_backend->set_ctrl_handler(console_control_handler, 1);
}

// Alt released after keypad digits: the low byte of the decimal number typed.
void emit_composed_character() {
    const ConsoleBackend* b = console_backend();
    const unsigned c = alt_accumulator & 0xFFu;
    const unsigned v = static_cast<uint16_t>(b->vk_key_scan(static_cast<char>(c)));
    KeyEventRecord record{};
    record.key_down = 0;
    record.repeat_count = 0;
    record.virtual_key = static_cast<uint16_t>(v & 0xFFu);
    record.scan_code = static_cast<uint16_t>(b->map_virtual_key(v & 0xFFu, kMapVkToScan));
    record.character = static_cast<uint16_t>(c);
    record.control_state = ((v & 0x100u) ? kShift : 0u) | ((v & 0x200u) ? kLeftCtrl : 0u) |
                           ((v & 0x400u) ? kLeftAlt : 0u);
    push_key(static_cast<int>(c), &record);
    alt_accumulator = 0;
}

void accumulate_digit(unsigned digit) {
    alt_accumulator = alt_accumulator * 10u + digit;
    // Only the low byte is ever used and it depends only on the low byte of
    // the previous value, so keep the number small but non-zero.
    if (alt_accumulator >= 256u * 1000u) alt_accumulator = 256u + alt_accumulator % 256u;
}

void handle_event(const InputRecord& event) {
    if (event.event_type != kKeyEvent) return;  // mouse, size, focus, menu
    const KeyEventRecord& key = event.key;
    const uint32_t state = key.control_state;
    const bool alt_only = (state & kAltMask) && !(state & (kCtrlMask | kShift));
    const bool numpad_digit = key.virtual_key >= kVkNumpad0 && key.virtual_key <= kVkNumpad9;
    if (key.key_down) {
        if (key.repeat_count == 0) return;
        const int code = translate_key_event(static_cast<char>(key.character & 0xFF),
                                             key.scan_code, key.virtual_key,
                                             static_cast<int>(state));
        if (numpad_digit && alt_only) {
            accumulate_digit(key.virtual_key - kVkNumpad0);
            if (code != -1) push_key(code, &key);
        } else if (code != -1) {
            alt_accumulator = 0;
            push_key(code, &key);
        } else if (!alt_only && alt_accumulator != 0) {
            emit_composed_character();
        }
    } else if (!alt_only && alt_accumulator != 0) {
        emit_composed_character();
    }
}

[[noreturn]] void key_event_assertion(const char* file, int line) {
    const char* base = std::strrchr(file, '/');
    const char* base2 = std::strrchr(file, '\\');
    if (base2 > base) base = base2;
    std::fprintf(stderr, "Assertion failed: key_event!=NULL, file %s, line %d\n",
                 base ? base + 1 : file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

int translate_key_event(char ch, int scan_code, int virtual_key, int control_state) {
    const unsigned c = static_cast<unsigned char>(ch);
    const uint32_t state = static_cast<uint32_t>(control_state);
    const unsigned scan = static_cast<unsigned>(scan_code);
    if (c == 0 && (state & ~0xFFu)) {
        for (const EnhancedKeyRow& row : EnhancedKeyTable) {
            if (row.scan_code != scan) continue;
            const unsigned value = row.values[column_for(state)];
            return value ? deliver(value) : -1;
        }
        return -1;
    }
    if (scan >= static_cast<unsigned>(kBiosKeyRows)) return c ? static_cast<int>(c) : -1;
    const unsigned m = console_backend()->map_virtual_key(static_cast<unsigned>(virtual_key),
                                                          kMapVkToChar) & 0xFFFFu;
    unsigned m2 = m;
    if (m < 256 && std::isupper(static_cast<int>(m)))
        m2 = static_cast<unsigned>(std::tolower(static_cast<int>(m)));
    else if (m < 256 && std::islower(static_cast<int>(m)))
        m2 = static_cast<unsigned>(std::toupper(static_cast<int>(m)));
    const int column = column_for(state);
    const unsigned value = column != kNormal ? BiosKeyTable[scan][column]
                           : c != 0          ? m
                                             : BiosKeyTable[scan][kNormal];
    if (value >= 256 && (c == m || c == m2)) return deliver(value);
    return c ? static_cast<int>(c) : -1;
}

void push_key(int code, const KeyEventRecord* key_event) {
    if (!key_event) key_event_assertion(__FILE__, __LINE__);
    std::lock_guard<std::mutex> guard(ring_mutex);
    ring.codes[ring.tail] = code;
    ring.records[ring.tail].event_type = kKeyEvent;
    ring.records[ring.tail].key = *key_event;
    const unsigned next = (ring.tail + 1) & kRingMask;
    if (next == ring.head) ring.head = (next + 1) & kRingMask;  // full: drop the oldest
    ring.tail = next;
    ring.key_pressed = 1;
}

// A full ring takes nothing more from the console: what is still there (keys
// typed ahead, the rest of a file given as input) waits until the program
// has read some, instead of pushing out the oldest. It counts as a key press.
namespace {
bool ring_full_of_keys() {
    std::lock_guard<std::mutex> guard(ring_mutex);
    if (((ring.tail + 1) & kRingMask) != ring.head) return false;
    ring.key_pressed = 1;
    return true;
}
}  // namespace

void poll_console_input() {
    if (!handler_installed) install_control_handler();
    const ConsoleBackend* b = console_backend();
    for (;;) {
        InputRecord event{};
        if (ring_full_of_keys()) return;
        if (!b->peek_input(&event)) return;
        if (!b->read_input(&event)) return;
        handle_event(event);
    }
}

int take_key_pressed() {
    poll_console_input();
    std::lock_guard<std::mutex> guard(ring_mutex);
    const int pressed = ring.key_pressed;
    ring.key_pressed = 0;
    return pressed;
}

int get_key(int remove) {
    poll_console_input();
    int code;
    {
        std::lock_guard<std::mutex> guard(ring_mutex);
        if (ring.head == ring.tail) return -1;
        code = ring.codes[ring.head];
        if (remove) ring.head = (ring.head + 1) & kRingMask;
    }
    if (remove) take_key_pressed();
    return code;
}

bool peek_key_record(InputRecord* record) {
    std::lock_guard<std::mutex> guard(ring_mutex);
    if (ring.head == ring.tail) return false;
    *record = ring.records[ring.head];
    return true;
}

int console_keys_held() {
    std::lock_guard<std::mutex> guard(ring_mutex);
    return static_cast<int>((ring.tail - ring.head) & kRingMask);
}

void reset_console_keys() {
    {
        std::lock_guard<std::mutex> guard(ring_mutex);
        ring.head = ring.tail = 0;
        ring.key_pressed = 0;
    }
    alt_accumulator = 0;
}

int console_control_handler(int control_type) {
    // Close (2), logoff (5) and shutdown (6): the bits of 0x64.
    if (control_type < 0 || control_type > 6 || !((0x64 >> control_type) & 1)) return 0;
    KeyEventRecord record{};
    record.key_down = 0;
    record.repeat_count = 0;
    record.virtual_key = kVkF4;
    record.scan_code = static_cast<uint16_t>(console_backend()->map_virtual_key(kVkF4, kMapVkToScan));
    record.character = 0;
    record.control_state = kLeftAlt;
    push_key(kKeyClose, &record);
    return 1;
}

}  // namespace vq

namespace vq::console {

StringDescriptor* poll_key() {
    const int code = get_key(1);
    if (code == -1) return empty_string();
    if (code > 255) {
        const uint8_t bytes[2] = {0xFF, static_cast<uint8_t>((code >> 8) & 0xFF)};
        return make_temp_string(bytes, 2);
    }
    const uint8_t byte = static_cast<uint8_t>(code);
    return make_temp_string(&byte, 1);
}

int await_key() {
    for (;;) {
        const int code = get_key(1);
        if (code != -1) return code;
        vq::pause(-1);
    }
}

int key_available() { return get_key(0) != -1 ? 1 : 0; }

void sleep(int milliseconds) {
    const ConsoleBackend* b = console_backend();
    int n = milliseconds;
    if (n == -1) {
        for (;;) {
            if (take_key_pressed()) return;
            b->sleep(50);
        }
    }
    if (n > 99) {
        while (n > 50) {
            if (take_key_pressed()) return;
            b->sleep(50);
            n -= 50;
        }
    }
    if (n > 0) b->sleep(n);
}

void init_handles() { console_backend()->init(); }

}  // namespace vq::console
