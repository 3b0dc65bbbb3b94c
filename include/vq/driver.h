// The display driver record.
#pragma once
#include <cstdint>

namespace vq {

struct StringDescriptor;

// Flags that set_screen_mode passes to a driver's init.
constexpr int kScreenFullScreen = 1;
constexpr int kScreenOpenGL = 2;
constexpr int kScreenNoSwitch = 4;
constexpr int kScreenStencil = 16;
constexpr int kScreenAccum = 32;
constexpr int kScreenNullDriver = -1;
constexpr int kScreenAtExit = static_cast<int>(0x80000000u);

// Sixteen pointer-sized slots in fixed order: a name, eleven operations and
// four reserved nulls.
struct DisplayDriver {
    const char* name;
    int (*init)(const char* title, int width, int height, int depth, int refresh_rate, int flags);
    void (*exit)();
    void (*lock)();
    void (*unlock)();
    void (*set_palette)(int index, int red, int green, int blue);
    void (*wait_vsync)();
    int (*get_mouse)(int* x, int* y, int* wheel, int* buttons);
    void (*set_mouse)(int x, int y, int cursor);
    void (*set_window_title)(const char* title);
    uint32_t* (*fetch_modes)(int depth, int* count);
    void (*flip)();
    void* reserved[4];
};

}  // namespace vq
