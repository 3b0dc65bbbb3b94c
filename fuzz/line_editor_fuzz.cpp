// The line editor driven by any key sequence, on the in-memory console and on
// a graphics screen of the Null driver. Keys come in batches: each time the
// editor waits, the next batch is queued; when the input is used up, Enter.
#include <cstdint>
#include <string>
#include <vector>
#include "fuzz/fuzz_input.h"
#include "graphics/key_queue.h"
#include "support/counting_driver.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using namespace vqtest;

// Shared with queue_keys, which the sleep hooks call with only an int, so the input reaches it
// through this pointer.
vqfuzz::Input* input;
// Chosen once per run by the first flag: keys go to the key queue when set and to the memory
// console otherwise, and only then can line input through the graphics hooks be drawn.
bool graphics;
// Counts waits after the input is used up; reset before each edit and each line input, so every
// call gets its own 64 retries.
int waits_after_end;

// Editing keys and printable characters as the console reports them.
struct ConsoleKey {
    uint16_t vk, scan;
    uint8_t ch;
    bool enhanced;
};
// Extended keys go through press_extended with no character; the others through press with their
// character. The first fifteen entries of kQueueCodes follow this order: a key with no character
// becomes its scan code in the high byte and 0xFF in the low one, so 0x4B gives 0x4BFF.
const ConsoleKey kConsoleKeys[] = {
    {kVkLeft, 0x4B, 0, true},  {kVkRight, 0x4D, 0, true}, {kVkUp, 0x48, 0, true},
    {kVkDown, 0x50, 0, true},  {kVkHome, 0x47, 0, true},  {kVkEnd, 0x4F, 0, true},
    {kVkDelete, 0x53, 0, true}, {0x2D, 0x52, 0, true},     {kVkBack, 0x0E, 8, false},
    {kVkTab, 0x0F, 9, false},  {kVkEscape, 0x01, 27, false}, {kVkF1, 0x3B, 0, false},
    {kVkSpace, 0x39, ' ', false}, {0x41, 0x1E, 'a', false}, {0x5A, 0x2C, 'z', false},
};
// The same keys as key queue codes.
const int kQueueCodes[] = {0x4BFF, 0x4DFF, 0x48FF, 0x50FF, 0x47FF, 0x4FFF, 0x53FF, 0x52FF,
                           8,      9,      27,     0x3BFF, ' ',    'a',    'z',    256,
                           257,    258,    259,    260,    276,    7};

// Queues the next batch of keys; Enter once the input is used up.
void queue_keys() {
    vqfuzz::Input& in = *input;
    // Each wait after the end queues a single Enter; the 65th such wait without the editor
    // returning is a report.
    if (in.empty()) {
        // The editor must end on Enter; a bounded number of retries covers
        // keys still queued in front of it.
        if (++waits_after_end > 64) vqfuzz::fail("the editor does not end on Enter");
        // The Enter goes where the editor reads: the key queue on a graphics screen, a typed "\r"
        // on the console.
        if (graphics)
            post_key(13);
        else
            memory_console().type("\r");
        return;
    }
    // A batch has 1 to 15 keys in graphics and 1 to 40 on the console, and is cut short if the
    // input runs out.
    const int n = 1 + in.below(graphics ? 15 : 40);
    for (int i = 0; i < n && !in.empty(); ++i) {
        if (graphics) {
            // Three times in four a code from the table; otherwise any byte, or an integer that
            // may be hostile.
            post_key(in.below(4) ? in.pick(kQueueCodes) : in.flag() ? in.byte() : in.integer());
            continue;
        }
        MemoryConsole& con = memory_console();
        switch (in.below(4)) {
            case 0: {
                const ConsoleKey& k = in.pick(kConsoleKeys);
                if (k.enhanced)
                    con.press_extended(k.vk, k.scan);
                else
                    con.press(k.vk, k.scan, k.ch, in.flag() ? kShift : 0);
                break;
            }
            // 32 + below(95) gives a printable character from 32 to 126.
            case 1: con.type(std::string(1, static_cast<char>(32 + in.below(95)))); break;
            case 2: {
                // Any event at all, down or up, with repeats.
                const bool down = in.flag();
                // The vk and scan values come from single bytes, so they stay below 256.
                const uint16_t vk = in.byte(), scan = in.byte();
                const uint8_t ch = in.byte();
                const uint32_t state = in.u16();
                // The last argument is 0 to 3.
                con.key_event(down, vk, scan, ch, state, static_cast<uint16_t>(in.below(4)));
                break;
            }
            default: {
                const ConsoleKey& k = in.pick(kConsoleKeys);
                con.press(k.vk, k.scan, k.ch, in.u16());
                break;
            }
        }
    }
}

void on_graphics_sleep(int) { queue_keys(); }

// Up to 200 bytes; one time in eight repeated 1 to 64 times, so up to 12800 bytes.
std::string initial_text(vqfuzz::Input& in) {
    const auto bytes = in.bytes(200);
    std::string text(bytes.begin(), bytes.end());
    // Now and then a text longer than the screen.
    if (!text.empty() && in.below(8) == 0) {
        const int copies = 1 + in.below(64);
        std::string longer;
        for (int i = 0; i < copies; ++i) longer += text;
        text = longer;
    }
    return text;
}

