// The Linux driver list, in trial order: "SDL", "OpenGL".
#include "graphics/display/driver_list.h"
#include "graphics/display/sdl/drivers.h"

namespace vq {

const DisplayDriver* const platform_drivers[] = {&sdl::sdl_driver, &sdl::opengl_driver, nullptr};

}  // namespace vq
