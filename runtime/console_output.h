// Console output internals shared with tests.
#pragma once

namespace vq {

// Forgets the console area, the view-print range, the pending wrap and the
// colours, as at start-up.
void reset_console_output();
// The pending-wrap flag: the last print filled the last row of the range.
int console_pending_wrap();

}  // namespace vq
