// The "GDI" driver: the visible page shown in an ordinary window through
// device-independent bitmap rows (SetDIBitsToDevice). Windowed only.
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include "graphics/display/win32/drivers.h"
#include "graphics/display/win32/window.h"
#include "graphics/pixels/byte_routines.h"
#include "graphics/screen_state.h"

namespace vq::win32 {

namespace {

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct BitmapDescription {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

RECT window_rect;
BitmapDescription* bitmap = nullptr;
// Rows handed to GDI when the frame buffer's own rows cannot be: 16-bit
// screens (converted to 5-5-5) and screens whose lines are shown more than
// once. Rows are `buffer_stride` bytes apart.
uint8_t* conversion_buffer = nullptr;
int buffer_stride = 0;

void free_display_objects() {
    std::free(conversion_buffer);
    conversion_buffer = nullptr;
    std::free(bitmap);
    bitmap = nullptr;
    window_state.blitter = nullptr;
}

int open_window() {
    WindowState& w = window_state;
    free_display_objects();
    if (w.flags & kScreenFullScreen) return -1;

    window_rect = RECT{0, 0, w.width, w.height};
    AdjustWindowRect(&window_rect, kWindowStyle, FALSE);
    const int outer_width = window_rect.right - window_rect.left;
    const int outer_height = window_rect.bottom - window_rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) >> 1;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) >> 1;
    w.window = CreateWindowExA(0, w.class_name, w.title, WS_VISIBLE | kWindowStyle, x, y,
                               outer_width, outer_height, nullptr, nullptr, w.instance, nullptr);
    if (!w.window) return -1;

    bitmap = static_cast<BitmapDescription*>(std::calloc(1, sizeof(BitmapDescription)));
    if (!bitmap) return -1;
    BITMAPINFOHEADER& h = bitmap->header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = w.width;
    h.biHeight = -w.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(w.depth);
    h.biCompression = BI_RGB;
    h.biClrUsed = 256;

    // Bitmap rows are padded to 4 bytes.
    buffer_stride = ((w.width * w.depth + 31) & ~31) >> 3;
    const ScreenContext* s = screen_context;
    const bool repeated_lines = s && s->scanline_factor > 1;
    const bool padded_rows = s && s->pitch != buffer_stride;
    if (w.depth == 16) {
        // A 16-bit BI_RGB bitmap holds 5-5-5 pixels.
        w.blitter = select_blitter(15, false);
        if (!w.blitter) return -1;
    }
    if (w.blitter || repeated_lines || padded_rows) {
        const size_t bytes = static_cast<size_t>(buffer_stride) * static_cast<size_t>(w.height);
        conversion_buffer = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
        if (!conversion_buffer) return -1;
    }

    SetForegroundWindow(w.window);
    if (screen_context) {
        HDC dc = GetDC(w.window);
        report_refresh_rate(dc ? GetDeviceCaps(dc, VREFRESH) : 0);
        if (dc) ReleaseDC(w.window, dc);
    }
    return 0;
}

void close_window() {
    WindowState& w = window_state;
    free_display_objects();
    if (w.window) {
        DestroyWindow(w.window);
        w.window = nullptr;
    }
}

void repaint() { display::mark_all_dirty(screen_context); }

// Hands window lines [first, first + count) to GDI from rows that start at
// `rows` and lie `stride` bytes apart. The description is narrowed to exactly
// those rows, which keeps a top-down partial update unambiguous.
void send_rows(HDC dc, const uint8_t* rows, int first, int count) {
    WindowState& w = window_state;
    bitmap->header.biHeight = -count;
    if (SetDIBitsToDevice(dc, 0, first, static_cast<DWORD>(w.width), static_cast<DWORD>(count), 0, 0, 0,
                          static_cast<UINT>(count), rows, reinterpret_cast<BITMAPINFO*>(bitmap),
                          DIB_RGB_COLORS) != 0)
        w.frames_shown.fetch_add(1, std::memory_order_relaxed);
    bitmap->header.biHeight = -w.height;
}

// One refresh cycle, under the lock.
void refresh() {
    WindowState& w = window_state;
    ScreenContext* s = screen_context;
    if (!s || !bitmap) return;
    if (w.palette.take_changed()) {
        for (int i = 0; i < 256; ++i) {
            const uint32_t entry = w.palette.entries[i].load(std::memory_order_relaxed);
            bitmap->colors[i] = RGBQUAD{static_cast<BYTE>(entry >> 16), static_cast<BYTE>(entry >> 8),
                                        static_cast<BYTE>(entry), 0};
        }
        // The new colours show only in rows that are sent again.
        if (w.depth == 8) display::mark_all_dirty(s);
    }

    // The flags of frame-buffer lines decide; each such line covers
    // scanline_factor window lines.
    const int factor = s->scanline_factor > 0 ? s->scanline_factor : 1;
    const display::DirtyRange lines = display::dirty_range(s);
    if (lines.first < lines.end) {
        const int first = lines.first, last = lines.end - 1;
        HDC dc = GetDC(w.window);
        if (dc) {
            const int window_first = first * factor;
            const int window_count = (last - first + 1) * factor;
            if (w.blitter) {
                w.blitter(conversion_buffer, buffer_stride);
                send_rows(dc, conversion_buffer + static_cast<size_t>(window_first) * buffer_stride,
                          window_first, window_count);
            } else if (conversion_buffer) {
                for (int line = first; line <= last; ++line) {
                    const uint8_t* source = s->visible_pixels + static_cast<size_t>(line) * s->pitch;
                    for (int r = 0; r < factor; ++r)
                        byte_copy(conversion_buffer + static_cast<size_t>(line * factor + r) * buffer_stride,
                                  source, static_cast<size_t>(s->pitch));
                }
                send_rows(dc, conversion_buffer + static_cast<size_t>(window_first) * buffer_stride,
                          window_first, window_count);
            } else {
                send_rows(dc, s->visible_pixels + static_cast<size_t>(first) * s->pitch, first,
                          last - first + 1);
            }
            ReleaseDC(w.window, dc);
        }
    }
    display::clear_dirty(s);
    read_key_states();
}

void refresh_thread(HANDLE start_event) { run_refresh_loop(start_event, refresh); }

int init(const char* title, int width, int height, int depth, int refresh_rate, int flags) {
    return start_frame_buffer_window(WindowHooks{open_window, close_window, repaint, refresh_thread}, title,
                                     width, height, depth, refresh_rate, flags);
}

}  // namespace

constinit const DisplayDriver gdi_driver = display::with_window_slots(
    {
        .name = "GDI",
        .init = init,
        .exit = window_stop,
    },
    kWindowSlots);

}  // namespace vq::win32
