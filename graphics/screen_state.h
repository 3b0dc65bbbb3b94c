// The open screen: the process-wide context pointer and what set_screen_mode
// keeps beside it for the display layer.
#pragma once
#include <cstdint>
#include "vq/graphics.h"

namespace vq {

// The process-wide pointer to the open screen; null in text mode.
extern ScreenContext* screen_context;

// The window title, from the executable's name (at most 127 bytes).
const char* window_title();

// Blitters' 2048-byte 16-bit conversion table, owned by set_screen_mode.
extern uint32_t* blitter_table;

}  // namespace vq
