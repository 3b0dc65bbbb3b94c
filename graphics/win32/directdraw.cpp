// The "DirectX" driver: the visible page through DirectDraw, full screen in
// an exclusive display mode or in a window, and the keyboard state through
// DirectInput. Both libraries are loaded at run time; without them init fails
// and the selection goes on to the next driver.
#define DIRECTINPUT_VERSION 0x0300
#include <windows.h>
#include <initguid.h>
#include <ddraw.h>
#include <dinput.h>
#include <cstdlib>
#include <cstring>
#include "graphics/core.h"
#include "graphics/win32/drivers.h"
#include "graphics/win32/window.h"

namespace vq::win32 {

namespace {

using DirectDrawCreateProc = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);
using DirectInputCreateProc = HRESULT(WINAPI*)(HINSTANCE, DWORD, LPDIRECTINPUTA*, LPUNKNOWN);

// Driver state shared by open_window, refresh and close_window. open_window resets each pointer to
// null before creating anything, so after an early failure close_window releases only what exists.
HMODULE ddraw_library = nullptr;
HMODULE dinput_library = nullptr;
IDirectDraw2* direct_draw = nullptr;
IDirectDrawSurface* primary = nullptr;
IDirectDrawSurface* back = nullptr;  // the primary itself in full screen
IDirectDrawClipper* clipper = nullptr;
IDirectDrawPalette* palette_object = nullptr;
IDirectInputA* direct_input = nullptr;
IDirectInputDeviceA* keyboard = nullptr;
RECT window_rect;
// Rows from the top of the full-screen surface where the image starts. It is 0 in a window.
int vertical_offset = 0;
// key_format points into key_objects, so both are kept in static storage for as long as the
// keyboard uses the format.
DIOBJECTDATAFORMAT key_objects[256];
DIDATAFORMAT key_format;

bool full_screen() { return (window_state.flags & kScreenFullScreen) != 0; }

template <typename T>
void release(T*& object) {
    // Each object is released and its pointer nulled, so a second call on the same pointer does
    // nothing.
    if (object) object->Release();
    object = nullptr;
}

// Loads ddraw.dll and creates an IDirectDraw2 object; null on any failure.
IDirectDraw2* create_direct_draw(HMODULE& library) {
    // The handle is stored in the caller's variable before any later step can fail, so the caller
    // can free the library even when null comes back.
    library = LoadLibraryA("ddraw.dll");
    if (!library) return nullptr;
    auto create = reinterpret_cast<DirectDrawCreateProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreate")));
    if (!create) return nullptr;
    IDirectDraw* first = nullptr;
    if (FAILED(create(nullptr, &first, nullptr)) || !first) return nullptr;
    IDirectDraw2* second = nullptr;
    const HRESULT result = first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&second));
    // The IDirectDraw reference is dropped either way; on success the IDirectDraw2 obtained by
    // QueryInterface holds its own reference.
    first->Release();
    return SUCCEEDED(result) ? second : nullptr;
}

// 15 for a 16-bit format whose green mask is 5 bits wide.
int format_bits(const DDPIXELFORMAT& format) {
    const int bits = static_cast<int>(format.dwRGBBitCount);
    return bits == 16 && format.dwGBitMask == 0x3E0 ? 15 : bits;
}

// The display mode for a full-screen screen: the size asked for, or the same
// width with the next taller standard height, at the depth or its twin.
bool set_full_screen_mode(int& mode_height) {
    const WindowState& w = window_state;
    // The standard VGA flag depends on the requested size alone, so it stays set when the loop
    // moves to a taller height.
    const DWORD vga = (w.width == 320 && w.height == 200 && w.depth == 8) ? DDSDM_STANDARDVGAMODE : 0;
    // The twin depth: 16 and 15 swap, and 24 and 32 swap. 8 has none, so only the exact depth is
    // tried.
    const int alternative = w.depth == 16 ? 15 : w.depth == 15 ? 16 : w.depth == 24 ? 32 : w.depth == 32 ? 24 : 0;
    static const int taller[] = {240, 480, 600, 768, 1024};
    mode_height = w.height;
    // Example for 320x200 at 16 bits: it tries 320x200x16 and 320x200x15, then 240, 480, 600, 768
    // and 1024 lines at both depths. Once no taller height remains it returns false.
    for (;;) {
        if (SUCCEEDED(direct_draw->SetDisplayMode(static_cast<DWORD>(w.width), static_cast<DWORD>(mode_height),
                                                  static_cast<DWORD>(w.depth), static_cast<DWORD>(w.refresh_rate),
                                                  vga)))
            return true;
        if (alternative &&
            SUCCEEDED(direct_draw->SetDisplayMode(static_cast<DWORD>(w.width), static_cast<DWORD>(mode_height),
                                                  static_cast<DWORD>(alternative),
                                                  static_cast<DWORD>(w.refresh_rate), vga)))
            return true;
        int next = 0;
        for (int h : taller)
            if (h > mode_height) {
                next = h;
                break;
            }
        if (next == 0) return false;
        mode_height = next;
    }
}

