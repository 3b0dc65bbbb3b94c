// The "DirectX" driver: the visible page shown through DirectDraw, full
// screen in an exclusive display mode or in a window, with the keyboard state
// read through DirectInput. Both libraries are loaded at run time, so a
// system without them falls through to the next driver.
#define DIRECTINPUT_VERSION 0x0300
#include <windows.h>
#include <ddraw.h>
#include <dinput.h>
#include <cstdlib>
#include "graphics/display/win32/directdraw.h"
#include "graphics/display/win32/drivers.h"
#include "graphics/display/win32/window.h"
#include "graphics/pixels/byte_routines.h"
#include "graphics/screen_state.h"

namespace vq::win32 {

namespace {

// These sizes pin the structure layouts whose dwSize fields and DirectInput data format are filled
// in below; a header with another layout stops the build instead of passing the libraries
// mismatched sizes.
static_assert(sizeof(DDSURFACEDESC) == 108 && sizeof(DDPIXELFORMAT) == 32 && sizeof(DDBLTFX) == 100);
static_assert(sizeof(DIDATAFORMAT) == 24 && sizeof(DIOBJECTDATAFORMAT) == 16);

using DirectDrawCreateFn = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
using DirectInputCreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, IDirectInputA**, IUnknown*);

// The same style is used by AdjustWindowRect and CreateWindowExA, so the client area comes out
// exactly width x height; the maximize box is dropped when kScreenNoSwitch is set.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Everything open_window takes; close_window gives back exactly what is here.
struct DirectDrawState {
    // The library stays loaded while any of its objects lives; close_window frees it only after
    // every object is released.
    HMODULE ddraw_library;
    HMODULE dinput_library;
    IDirectDraw2* ddraw;
    IDirectDrawSurface* primary;
    IDirectDrawSurface* back;  // the primary itself in full screen
    // Created only for a window, where it keeps blits to the primary surface inside the window's
    // visible area.
    IDirectDrawClipper* clipper;
    // Exists only when the primary surface has 8 bits per pixel.
    IDirectDrawPalette* palette;
    IDirectInputA* dinput;
    IDirectInputDeviceA* keyboard;
    bool display_mode_set;  // SetDisplayMode succeeded: restore it on close
    // For a window, this is the outer window rectangle after AdjustWindowRect; in full screen it
    // stays the client-size rectangle.
    RECT window_rect;
    int vertical_offset;  // lines the picture sits below the top of a taller mode
    int surface_bits;     // bits per pixel of the primary surface
};
// open_window zeroes it first, so close_window can tell what was acquired from the non-null
// fields, even after a failed open.
DirectDrawState dd;

// key_format points into this array, so both live in static storage for as long as the keyboard
// device uses the format.
DIOBJECTDATAFORMAT key_objects[256];
DIDATAFORMAT key_format;

// Read on every call, so close_window depends on the flags staying as they were at open.
bool full_screen() { return (window_state.flags & kScreenFullScreen) != 0; }

// The palette store as DirectDraw palette entries (same byte order).
void read_palette_store(PALETTEENTRY* entries) {
    for (int i = 0; i < 256; ++i) {
        const uint32_t e = window_state.palette.entries[i].load(std::memory_order_relaxed);
        // A stored word 0x00FF8040 becomes red 0x40, green 0x80, blue 0xFF and flags 0: the low
        // byte is red and the top byte is flags.
        entries[i] = PALETTEENTRY{static_cast<BYTE>(e), static_cast<BYTE>(e >> 8),
                                  static_cast<BYTE>(e >> 16), static_cast<BYTE>(e >> 24)};
    }
}

// Nulling the pointer makes a second call a no-op, so partial opens and repeated closes release
// each object only once.
template <typename T>
void release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Creates an IDirectDraw2 object from a loaded ddraw.dll; null on failure.
IDirectDraw2* create_directdraw(HMODULE library) {
    auto create = reinterpret_cast<DirectDrawCreateFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreate")));
    if (!create) return nullptr;
    IDirectDraw* first = nullptr;
    if (create(nullptr, &first, nullptr) != DD_OK || !first) return nullptr;
    IDirectDraw2* second = nullptr;
    if (first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&second)) != S_OK)
        second = nullptr;
    // The first interface is released whether or not the query succeeded; the IDirectDraw2 pointer
    // holds its own reference.
    first->Release();
    return second;
}

