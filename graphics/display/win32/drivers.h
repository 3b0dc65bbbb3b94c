// The Windows display drivers.
#pragma once
#include "vq/driver.h"

namespace vq::win32 {

extern const DisplayDriver directx_driver;  // "DirectX"
extern const DisplayDriver gdi_driver;      // "GDI"
extern const DisplayDriver opengl_driver;   // "OpenGL"

}  // namespace vq::win32