void build_key_format() {
    // Object i of the format lands at byte i of a 256-byte state, which read_keyboard fetches with
    // GetDeviceState.
    for (int i = 0; i < 256; ++i)
        key_objects[i] = DIOBJECTDATAFORMAT{&GUID_Key, static_cast<DWORD>(i),
                                            0x8000000Cu | static_cast<DWORD>(i) << 8, 0};
    key_format = DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 256,
                              key_objects};
}

int open_window() {
    WindowState& w = window_state;
    ddraw_library = dinput_library = nullptr;
    direct_draw = nullptr;
    primary = back = nullptr;
    clipper = nullptr;
    palette_object = nullptr;
    direct_input = nullptr;
    keyboard = nullptr;
    w.blitter = nullptr;

    direct_draw = create_direct_draw(ddraw_library);
    // Each creation step returns -1 on failure and leaves the later objects null.
    if (!direct_draw) return -1;
    dinput_library = LoadLibraryA("dinput.dll");
    if (!dinput_library) return -1;
    auto create_input = reinterpret_cast<DirectInputCreateProc>(
        reinterpret_cast<void*>(GetProcAddress(dinput_library, "DirectInputCreateA")));
    // The version passed, 0x0300, matches DIRECTINPUT_VERSION above.
    if (!create_input || FAILED(create_input(w.instance, 0x0300, &direct_input, nullptr)) || !direct_input)
        return -1;

    window_rect = RECT{0, 0, w.width, w.height};
    if (full_screen()) {
        w.window = CreateWindowExA(0, w.class_name, w.title, WS_POPUP | WS_VISIBLE, 0, 0,
                                   GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                   nullptr, w.instance, nullptr);
        if (!w.window) return -1;
        // DirectDraw needs the exclusive full-screen cooperative level before SetDisplayMode can
        // change the mode.
        if (FAILED(direct_draw->SetCooperativeLevel(w.window,
                                                     DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT)))
            return -1;
        int mode_height = 0;
        if (!set_full_screen_mode(mode_height)) return -1;
        // Centres the image in a taller mode. For example, 200 lines in a 240-line mode give (240
        // - 200) >> 1 = 20 rows.
        vertical_offset = (mode_height - w.height) >> 1;
    } else {
        const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                            ((w.flags & kScreenNoSwitch) ? 0 : WS_MAXIMIZEBOX);
        AdjustWindowRect(&window_rect, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, FALSE);
        const int outer_width = window_rect.right - window_rect.left;
        const int outer_height = window_rect.bottom - window_rect.top;
        // The window is centred on the screen by its outer size, which includes the caption and
        // border.
        w.window = CreateWindowExA(0, w.class_name, w.title, style,
                                   (GetSystemMetrics(SM_CXSCREEN) - outer_width) >> 1,
                                   (GetSystemMetrics(SM_CYSCREEN) - outer_height) >> 1, outer_width,
                                   outer_height, nullptr, nullptr, w.instance, nullptr);
        if (!w.window) return -1;
        if (FAILED(direct_draw->SetCooperativeLevel(w.window, DDSCL_NORMAL))) return -1;
        // The primary covers the whole desktop, so a clipper bound to the window keeps blits
        // inside the window's visible area.
        if (FAILED(direct_draw->CreateClipper(0, &clipper, nullptr)) || !clipper) return -1;
        if (FAILED(clipper->SetHWnd(0, w.window))) return -1;
        vertical_offset = 0;
    }

    DDSURFACEDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(direct_draw->CreateSurface(&description, &primary, nullptr)) || !primary) return -1;
    if (full_screen()) {
        // Full screen draws straight into the primary. The extra reference lets close_window
        // release back and primary separately.
        back = primary;
        back->AddRef();
    } else {
        if (FAILED(primary->SetClipper(clipper))) return -1;
        DDSURFACEDESC off_screen{};
        off_screen.dwSize = sizeof off_screen;
        off_screen.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        off_screen.dwWidth = static_cast<DWORD>(w.width);
        off_screen.dwHeight = static_cast<DWORD>(w.height);
        // In a window, back is an off-screen surface of the image size, and repaint stretches it
        // onto the client area.
        off_screen.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
        if (FAILED(direct_draw->CreateSurface(&off_screen, &back, nullptr)) || !back) return -1;
    }

    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    // Only RGB formats are accepted. The bit depth comes from the primary, which means the display
    // mode in full screen or the desktop in a window.
    if (FAILED(primary->GetPixelFormat(&format)) || !(format.dwFlags & DDPF_RGB)) return -1;
    const int bits = static_cast<int>(format.dwRGBBitCount);
    // An 8-bit display needs a DirectDraw palette. Each window_state.palette entry holds red in
    // the low byte, then green, blue and the flags byte.
    if (bits == 8) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t e = w.palette[i].load(std::memory_order_relaxed);
            entries[i] = PALETTEENTRY{static_cast<BYTE>(e), static_cast<BYTE>(e >> 8), static_cast<BYTE>(e >> 16),
                                      static_cast<BYTE>(e >> 24)};
        }
        if (FAILED(direct_draw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette_object,
                                              nullptr)) ||
            !palette_object)
            return -1;
        if (FAILED(primary->SetPalette(palette_object))) return -1;
        // The palette was just loaded in full, so no pending change is left for refresh.
        w.palette_changed = 0;
    }
    // red_low is true when red sits in the lowest bits: mask 0xFF at 24 or 32 bits, or 0x1F at 15
    // or 16 bits.
    const bool red_low = (bits >= 24 && format.dwRBitMask == 0xFF) || (bits >= 16 && format.dwRBitMask == 0x1F);
    w.blitter = select_blitter(format_bits(format), red_low);
    if (!w.blitter) return -1;

    DWORD frequency = 0;
    // The refresh rate stays 0 when the monitor frequency cannot be read.
    if (ScreenContext* s = screen_context)
        s->refresh_rate = SUCCEEDED(direct_draw->GetMonitorFrequency(&frequency))
                              ? reported_refresh_rate(static_cast<int>(frequency))
                              : 0;
    SetForegroundWindow(w.window);

    build_key_format();
    if (FAILED(direct_input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr)) || !keyboard) return -1;
    if (FAILED(keyboard->SetDataFormat(&key_format))) return -1;
    // Only DI_OK counts as success; any other result from Acquire fails the open.
    return keyboard->Acquire() == DI_OK ? 0 : -1;
}