// The keyboard format: 256 optional buttons, byte i for scan code i.
void build_key_format() {
    // Object i reads the key at byte offset i; i << 8 puts i in the type's instance field, and
    // DIDFT_OPTIONAL lets the format succeed on keyboards that lack some keys.
    for (DWORD i = 0; i < 256; ++i)
        key_objects[i] = DIOBJECTDATAFORMAT{&GUID_Key, i, DIDFT_OPTIONAL | DIDFT_BUTTON | (i << 8), 0};
    // This gives 256 bytes of data for 256 objects, matching the 256-byte array read_keyboard
    // passes to GetDeviceState.
    key_format = DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256,
                              256, key_objects};
}

// The depth to try when the requested one fails; 0 means there is none (8 bits, for one), and
// search_display_mode skips it.
int alternative_depth(int depth) {
    switch (depth) {
    case 15: return 16;
    case 16: return 15;
    case 24: return 32;
    case 32: return 24;
    default: return 0;
    }
}

// The first display-mode height above `height`; 0 when there is none.
int next_mode_height(int height) {
    // For example, 200 gives 240, 240 gives 480, and 1024 gives 0, which ends the search.
    for (int h : {240, 480, 600, 768, 1024})
        if (h > height) return h;
    return 0;
}

// This adapts SetDisplayMode to SetModeFunction; the context is unused, and dd.ddraw must already
// exist.
bool set_mode_through_directdraw(void*, int width, int height, int depth, int refresh_rate,
                                 unsigned mode_flags) {
    return dd.ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                    static_cast<DWORD>(depth), static_cast<DWORD>(refresh_rate),
                                    mode_flags) == DD_OK;
}

