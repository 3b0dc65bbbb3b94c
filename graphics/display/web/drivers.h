// The browser's display driver.
#pragma once
#include "vq/driver.h"

namespace vq::web {

extern const DisplayDriver canvas_driver;  // "Canvas"

}  // namespace vq::web