void edit(vqfuzz::Input& in) {
    const std::string text = initial_text(in);
    StringDescriptor* s = new_temp_string();
    if (!s) vqfuzz::fail("the temporary pool ran out");
    // Empty text leaves the descriptor as new_temp_string made it.
    if (!text.empty()) string_set(s, text.data(), static_cast<int>(text.size()));
    waits_after_end = 0;
    edit_line(s);
    // The temporary flag is masked out of the length field before the length is used.
    const uint32_t length = s->length & ~kTemporaryString;
    // A non-empty result needs data and a NUL right after its last byte.
    if (length && (!s->data || s->data[length] != 0)) vqfuzz::fail("the edited text is not terminated");
    // Released here so the check after each step finds no temporary string in use.
    release_string(s);
}

void graphics_line_input(vqfuzz::Input& in) {
    waits_after_end = 0;
    switch (in.below(3)) {
        case 0: {
            std::vector<uint8_t> buffer(static_cast<size_t>(in.below(40)) + 1);
            // The size is either the buffer's own or one of 0, -1 and -2.
            const int size = in.flag() ? static_cast<int>(buffer.size()) : -in.below(3);
            runtime_hooks.read_line_raw(buffer.data(), size);
            break;
        }
        case 1: {
            const auto prompt_bytes = in.bytes(60);
            std::string prompt(prompt_bytes.begin(), prompt_bytes.end());
            prompt = prompt.c_str();  // up to the first NUL, as a caller passes it
            const int question = in.flag(), newline = in.flag();
            if (in.flag()) {
                StringDescriptor* destination = new_temp_string();
                runtime_hooks.input_line(prompt.c_str(), destination, -1, 0, question, newline);
                release_string(destination);
            } else {
                std::vector<char> buffer(static_cast<size_t>(in.below(20)) + 1);
                // A plain buffer is passed in place of a descriptor, together with its size.
                runtime_hooks.input_line(prompt.c_str(), reinterpret_cast<StringDescriptor*>(buffer.data()),
                                         static_cast<int>(buffer.size()), 0, question, newline);
            }
            break;
        }
        default: {
            std::vector<uint16_t> prompt(static_cast<size_t>(in.below(20)));
            // 1 + u16 % 0xFFFF gives 1 to 65535, so the appended 0 is the prompt's only
            // terminator.
            for (uint16_t& u : prompt) u = static_cast<uint16_t>(1 + in.u16() % 0xFFFF);
            prompt.push_back(0);
            std::vector<uint16_t> buffer(static_cast<size_t>(in.below(20)) + 1);
            runtime_hooks.input_line_wide(prompt.data(), reinterpret_cast<StringDescriptor*>(buffer.data()),
                                          static_cast<int>(buffer.size()), in.flag(), in.flag());
            break;
        }
    }
}

struct Mode {
    int mode, depth;
};
const Mode kModes[] = {{1, 0}, {2, 0}, {7, 0}, {9, 0}, {12, 0}, {13, 0}, {18, 16}, {18, 32}, {14, 24}, {11, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::Input in(data, size);
    input = &in;
    graphics = in.flag();
    // The console is 1 to 120 columns by 1 to 60 rows.
    const int width = 1 + in.below(120), height = 1 + in.below(60);
    MemoryConsoleScope scope(width, height);
    // Set in both modes, so a wait on the console also queues the next batch.
    memory_console().on_sleep = [](int) { queue_keys(); };
    if (graphics) {
        set_key_sleep_function(on_graphics_sleep);
        const Mode& m = in.pick(kModes);
        if (!open_null_screen(m.mode, m.depth, 1 + in.below(2))) vqfuzz::fail("no Null screen");
        if (in.flag() && runtime_hooks.set_text_size) runtime_hooks.set_text_size(in.pick({80, 40, 64}), in.pick({25, 30, 43, 50, 60}));
    }
    while (!in.empty()) {
        // With no graphics screen only cases 0 to 4 are drawn, so the line-input hooks are not
        // called.
        switch (in.below(graphics ? 6 : 5)) {
            case 0:
            case 1: edit(in); break;
            case 2: locate_cursor(in.integer(70), in.integer(170), in.integer(3)); break;
            case 3: set_view_print(in.integer(70), in.integer(70), in.integer(2)); break;
            case 4: {
                const auto bytes = in.bytes(100);
                print_bytes(bytes.data(), static_cast<int>(bytes.size()), in.integer(16));
                break;
            }
            default: graphics_line_input(in); break;
        }
        // Every step must leave no temporary string in use.
        if (temp_strings_in_use() != 0) vqfuzz::fail("a temporary string was not released");
    }
    // The Enters queued after the end can outlive the editor, so the queue is drained and the
    // sleep hook removed before the next run.
    if (graphics) {
        close_screen();
        while (key_waiting()) pop_key();
        set_key_sleep_function(nullptr);
    }
    return 0;
}