// Returns 0 on success and -1 on failure. On failure, whatever was acquired stays in dd and
// window_state, where close_window finds it.
int open_window() {
    WindowState& w = window_state;
    dd = DirectDrawState{};
    w.blitter = nullptr;

    // Both libraries are required: without DirectInput this driver fails, even though the picture
    // alone would work.
    dd.ddraw_library = LoadLibraryA("ddraw.dll");
    if (!dd.ddraw_library) return -1;
    dd.dinput_library = LoadLibraryA("dinput.dll");
    if (!dd.dinput_library) return -1;
    auto dinput_create = reinterpret_cast<DirectInputCreateFn>(
        reinterpret_cast<void*>(GetProcAddress(dd.dinput_library, "DirectInputCreateA")));
    if (!dinput_create) return -1;
    dd.ddraw = create_directdraw(dd.ddraw_library);
    if (!dd.ddraw) return -1;
    if (dinput_create(w.instance, 0x0300, &dd.dinput, nullptr) != DI_OK || !dd.dinput) {
        dd.dinput = nullptr;
        return -1;
    }

    dd.window_rect = RECT{0, 0, w.width, w.height};
    if (full_screen()) {
        w.window = CreateWindowExA(0, w.class_name, w.title, WS_POPUP | WS_VISIBLE, 0, 0,
                                   GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                   nullptr, nullptr, w.instance, nullptr);
        if (!w.window) return -1;
        // The exclusive cooperative level must be in place before SetDisplayMode is called in the
        // search.
        if (dd.ddraw->SetCooperativeLevel(w.window, cooperative_level(true)) != DD_OK) return -1;
        int mode_height = 0;
        if (!search_display_mode(w.width, w.height, w.depth, w.refresh_rate,
                                 set_mode_through_directdraw, nullptr, mode_height))
            return -1;
        dd.display_mode_set = true;
        // This centres the picture in a taller mode: 320 x 200 set as 320 x 240 gives an offset of
        // (240 - 200) >> 1 = 20 lines.
        dd.vertical_offset = (mode_height - w.height) >> 1;
    } else {
        AdjustWindowRect(&dd.window_rect, kWindowStyle, FALSE);
        const int outer_width = dd.window_rect.right - dd.window_rect.left;
        const int outer_height = dd.window_rect.bottom - dd.window_rect.top;
        const DWORD style =
            WS_VISIBLE | ((w.flags & kScreenNoSwitch) ? kWindowStyle & ~WS_MAXIMIZEBOX : kWindowStyle);
        // This centres the window on the screen; a window larger than the screen gets a negative
        // position.
        const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) >> 1;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) >> 1;
        w.window = CreateWindowExA(0, w.class_name, w.title, style, x, y, outer_width, outer_height,
                                   nullptr, nullptr, w.instance, nullptr);
        if (!w.window) return -1;
        if (dd.ddraw->SetCooperativeLevel(w.window, cooperative_level(false)) != DD_OK) return -1;
        if (dd.ddraw->CreateClipper(0, &dd.clipper, nullptr) != DD_OK || !dd.clipper) {
            dd.clipper = nullptr;
            return -1;
        }
        if (dd.clipper->SetHWnd(0, w.window) != DD_OK) return -1;
        dd.vertical_offset = 0;
    }

    // A primary surface takes no size; it is the whole visible display.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (dd.ddraw->CreateSurface(&desc, &dd.primary, nullptr) != DD_OK || !dd.primary) {
        dd.primary = nullptr;
        return -1;
    }
    if (full_screen()) {
        // In full screen the blitter writes straight into the visible surface, so close_window
        // must not release the same object twice.
        dd.back = dd.primary;
    } else {
        if (dd.primary->SetClipper(dd.clipper) != DD_OK) return -1;
        desc = DDSURFACEDESC{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.dwWidth = static_cast<DWORD>(w.width);
        desc.dwHeight = static_cast<DWORD>(w.height);
        // In a window, the back surface has the program's size, and repaint stretches it to the
        // client area.
        desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
        if (dd.ddraw->CreateSurface(&desc, &dd.back, nullptr) != DD_OK || !dd.back) {
            dd.back = nullptr;
            return -1;
        }
    }

    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    // Surfaces whose format has no DDPF_RGB flag fail the open.
    if (dd.primary->GetPixelFormat(&format) != DD_OK || !(format.dwFlags & DDPF_RGB)) return -1;
    const int bits = static_cast<int>(format.dwRGBBitCount);
    dd.surface_bits = bits;

    // An 8-bit surface gets a palette built from the current store; the changed flag is cleared
    // because the new palette already holds those colours.
    if (bits == 8) {
        PALETTEENTRY entries[256];
        read_palette_store(entries);
        if (dd.ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &dd.palette, nullptr) !=
                DD_OK ||
            !dd.palette) {
            dd.palette = nullptr;
            return -1;
        }
        if (dd.primary->SetPalette(dd.palette) != DD_OK) return -1;
        w.palette.changed = 0;
    }

    int type = 0;
    bool red_low = false;
    // For example, 16 bits with green mask 0x3E0 gives type 15; a 32-bit surface with red mask
    // 0xFF gives red_low true.
    surface_blitter_type(format, type, red_low);
    w.blitter = select_blitter(type, red_low);
    if (!w.blitter) return -1;

    DWORD frequency = 0;
    // A refresh rate the driver cannot report is passed on as 0.
    if (dd.ddraw->GetMonitorFrequency(&frequency) != DD_OK) frequency = 0;
    report_refresh_rate(static_cast<int>(frequency));
    SetForegroundWindow(w.window);

    // The format must be built before SetDataFormat reads key_format.
    build_key_format();
    if (dd.dinput->CreateDevice(GUID_SysKeyboard, &dd.keyboard, nullptr) != DI_OK || !dd.keyboard) {
        dd.keyboard = nullptr;
        return -1;
    }
    if (dd.keyboard->SetDataFormat(&key_format) != DI_OK) return -1;
    // The open succeeds only when the keyboard is also acquired.
    return dd.keyboard->Acquire() == DI_OK ? 0 : -1;
}

