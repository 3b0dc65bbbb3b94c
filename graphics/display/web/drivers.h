// The browser's display driver.
#pragma once
#include "vq/driver.h"

namespace vq {

extern const DisplayDriver canvas_driver;  // "Canvas"

}  // namespace vq
