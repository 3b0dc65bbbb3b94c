// Graphics programs on the Null driver: a sequence of calls decoded from the
// input. Screens of every mode and depth come and go with any page count;
// images of every size and pixel size (right and wrong) are drawn into and
// from with any coordinates, regions, blend modes and alpha; points with any
// float; pages, clearing, palettes and the palette ports; text, line input
// and the key queue. The images the program owns carry guard bytes, checked
// after every call.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>
#include "fuzz/fuzz_input.h"
#include "graphics/key_queue.h"
#include "support/counting_driver.h"
#include "support/hostile.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;

vqfuzz::Input* input;

// Every wait ends: each sleep posts a key, the input's or Enter, to the
// key queue of the screen or, in text mode, to the console.
void post_a_key(int) {
    vqfuzz::Input& in = *input;
    post_key(in.empty() || in.below(4) == 0 ? 13 : in.flag() ? in.byte() : in.integer());
}
void type_a_key(int) {
    vqfuzz::Input& in = *input;
    vqtest::memory_console().type(in.empty() || in.below(4) == 0 ? "\r" : std::string(1, static_cast<char>(32 + in.below(95))));
}

uint32_t mix(uint32_t source, uint32_t destination) { return (source * 3u) ^ (destination >> 1); }

struct Program {
    vqfuzz::Input& in;
    std::deque<vqtest::GuardedImage> guarded;
    std::vector<ImageHeader*> created;

    ~Program() {
        for (ImageHeader* image : created) std::free(image);
    }

    // The screen (null), an image of the program's or one create_image made.
    ImageHeader* image(bool allow_screen) {
        const size_t n = guarded.size() + created.size() + (allow_screen ? 1 : 0);
        if (n == 0) return nullptr;
        size_t i = in.byte() % n;
        if (i < guarded.size()) return guarded[i].get();
        i -= guarded.size();
        return i < created.size() ? created[i] : nullptr;
    }

    void open_screen() {
        static const int kModes[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 3, 22, -1};
        static const int kDepths[] = {0, 8, 15, 16, 24, 32, 1, 4, 31};
        static const int kFlags[] = {0, 0, kScreenOpenGL, kScreenFullScreen, kScreenNoSwitch, kScreenNullDriver,
                                     kScreenAtExit, kScreenOpenGL | kScreenStencil | kScreenAccum};
        const int mode = in.below(8) ? in.pick(kModes) : in.integer();
        const int depth = in.below(4) ? in.pick(kDepths) : in.integer();
        // Up to four pages; zero and negative counts mean one. Larger counts
        // only measure how much memory the machine has.
        const int pages = in.below(8) ? in.below(5) : in.negative();
        const int flags = in.below(4) ? in.pick(kFlags) : in.integer();
        set_screen_mode(mode, depth, pages, flags, in.integer());
    }

    void add_guarded_image() {
        if (guarded.size() >= 16) return;
        const int w = in.below(48), h = in.below(48), field = in.below(8);
        // Room for the pixel size the header promises, and for any screen's
        // when it promises none.
        guarded.emplace_back(w, h, field, field == 1 || field == 2 || field == 4 ? field : 4);
    }

    void add_created_image() {
        if (created.size() >= 16) return;
        int w = in.integer(300), h = in.integer(300);
        // Keep images small enough that the run measures code, not memory.
        if (w >= 1 && w <= 8191 && h >= 1 && h <= 65535 && int64_t{w} * h > 262144) w = h = 9;
        if (ImageHeader* made = create_image(w, h, in.color())) created.push_back(made);
    }

    void put() {
        ImageHeader* target = image(true);
        const float x = in.real(), y = in.real();
        const ImageHeader* source = image(false);
        const bool region = in.flag();
        const int x1 = region ? in.coordinate(64) : kOmitted;
        const int y1 = in.coordinate(64), x2 = in.coordinate(64), y2 = in.coordinate(64);
        put_image(target, x, y, source, x1, y1, x2, y2, in.integer(8), in.integer(10), in.integer(),
                  in.flag() ? mix : nullptr);
    }