// Input goes first, then the surfaces, palette and clipper; the display mode is restored before
// the DirectDraw object is released, and the libraries are freed last because every object's code
// lives in them.
void close_window() {
    WindowState& w = window_state;
    w.blitter = nullptr;
    if (dd.dinput) {
        if (dd.keyboard) {
            dd.keyboard->Unacquire();
            release(dd.keyboard);
        }
        release(dd.dinput);
    }
    if (dd.ddraw) {
        if (full_screen()) {
            if (dd.primary) {
                // The picture area is filled with colour 0 before the surface goes and the mode is
                // restored.
                DDBLTFX fx{};
                fx.dwSize = sizeof fx;
                fx.dwFillColor = 0;
                RECT all{0, 0, w.width, w.height};
                dd.primary->Blt(&all, nullptr, nullptr, DDBLT_COLORFILL, &fx);
            }
            dd.back = nullptr;
            release(dd.primary);
        } else {
            // In a window the back surface is a separate object; when it aliases the primary, only
            // the primary release below frees it.
            if (dd.back != dd.primary) release(dd.back);
            dd.back = nullptr;
            release(dd.primary);
        }
        release(dd.palette);
        release(dd.clipper);
        if (full_screen()) {
            if (dd.display_mode_set) dd.ddraw->RestoreDisplayMode();
            // This drops exclusive mode before the object and window go away.
            dd.ddraw->SetCooperativeLevel(w.window, cooperative_level(false));
        }
        release(dd.ddraw);
    }
    dd.display_mode_set = false;
    if (w.window) {
        DestroyWindow(w.window);
        w.window = nullptr;
    }
    if (dd.ddraw_library) FreeLibrary(dd.ddraw_library);
    if (dd.dinput_library) FreeLibrary(dd.dinput_library);
    dd.ddraw_library = dd.dinput_library = nullptr;
}

// Shows the back surface in the window's client area (stretched to it).
void repaint() {
    const WindowState& w = window_state;
    // This runs only for a window; in full screen the blitter already writes into the visible
    // surface.
    if (full_screen() || !dd.primary || !dd.back || !w.window) return;
    RECT source{0, 0, w.width, w.height};
    RECT destination{};
    GetClientRect(w.window, &destination);
    POINT origin{0, 0};
    ClientToScreen(w.window, &origin);
    // The primary surface spans the whole screen, so the client rectangle is moved to screen
    // coordinates: a 640 x 400 client area at screen point (100, 50) becomes (100, 50)-(740, 450).
    OffsetRect(&destination, origin.x, origin.y);
    // A minimized window has an empty client area, and the blit is skipped.
    if (IsRectEmpty(&destination)) return;
    if (dd.primary->Blt(&destination, dd.back, &source, DDBLT_WAIT, nullptr) == DD_OK)
        window_state.frames_shown.fetch_add(1, std::memory_order_relaxed);
}

// Copies the dirty lines into the back surface. True when they were copied.
bool copy_dirty_lines() {
    const WindowState& w = window_state;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    // A failed lock, such as on a lost surface, returns false, so the caller keeps the dirty flags
    // for the next cycle.
    if (dd.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
    // The surface must hold every line the blitter writes, in the format it
    // was chosen for; a surface that changed under us is left alone.
    const bool fits = desc.lpSurface && desc.lPitch >= w.width * ((dd.surface_bits + 7) / 8) &&
                      (desc.dwFlags & DDSD_WIDTH) && (desc.dwFlags & DDSD_HEIGHT) &&
                      desc.dwWidth >= static_cast<DWORD>(w.width) &&
                      desc.dwHeight >= static_cast<DWORD>(dd.vertical_offset + w.height) &&
                      (!(desc.dwFlags & DDSD_PIXELFORMAT) ||
                       static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount) == dd.surface_bits);
    // The blitter starts vertical_offset lines down: with a pitch of 640 and an offset of 20, it
    // writes from byte 12800.
    if (fits)
        w.blitter(static_cast<uint8_t*>(desc.lpSurface) +
                      static_cast<ptrdiff_t>(desc.lPitch) * dd.vertical_offset,
                  static_cast<int>(desc.lPitch));
    // The unlock happens even when nothing was written, so the surface is never left locked.
    dd.back->Unlock(nullptr);
    return fits;
}