void close_window() {
    WindowState& w = window_state;
    // The keyboard is unacquired before its release.
    if (direct_input) {
        if (keyboard) {
            keyboard->Unacquire();
            release(keyboard);
        }
        release(direct_input);
    }
    if (direct_draw) {
        if (full_screen()) {
            if (primary) {
                // In full screen the screen is filled black before the display mode is restored.
                RECT all{0, 0, w.width, w.height};
                DDBLTFX effects{};
                effects.dwSize = sizeof effects;
                effects.dwFillColor = 0;
                primary->Blt(&all, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
            }
        }
        release(palette_object);
        release(back);
        release(primary);
        release(clipper);
        // The mode is restored and the cooperative level dropped only after every surface is
        // released, and before direct_draw itself.
        if (full_screen()) {
            direct_draw->RestoreDisplayMode();
            if (w.window) direct_draw->SetCooperativeLevel(w.window, DDSCL_NORMAL);
        }
        release(direct_draw);
    }
    if (w.window) {
        DestroyWindow(w.window);
        w.window = nullptr;
    }
    // The libraries are freed last, after every object obtained from them has been released.
    if (ddraw_library) FreeLibrary(ddraw_library);
    if (dinput_library) FreeLibrary(dinput_library);
    ddraw_library = dinput_library = nullptr;
    w.blitter = nullptr;
}

// Stretches the back surface over the client area (windowed only).
void repaint() {
    const WindowState& w = window_state;
    // Full screen needs no copy because back is the primary.
    if (full_screen() || !primary || !back || !w.window) return;
    RECT source{0, 0, w.width, w.height};
    RECT destination;
    GetClientRect(w.window, &destination);
    POINT origin{0, 0};
    // The primary uses screen coordinates, so the client rectangle is shifted to the window's
    // screen origin. The image is stretched to the current client size, such as a maximized
    // window.
    ClientToScreen(w.window, &origin);
    OffsetRect(&destination, origin.x, origin.y);
    primary->Blt(&destination, back, &source, DDBLT_WAIT, nullptr);
}

void read_keyboard() {
    ScreenContext* s = screen_context;
    if (!keyboard || !s || !s->key_states) return;
    BYTE keys[256];
    const HRESULT result = keyboard->GetDeviceState(sizeof keys, keys);
    // When input is lost, the keyboard is reacquired and the old key states are kept until a later
    // cycle reads again.
    if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
        keyboard->Acquire();
        return;
    }
    if (FAILED(result)) return;
    // 256 state bytes fold into 128 key entries: entry i is 1 when byte i or byte i+128 has its
    // 0x80 bit set. For example, byte 133 pressed sets key_states[5].
    for (int i = 0; i < 128; ++i) s->key_states[i] = ((keys[i] | keys[i + 128]) & 0x80) ? 1 : 0;
}

