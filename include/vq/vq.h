// VQ: a run-time for frame-buffer graphics programs. This is the header a
// program includes; the calls are described in:
//   vq/runtime.h   start and end, errors, strings, and the calls that work on
//                  the console and a graphics screen alike: colours,
//                  clearing, keys (key_available, await_key, poll_key), pause
//   vq/keys.h      key codes and read_key
//   vq/console.h   text: printing, the cursor, line input
//   vq/graphics.h  screen modes, colours (rgb), images, drawing, pages,
//                  palettes, put_image, the graphics-only key calls
// Headers under vq/detail/ and vq/driver.h hold the run-time's own records
// (the screen record, the hook table, driver records); programs do not need
// them.
#pragma once
#include "vq/runtime.h"
#include "vq/keys.h"
#include "vq/console.h"
#include "vq/graphics.h"