void read_keyboard() {
    ScreenContext* s = screen_context;
    if (!dd.keyboard || !s || !s->key_states) return;
    BYTE keys[256] = {};
    const HRESULT result = dd.keyboard->GetDeviceState(sizeof keys, keys);
    // When input is lost, the device is reacquired and the previous key states stay for this
    // cycle.
    if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
        dd.keyboard->Acquire();
        return;
    }
    if (result == DI_OK) key_states_from_keyboard(keys, s->key_states);
}

// Restores a surface whose memory was taken away; true when it was.
bool restore_if_lost(IDirectDrawSurface* surface) {
    // Restore's result is not checked; true still tells the caller to redraw every line.
    if (surface->IsLost() != DDERR_SURFACELOST) return false;
    surface->Restore();
    return true;
}

// One refresh cycle, under the lock.
void refresh() {
    WindowState& w = window_state;
    ScreenContext* s = screen_context;
    if (!s || !dd.primary || !dd.back || !w.blitter) return;
    // An inactive full-screen program draws nothing, because its surfaces may have been taken by
    // another program.
    if (!w.active && full_screen()) return;

    // A restored surface has lost its pixels: every line is drawn again.
    bool restored = restore_if_lost(dd.primary);
    // The back surface is tested first, so it is restored even when the primary already was.
    if (!full_screen()) restored = restore_if_lost(dd.back) || restored;
    if (restored) display::mark_all_dirty(screen_context);

    // The changed flag is cleared only when SetEntries succeeds, so a failure is retried next
    // cycle.
    if (w.palette.changed && dd.palette) {
        PALETTEENTRY entries[256];
        read_palette_store(entries);
        if (dd.palette->SetEntries(0, 0, 256, entries) == DD_OK) w.palette.changed = 0;
    }

    // The changed lines go to the back surface; the window shows the back
    // surface again every cycle, so nothing drawn over it stays.
    if (copy_dirty_lines()) display::clear_dirty(s);
    repaint();
    // The keyboard is read only while the window is active, so keys pressed in other programs are
    // not taken.
    if (w.active) read_keyboard();
}

void refresh_thread(HANDLE start_event) { run_refresh_loop(start_event, refresh); }

// Vertical blank through DirectDraw; the timed wait when there is none.
void wait_vsync_directdraw() {
    // A reference is taken under the lock so a concurrent close cannot free the object during the
    // wait. The wait runs unlocked so the refresh thread is not held up.
    lock();
    IDirectDraw2* object = dd.ddraw;
    if (object) object->AddRef();
    unlock();
    const bool waited = object && object->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr) == DD_OK;
    if (object) object->Release();
    // Without an object, or when the wait fails, the timed wait stands in.
    if (!waited) wait_vsync();
}

struct ModeList {
    int depth;
    uint32_t* entries;
    int count;
};

// Called once per mode by EnumDisplayModes. The list grows one entry per matching mode through
// realloc, and fetch_modes returns it to its caller.
HRESULT CALLBACK add_mode(DDSURFACEDESC* desc, void* context) {
    auto* list = static_cast<ModeList*>(context);
    if (!desc) return DDENUMRET_OK;
    // mode_depth keeps 5-5-5 and 5-6-5 modes apart, since both have 16 bits.
    if (mode_depth(desc->ddpfPixelFormat) != list->depth) return DDENUMRET_OK;
    auto* grown = static_cast<uint32_t*>(
        std::realloc(list->entries, (static_cast<size_t>(list->count) + 1) * sizeof(uint32_t)));
    // When memory runs out, enumeration stops and the entries already gathered stay in the list.
    if (!grown) return DDENUMRET_CANCEL;
    list->entries = grown;
    // Width goes in the high 16 bits and height in the low: 640 x 480 becomes 0x028001E0.
    list->entries[list->count++] = (desc->dwWidth & 0xFFFF) << 16 | (desc->dwHeight & 0xFFFF);
    return DDENUMRET_OK;
}