// One refresh cycle, under the lock.
void refresh() {
    WindowState& w = window_state;
    ScreenContext* s = screen_context;
    if (!s || !primary || !back) return;
    // An inactive full-screen screen skips the whole cycle, keyboard included.
    if (!w.active && full_screen()) return;
    // Lost surfaces are restored before the palette update and the lock.
    if (primary->IsLost() == DDERR_SURFACELOST) primary->Restore();
    if (!full_screen() && back->IsLost() == DDERR_SURFACELOST) back->Restore();
    if (w.palette_changed && palette_object) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t e = w.palette[i].load(std::memory_order_relaxed);
            entries[i] = PALETTEENTRY{static_cast<BYTE>(e), static_cast<BYTE>(e >> 8), static_cast<BYTE>(e >> 16),
                                      static_cast<BYTE>(e >> 24)};
        }
        palette_object->SetEntries(0, 0, 256, entries);
        w.palette_changed = 0;
    }
    DDSURFACEDESC surface{};
    surface.dwSize = sizeof surface;
    // If Lock fails, the frame is skipped and the dirty marks stay set for the next cycle.
    if (SUCCEEDED(back->Lock(nullptr, &surface, DDLOCK_WAIT, nullptr))) {
        uint8_t* bits = static_cast<uint8_t*>(surface.lpSurface);
        // The blitter starts vertical_offset rows down and uses the surface's own pitch, which may
        // exceed the image width.
        w.blitter(bits + static_cast<ptrdiff_t>(surface.lPitch) * vertical_offset, static_cast<int>(surface.lPitch));
        back->Unlock(nullptr);
        // Dirty marks are cleared only after a frame was copied.
        byte_fill(s->dirty, 0, static_cast<size_t>(s->height) * s->scanline_factor);
    }
    repaint();
    if (w.active) read_keyboard();
}

void refresh_thread(HANDLE start_event) { run_refresh_loop(start_event, refresh); }

void wait_vertical_blank() {
    // direct_draw is read once into a local, so the call uses the same pointer it tested.
    if (IDirectDraw2* dd = direct_draw) dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

// Accumulator that EnumDisplayModes hands to add_mode.
struct ModeList {
    int depth;
    uint32_t* entries;
    int count;
};

HRESULT WINAPI add_mode(LPDDSURFACEDESC mode, LPVOID context) {
    auto* list = static_cast<ModeList*>(context);
    // format_bits is used here so that 15-bit and 16-bit modes are told apart.
    if (format_bits(mode->ddpfPixelFormat) != list->depth) return DDENUMRET_OK;
    auto* grown = static_cast<uint32_t*>(std::realloc(list->entries, sizeof(uint32_t) * (list->count + 1)));
    // If realloc fails, this mode is skipped, the list kept and enumeration continued.
    if (!grown) return DDENUMRET_OK;
    list->entries = grown;
    // Packs width above height. For example, 640x480 gives 0x028001E0.
    list->entries[list->count++] = mode->dwWidth << 16 | (mode->dwHeight & 0xFFFF);
    return DDENUMRET_OK;
}

uint32_t* fetch_modes(int depth, int* count) {
    HMODULE library = nullptr;
    IDirectDraw2* dd = direct_draw;
    IDirectDraw2* temporary = nullptr;
    // With no screen open, a temporary DirectDraw object is used, and it and its library are
    // released before returning.
    if (!dd) dd = temporary = create_direct_draw(library);
    ModeList list{depth, nullptr, 0};
    // A failed enumeration yields null with count 0.
    if (dd && FAILED(dd->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &list, add_mode))) {
        std::free(list.entries);
        list = ModeList{depth, nullptr, 0};
    }
    if (temporary) temporary->Release();
    if (library) FreeLibrary(library);
    // The array comes from realloc, so the caller releases it with free. It is null with count 0
    // when no mode matched.
    if (count) *count = list.count;
    return list.entries;
}

int init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    clear_window_state();
    // Screens asking for OpenGL are refused here.
    if (flags & kScreenOpenGL) return -1;
    window_state.hooks = WindowHooks{open_window, close_window, repaint, refresh_thread};
    if (depth < 8) depth = 8;
    // Depths below 8 are raised to 8 before the window layer starts.
    return window_start(title, width, height, depth, refresh_rate, flags);
}

}  // namespace

// The slot after fetch_modes, filled with flip in the OpenGL table, is null here; frames reach the
// display through refresh.
const DisplayDriver directx_driver = {
    "DirectX",   init,        window_stop,       lock,
    unlock,      set_palette, wait_vertical_blank, get_mouse,
    set_mouse,   set_window_title, fetch_modes,  nullptr,
    {},
};

}  // namespace vq::win32
