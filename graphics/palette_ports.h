// The emulated VGA ports of the hook table.
#pragma once

namespace vq {

// A read of port 0x3C9 (the next palette channel) or 0x3DA (the retrace bit,
// after waiting for it); -1 for other ports.
int port_read(int port);
// A write to port 0x3C7 or 0x3C8 (the palette index) or 0x3C9 (the next
// channel); -1 for other ports and on screens with more than 256 colours.
int port_write(int port, int value);

}  // namespace vq
