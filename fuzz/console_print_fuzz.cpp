// Console output and the print engine over the in-memory console: any bytes
// and 16-bit characters with control codes, cursor placement, view-print
// ranges, colours, clearing, and the device print layer with its widths,
// zones and end marks. Each input starts from a fresh console of a size the
// input chooses.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "fuzz/fuzz_input.h"
#include "runtime/console_output.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;

// A device of the caller's: reads every byte it is given, so a count beyond
// the data is a report.
unsigned sink;
int sink_write(DeviceRecord*, const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) sink += bytes[i];
    return 0;
}
int sink_write_wide(DeviceRecord*, const uint16_t* chars, int count) {
    for (int i = 0; i < count; ++i) sink += chars[i];
    return 0;
}
const DeviceOperations sink_operations = {sink_write, sink_write_wide};

int device_number(vqfuzz::Input& in) {
    static const int kDevices[] = {0, 0, 0, -1, 1, 2, 254, 255, -2};
    return in.flag() ? in.pick(kDevices) : in.integer();
}

void check_console(const vqtest::MemoryConsole& m) {
    if (m.cursor_x < 0 || m.cursor_y < 0 || m.cursor_x >= m.width || m.cursor_y >= m.height)
        vqfuzz::fail("console cursor outside the buffer");
    if (temp_strings_in_use() != 0) vqfuzz::fail("a temporary string was not released");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::Input in(data, size);
    // The buffer, and the window the console shows of it.
    const int width = 1 + in.below(160);
    const int height = 1 + in.below(120);
    const int window_top = in.below(height);
    const int window_rows = in.flag() ? -1 : 1 + in.below(height - window_top);
    vqtest::MemoryConsoleScope scope(width, height, window_top, window_rows);
    vqtest::MemoryConsole& console = scope.console();
    console.attached = in.below(8) != 0;
    console.raw_chunk = in.below(4);
    device_table[3].operations = &sink_operations;  // device 2

    while (!in.empty()) {
        switch (in.below(16)) {
            case 0:
            case 1: {
                const auto bytes = in.bytes(300);
                int length = static_cast<int>(bytes.size());
                if (in.below(16) == 0) length = in.flag() ? in.negative() : 0;
                print_bytes(bytes.empty() ? nullptr : bytes.data(), length, in.integer(16));
                break;
            }
            case 2: {
                std::vector<uint16_t> units = in.wide(100);
                print_wide(units.empty() ? nullptr : units.data(), static_cast<int>(units.size()), in.integer(16));
                break;
            }
            case 3: {
                int packed = 0;
                locate_cursor(in.integer(130), in.integer(170), in.integer(3), in.flag() ? &packed : nullptr);
                break;
            }
            case 4: set_view_print(in.integer(130), in.integer(130), in.integer(2)); break;
            case 5: select_colors(in.integer(32), in.integer(32)); break;
            case 6: clear_display(in.integer(4)); break;
            case 7: {
                // The caller owns the records: any width and count.
                const int device = in.below(4);
                device_table[device].width = in.integer(200);
                if (in.flag()) device_table[device].line_count = in.integer(200);
                break;
            }
            case 8: {
                const auto bytes = in.bytes(200);
                const int kind = in.below(4);
                const int device = device_number(in), end_mark = in.integer(8);
                if (kind == 0) {
                    // A descriptor, released by the call.
                    StringDescriptor* s = in.flag() ? make_temp_string(bytes.data(), static_cast<int>(bytes.size()))
                                                    : nullptr;
                    device_print_string(device, s, -1, end_mark);
                } else if (kind == 1) {
                    // A buffer of exactly `size` bytes, terminated or not.
                    std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
                    device_print_string(device, buffer.empty() ? nullptr : buffer.data(),
                                        static_cast<int>(buffer.size()), end_mark);
                } else {
                    // A terminated buffer with any other size.
                    std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
                    buffer.push_back(0);
                    device_print_string(device, buffer.data(), kind == 2 ? 0 : -2 - in.below(4), end_mark);
                }
                break;
            }
            case 9: {
                std::vector<uint16_t> units = in.wide(80);
                const int device = device_number(in), end_mark = in.integer(8);
                if (in.flag()) {
                    units.push_back(0);
                    device_print_wide(device, units.data(), -1, end_mark);
                } else {
                    device_print_wide(device, units.empty() ? nullptr : units.data(),
                                      static_cast<int>(units.size()), end_mark);
                }
                break;
            }
            case 10: device_print_end_mark(device_number(in), in.integer(8)); break;
            case 11: {
                int column = 0, row = 0, first = 0, last = 0;
                cursor_position(in.flag() ? &column : nullptr, in.flag() ? &row : nullptr);
                text_size(in.flag() ? &column : nullptr, in.flag() ? &row : nullptr);
                view_print_range(&first, &last);
                cursor_column();
                break;
            }
            case 12: {
                // The user moves or resizes the console window.
                const int top = in.below(height);
                console.window = {0, static_cast<int16_t>(top), static_cast<int16_t>(width - 1),
                                  static_cast<int16_t>(top + in.below(height - top))};
                view_changed();
                break;
            }
            case 13: beep(); break;
            case 14: {
                int column = 0, row = 0;
                move_cursor_cells(&column, &row, in.integer(), in.integer(200), in.integer(200));
                break;
            }
            default: {
                // The cursor moved by someone else.
                console.cursor_x = in.below(width);
                console.cursor_y = in.below(height);
                break;
            }
        }
        check_console(console);
    }
    return 0;
}
