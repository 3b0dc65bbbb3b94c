// The Linux driver list, in trial order: "SDL", "OpenGL".
#include "graphics/driver_list.h"
#include "graphics/sdl/drivers.h"

namespace vq {

const DisplayDriver* const platform_drivers[] = {&sdl_driver, &opengl_driver, nullptr};

}  // namespace vq