uint32_t* fetch_modes(int depth, int* count) {
    ModeList list{depth, nullptr, 0};
    // The open object when there is one (held against a full-screen switch
    // releasing it meanwhile), else a temporary one.
    lock();
    IDirectDraw2* object = dd.ddraw;
    if (object) object->AddRef();
    unlock();
    HMODULE library = nullptr;
    if (!object) {
        // When no driver is open, a temporary object is created and freed here, so mode lists work
        // before init.
        library = LoadLibraryA("ddraw.dll");
        if (library) object = create_directdraw(library);
    }
    if (object) {
        // If enumeration fails, the result is null with a count of 0.
        if (object->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &list, add_mode) != DD_OK) {
            std::free(list.entries);
            list = ModeList{depth, nullptr, 0};
        }
        object->Release();
    }
    if (library) FreeLibrary(library);
    if (count) *count = list.count;
    return list.entries;
}

int init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    return start_frame_buffer_window(WindowHooks{open_window, close_window, repaint, refresh_thread}, title,
                                     width, height, depth, refresh_rate, flags);
}

}  // namespace

DWORD cooperative_level(bool full_screen) {
    // DDSCL_MULTITHREADED is added at both levels because the program's thread and the refresh
    // thread share the object.
    const DWORD level = full_screen ? DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT : DDSCL_NORMAL;
    return level | DDSCL_MULTITHREADED;
}

int mode_depth(const DDPIXELFORMAT& format) {
    const int bits = static_cast<int>(format.dwRGBBitCount);
    // A 16-bit format with green mask 0x3E0 (5-5-5) counts as 15; 5-6-5, with green mask 0x7E0,
    // stays 16.
    return (bits == 16 && format.dwGBitMask == 0x3E0) ? 15 : bits;
}

void surface_blitter_type(const DDPIXELFORMAT& format, int& type, bool& red_low) {
    const int bits = static_cast<int>(format.dwRGBBitCount);
    type = mode_depth(format);
    // red_low means red sits in the lowest bits: a red mask of 0xFF at 24 or 32 bits, or 0x1F at
    // 16.
    red_low = (bits >= 24 && format.dwRBitMask == 0xFF) || (bits >= 16 && format.dwRBitMask == 0x1F);
}

bool search_display_mode(int width, int height, int depth, int refresh_rate, SetModeFunction set_mode,
                         void* context, int& mode_height) {
    int h = height;
    for (;;) {
        // For example, a request for 320 x 200 at 16 bits tries 16 then 15 at height 200, then the
        // same at 240, 480, 600, 768 and 1024, and fails after that.
        for (int d : {depth, alternative_depth(depth)}) {
            if (d == 0) continue;
            // The flag is added only for exactly 320 x 200 at 8 bits.
            const unsigned flag = (width == 320 && h == 200 && d == 8) ? DDSDM_STANDARDVGAMODE : 0;
            if (set_mode(context, width, h, d, refresh_rate, flag)) {
                mode_height = h;
                return true;
            }
        }
        h = next_mode_height(h);
        if (h == 0) return false;
    }
}

// Only bit 7 of each keyboard byte counts, and `states` must hold 128 entries.
void key_states_from_keyboard(const uint8_t* keys, uint8_t* states) {
    // Byte i + 128 is the extended key with scan code i (Right Ctrl, arrows).
    for (int i = 0; i < 128; ++i) states[i] = ((keys[i] | keys[i + 128]) & 0x80) ? 1 : 0;
}

namespace {

// The retrace wait is DirectDraw's own.
constexpr display::WindowSlots directx_slots() {
    // This starts from the shared window slots and replaces only the retrace wait.
    display::WindowSlots slots = kWindowSlots;
    slots.wait_vsync = wait_vsync_directdraw;
    return slots;
}

}  // namespace

// This is the window driver with this file's hooks plus fetch_modes, which works whether or not a
// driver is open.
constinit const DisplayDriver directx_driver = display::with_window_slots(
    {
        .name = "DirectX",
        .init = init,
        .exit = window_stop,
        .fetch_modes = fetch_modes,
    },
    directx_slots());

}  // namespace vq::win32
