// The emulated VGA ports of the hook table: the palette's index and data
// ports (0x3C7, 0x3C8, 0x3C9), six bits a channel, and the display status
// port (0x3DA), which waits for the retrace.
#include "graphics/drawing.h"
#include "graphics/palette_ports.h"
#include "graphics/pixels/byte_routines.h"
#include "graphics/screen_state.h"
#include "vq/console.h"

namespace vq {

namespace {

// VGA palette port state, shared by reads and writes for the whole process.
struct PortState {
    int dac_index = 0;
    int shift = 2;
    uint32_t accumulator = 0;
} ports;

}  // namespace

int port_read(int port) {
    ScreenContext* s = screen_context;
    if (port == 0x3C9 && s && s->depth <= 8) {
        const int v = static_cast<int>((s->device_palette[ports.dac_index & 0xFF] >> ports.shift) & 0x3F);
        ports.shift += 8;
        if (ports.shift > 18) {
            ports.shift = 2;
            ports.dac_index = (ports.dac_index + 1) & static_cast<int>(s->palette_record->count - 1);
        }
        return v;
    }
    if (port == 0x3DA && s) {
        if (s->driver->wait_vsync) s->driver->wait_vsync();
        return 8;
    }
    return -1;
}

int port_write(int port, int value) {
    ScreenContext* s = screen_context;
    if (!s || s->depth > 8 || (port != 0x3C7 && port != 0x3C8 && port != 0x3C9)) return -1;
    const int size_mask = static_cast<int>(s->palette_record->count - 1);
    if (port != 0x3C9) {
        ports.dac_index = value & 0xFF & size_mask;
        ports.accumulator = 0;
        ports.shift = 2;
        return 0;
    }
    ports.accumulator |= static_cast<uint32_t>(value & 0x3F) << ports.shift;
    ports.shift += 8;
    if (ports.shift <= 18) return 0;
    const uint32_t c = ports.accumulator;
    const int index = ports.dac_index & 0xFF;
    if (s->palette_record->count == 256) {
        set_palette_entry(index, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    } else {
        begin_draw();
        s->mode_colors[index] = c;
        const int shown = 1 << s->depth;
        for (int i = 0; i < 16 && i < shown; ++i) {
            if (s->attribute_map[i] != index) continue;
            s->device_palette[i] = c;
            s->driver->set_palette(i, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
        byte_fill(s->dirty, 1, static_cast<size_t>(s->height));
        end_draw();
    }
    ports.accumulator = 0;
    ports.shift = 2;
    ports.dac_index = (ports.dac_index + 1) & size_mask;
    return 0;
}

}  // namespace vq
