// The browser's driver list: "Canvas".
#include "graphics/display/driver_list.h"
#include "graphics/display/web/drivers.h"

namespace vq {

const DisplayDriver* const platform_drivers[] = {&web::canvas_driver, nullptr};

}  // namespace vq
