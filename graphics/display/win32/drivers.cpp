// The Windows driver list, in trial order: "DirectX", "GDI", "OpenGL".
#include "graphics/display/driver_list.h"
#include "graphics/display/win32/drivers.h"

namespace vq {

const DisplayDriver* const platform_drivers[] = {&win32::directx_driver, &win32::gdi_driver,
                                                 &win32::opengl_driver, nullptr};

}  // namespace vq
