// The Linux display drivers.
#pragma once
#include "vq/driver.h"

namespace vq::sdl {

extern const DisplayDriver sdl_driver;     // "SDL"
extern const DisplayDriver opengl_driver;  // "OpenGL"

}  // namespace vq::sdl