    void text() {
        switch (in.below(6)) {
            case 0: {
                const auto bytes = in.bytes(200);
                print_bytes(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), in.integer(16));
                break;
            }
            case 1: {
                std::vector<uint16_t> units = in.wide(64);
                print_wide(units.empty() ? nullptr : units.data(), static_cast<int>(units.size()), in.integer(16));
                break;
            }
            case 2:
                if (in.flag())
                    locate_cursor(in.integer(70), in.integer(170), in.integer(3));
                else if (runtime_hooks.locate_cursor)
                    runtime_hooks.locate_cursor(in.integer(70), in.integer(170), in.integer(3));
                break;
            case 3:
                if (runtime_hooks.set_text_size) runtime_hooks.set_text_size(in.integer(170), in.integer(70));
                break;
            case 4:
                if (runtime_hooks.screen_cell) runtime_hooks.screen_cell(in.integer(170), in.integer(70), in.integer(4));
                break;
            default: set_view_print(in.integer(70), in.integer(70), in.integer(2)); break;
        }
    }

    void keys() {
        switch (in.below(7)) {
            case 0: post_key(in.integer()); break;
            case 1: release_string(poll_key()); break;
            case 2: key_down(in.integer(130)); break;
            case 3: key_available(); take_key_posted(); break;
            case 4: await_key(); break;
            case 5: pause(in.below(4) ? in.below(250) - 1 : in.integer()); break;
            default: {
                // Line input: keys come from the input, then Enter.
                if (!runtime_hooks.read_line_raw) break;
                if (in.flag()) {
                    std::vector<uint8_t> line(static_cast<size_t>(in.below(24)) + 1);
                    runtime_hooks.read_line_raw(line.data(), in.flag() ? static_cast<int>(line.size()) : -in.below(2));
                } else {
                    StringDescriptor* destination = new_temp_string();
                    runtime_hooks.input_line("?", destination, -1, 0, in.flag(), in.flag());
                    release_string(destination);
                }
                break;
            }
        }
    }

    void step() {
        switch (in.below(20)) {
            case 0: if (in.below(4) == 0) open_screen(); break;
            case 1: add_guarded_image(); break;
            case 2: add_created_image(); break;
            case 3:
            case 4:
                plot_point(image(true), in.real(), in.real(), in.color(), in.integer(8), in.integer());
                break;
            case 5:
            case 6:
            case 7: put(); break;
            case 8: select_colors(in.integer(), in.integer()); break;
            case 9: set_pages(in.integer(5), in.integer(5)); break;
            case 10: clear_display(in.integer(4)); break;
            case 11: set_palette_entry(in.integer(300), in.integer(), in.integer(), in.integer()); break;
            case 12:
                if (runtime_hooks.port_write) {
                    runtime_hooks.port_write(0x3C6 + in.below(4), in.integer());
                    runtime_hooks.port_read(in.flag() ? 0x3C9 : in.integer());
                }
                break;
            case 13:
            case 14: text(); break;
            case 15:
            case 16: keys(); break;
            case 17: convert_color(in.color()); break;
            case 18:
                if (runtime_hooks.get_mouse_state) {
                    int x, y, wheel, buttons;
                    runtime_hooks.get_mouse_state(&x, &y, &wheel, &buttons);
                    runtime_hooks.set_mouse_state(in.integer(), in.integer(), in.integer());
                }
                break;
            default: {
                int column = 0, row = 0;
                cursor_position(in.flag() ? &column : nullptr, in.flag() ? &row : nullptr);
                text_size(in.flag() ? &column : nullptr, nullptr);
                break;
            }
        }
        for (const vqtest::GuardedImage& g : guarded)
            if (!g.intact()) vqfuzz::fail("a write outside an image");
        if (temp_strings_in_use() != 0) vqfuzz::fail("a temporary string was not released");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::Input in(data, size);
    input = &in;
    vqtest::MemoryConsoleScope console;
    console.console().on_sleep = type_a_key;
    set_key_sleep_function(post_a_key);
    {
        Program program{in, {}, {}};
        static const int kFirstModes[] = {13, 12, 18, 1, 2, 9, 7, 14, 21, 11};
        static const int kFirstDepths[] = {0, 16, 32, 24, 15, 8};
        vqtest::open_null_screen(in.pick(kFirstModes), in.pick(kFirstDepths), 1 + in.below(3));
        while (!in.empty()) program.step();
        vqtest::close_screen();
    }
    while (key_waiting()) pop_key();
    set_key_sleep_function(nullptr);
    return 0;
}
