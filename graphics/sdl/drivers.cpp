// The Linux driver list, in trial order.
#include "graphics/driver_list.h"

namespace vq {

extern const DisplayDriver sdl_driver;
extern const DisplayDriver opengl_driver;

const DisplayDriver* const platform_drivers[] = {&sdl_driver, &opengl_driver, nullptr};

}  // namespace vq
