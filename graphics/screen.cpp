// Screen set-up: the mode table, set_screen_mode, the window title and the
// exit handler.
#include <cstdlib>
#include <cstring>
#include "graphics/builtin_data.h"
#include "graphics/display/driver_list.h"
#include "graphics/modes.h"
#include "graphics/pixels/pixel_routines.h"
#include "graphics/screen_state.h"
#include "graphics/text.h"
#include "runtime/errors.h"
#include "runtime/platform.h"
#include "vq/console.h"
#include "vq/graphics.h"
#include "vq/runtime.h"

namespace vq {

// set_screen_mode stores the new context here before allocating its blocks, so that close_screen
// can also free a context that was only partly built when a later step fails.
ScreenContext* screen_context = nullptr;
// Calloc'd with 512 entries in allocate_blocks. It is freed and nulled by set_screen_mode once a
// mode number passes validation, not by close_screen, so it can outlive a failed mode change until
// the next call.
uint32_t* blitter_table = nullptr;

ScreenContext* current_screen() { return screen_context; }

// width, height, depth, scanline factor, palette colours, font height,
// text columns, text rows
const ModeRow mode_table[kModeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0},  // text mode
    {320, 200, 2, 1, 16, 8, 40, 25},
    {640, 200, 1, 2, 16, 8, 80, 25},
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {320, 200, 4, 1, 16, 8, 40, 25},
    {640, 200, 4, 2, 16, 8, 80, 25},
    {640, 350, 4, 1, 64, 14, 80, 25},
    {640, 350, 1, 1, 2, 14, 80, 25},
    {640, 480, 1, 1, 2, 16, 80, 30},
    {640, 480, 4, 1, 256, 16, 80, 30},
    {320, 200, 8, 1, 256, 8, 40, 25},
    {320, 240, 8, 1, 256, 8, 40, 30},
    {400, 300, 8, 1, 256, 8, 50, 37},
    {512, 384, 8, 1, 256, 16, 64, 24},
    {640, 400, 8, 1, 256, 16, 80, 25},
    {640, 480, 8, 1, 256, 16, 80, 30},
    {800, 600, 8, 1, 256, 16, 100, 37},
    {1024, 768, 8, 1, 256, 16, 128, 48},
    {1280, 1024, 8, 1, 256, 16, 160, 64},
};

namespace {

// Holds the executable's file name without directory or extension; window_title fills it on first
// use only.
char title_buffer[128];
bool title_set = false;
bool exit_handler_registered = false;

// Keeps the part after the last slash or backslash, then cuts at the last dot: "/opt/run/game.x86"
// gives "game", "a.tar.gz" gives "a.tar", and a name with no dot is kept whole.
void set_title_from_executable() {
    char path[128];
    platform::executable_path(path, 127);
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    const size_t n = std::strlen(name);
    // Copies the terminator too (n + 1 bytes), so the buffer is a complete string before strrchr
    // searches it.
    std::memcpy(title_buffer, name, n + 1);
    if (char* dot = std::strrchr(title_buffer, '.')) *dot = 0;
}

// Works on partly built contexts as well: the context and its pointer arrays come from calloc, so
// unallocated slots are null, and std::free ignores null.
void free_screen(ScreenContext* s) {
    if (s->text_pages) {
        for (int i = 0; i < s->page_count; ++i) std::free(s->text_pages[i]);
        std::free(s->text_pages);
    }
    if (s->pages) {
        for (int i = 0; i < s->page_count; ++i) std::free(s->pages[i]);
        std::free(s->pages);
    }
    std::free(s->lines);
    std::free(s->mode_colors);
    std::free(s->device_palette);
    std::free(s->attribute_map);
    std::free(s->dirty);
    std::free(s->key_states);
    std::free(s);
}

// Closes the open screen: the driver's exit, then every block of the context.
void close_screen() {
    ScreenContext* s = screen_context;
    if (!s) return;
    // The driver is still null when a failure comes before one was chosen, so exit runs only for a
    // screen that reached a driver.
    if (s->driver && s->driver->exit) s->driver->exit();
    // Cleared before the blocks are freed, so nothing reached through current_screen sees freed
    // memory.
    screen_context = nullptr;
    free_screen(s);
}

void exit_handler() {
    // Returns to text mode with kScreenAtExit, which makes set_screen_mode skip set_view_print.
    if (screen_context) set_screen_mode(0, 0, 0, kScreenAtExit, 0);
}

void fill_graphics_hooks() {
    RuntimeHooks& h = runtime_hooks;
    // Resets every hook to its default first, so hooks from an earlier mode do not survive;
    // view_changed becomes a no-op and the text hooks are added last.
    h = RuntimeHooks{};
    h.read_key_string = read_key_string;
    h.wait_key = wait_key;
    h.key_waiting = key_waiting;
    h.clear_screen = clear_screen;
    h.set_colors = set_colors;
    h.key_down = key_down;
    h.view_changed = [] {};
    h.sleep_ms = sleep_ms;
    fill_text_hooks(h);
}

// Allocates every block of a new context; false when any allocation fails.
bool allocate_blocks(ScreenContext* s) {
    // One page is pitch × height bytes, e.g. 320 × 200 at one byte per pixel gives 64000.
    const size_t page_bytes = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->height);
    s->pages = static_cast<uint8_t**>(std::calloc(static_cast<size_t>(s->page_count), sizeof(uint8_t*)));
    if (!s->pages) return false;
    // A failed page leaves the earlier pages in s->pages, where free_screen finds them.
    for (int i = 0; i < s->page_count; ++i)
        if (!(s->pages[i] = static_cast<uint8_t*>(std::calloc(page_bytes, 1)))) return false;
    s->visible_pixels = s->pages[0];
    s->work_page = 0;
    s->lines = static_cast<uint8_t**>(std::malloc(static_cast<size_t>(s->height) * sizeof(uint8_t*)));
    if (!s->lines) return false;
    // Row i of page 0 starts i × pitch bytes in.
    for (int i = 0; i < s->height; ++i) s->lines[i] = s->pages[0] + static_cast<size_t>(i) * s->pitch;
    // One byte per output scanline: a 640×200 mode with scanline factor 2 needs 400.
    s->dirty = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(s->height) * s->scanline_factor, 1));
    s->mode_colors = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
    s->device_palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
    s->attribute_map = static_cast<uint8_t*>(std::calloc(16, 1));
    s->key_states = static_cast<uint8_t*>(std::calloc(128, 1));
    blitter_table = static_cast<uint32_t*>(std::calloc(512, sizeof(uint32_t)));
    // Checked together at the end; any failed block is null and is freed with the rest by
    // close_screen.
    return s->dirty && s->mode_colors && s->device_palette && s->attribute_map && s->key_states &&
           blitter_table;
}

// Text cell arrays, one per page; the work page's filled with spaces.
bool allocate_text_pages(ScreenContext* s) {
    const size_t cells = static_cast<size_t>(s->text_columns) * static_cast<size_t>(s->text_rows);
    s->text_pages = static_cast<TextCell**>(std::calloc(static_cast<size_t>(s->page_count), sizeof(TextCell*)));
    if (!s->text_pages) return false;
    for (int i = 0; i < s->page_count; ++i)
        if (!(s->text_pages[i] = static_cast<TextCell*>(std::calloc(cells ? cells : 1, sizeof(TextCell)))))
            return false;
    // Only the work page is filled; the other pages stay zeroed.
    reset_text_cells(s);
    return true;
}

// Depth after the table, the request and flag bit 1 are applied.
void settle_depth(ScreenContext* s, int mode, int depth, int flags) {
    // Only rows 14 and up accept a requested depth of 8, 15, 16, 24 or 32; flag bit 2 raises
    // anything below 16 to 16, unless flags is negative.
    int d = mode_table[mode].depth;
    if (mode >= 14 && (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)) d = depth;
    if (flags >= 0 && (flags & 2) && d < 16) d = 16;
    // 15 and 16 share 16-bit storage, and 24 and 32 share 32-bit storage.
    if (d == 15 || d == 16) {
        s->depth = 16;
        s->color_mask = 0xFFFF;
    } else if (d == 24 || d == 32) {
        s->depth = 32;
        s->color_mask = 0xFFFFFFFF;
    } else {
        s->depth = d;
        // For table depths, e.g. 4 gives mask 15 and 8 gives 255.
        s->color_mask = (1u << d) - 1;
    }
    // Rounds bits up to whole bytes: 1, 2, 4 or 8 bits take 1, 16 takes 2, 32 takes 4.
    s->bytes_per_pixel = (s->depth + 7) / 8;
}

}  // namespace

const char* window_title() {
    if (!title_set) {
        set_title_from_executable();
        title_set = true;
    }
    return title_buffer;
}

void reset_text_cells(ScreenContext* s) {
    if (!s->text_pages) return;
    TextCell* cells = s->text_pages[s->work_page];
    const int n = s->text_columns * s->text_rows;
    // Fills with spaces (32) in the current colours; needs text_columns and text_rows already set.
    for (int i = 0; i < n; ++i) cells[i] = TextCell{32, s->fg_color, s->bg_color};
}

void set_screen_mode(int mode, int depth, int pages, int flags, int refresh_rate) {
    // The unsigned cast also rejects negative modes; a width of -1 marks the rows that cannot be
    // opened.
    if (static_cast<unsigned>(mode) >= kModeCount || mode_table[mode].width == -1) {
        report_error(kErrIllegalCall);
        return;
    }
    // Fewer than one page becomes one.
    if (pages < 1) pages = 1;
    // The old screen is closed before anything else, so any later failure leaves no screen open.
    close_screen();
    std::free(blitter_table);
    blitter_table = nullptr;

    if (mode == 0) {
        runtime_hooks = RuntimeHooks{};
    } else {
        fill_graphics_hooks();
        auto* s = static_cast<ScreenContext*>(std::calloc(1, sizeof(ScreenContext)));
        if (!s) {
            // No context: report the failure and stay in text mode.
            runtime_hooks = RuntimeHooks{};
            report_error(kErrIllegalCall);
            return;
        }
        const ModeRow& row = mode_table[mode];
        s->mode = mode;
        s->width = row.width;
        s->height = row.height;
        s->page_count = pages;
        // Must come before the pitch, which needs bytes_per_pixel: 640 wide at 4 bytes gives 2560.
        settle_depth(s, mode, depth, flags);
        s->pitch = s->target_pitch = s->width * s->bytes_per_pixel;
        s->scanline_factor = row.scanline_factor;
        const bool data_ok = builtin_data() != nullptr;
        s->palette_record = palette_record_for(row.palette_colors);
        s->font = font_record_for(row.font_height);
        // Published before allocation so that each failure path below can free it through
        // close_screen.
        screen_context = s;
        if (!data_ok || !allocate_blocks(s)) {
            close_screen();
            runtime_hooks = RuntimeHooks{};
            report_error(kErrIllegalCall);
            return;
        }
        select_pixel_routines(s);
        // The driver gets the output height with scanlines repeated: 200 × 2 = 400.
        const DisplayDriver* driver = choose_driver(window_title(), s->width,
                                                    s->height * s->scanline_factor, s->depth,
                                                    refresh_rate, flags);
        if (!driver) {
            close_screen();
            runtime_hooks = RuntimeHooks{};
            report_error(kErrIllegalCall);
            return;
        }
        s->driver = driver;
        set_palette_entry(-1, 0, 0, 0);
        // White is 15 in 8-bit modes; otherwise all bits of the mask, e.g. 15 for 4-bit and 0xFFFF
        // for 16-bit.
        s->fg_color = s->depth == 8 ? 15 : s->color_mask;
        s->bg_color = 0;
        s->clip_x = s->clip_y = 0;
        s->clip_w = s->width;
        s->clip_h = s->height;
        s->lines_capacity = s->height;
        // Set before allocate_text_pages and after the colours, both of which reset_text_cells
        // reads.
        s->text_columns = row.text_columns;
        s->text_rows = row.text_rows;
        if (!allocate_text_pages(s)) {
            close_screen();
            runtime_hooks = RuntimeHooks{};
            report_error(kErrIllegalCall);
            return;
        }
        // atexit is called once per process, on the first graphics mode that fully opens.
        if (!exit_handler_registered) {
            exit_handler_registered = true;
            std::atexit(exit_handler);
        }
    }
    // When a screen is open the third argument is 1, otherwise 0.
    if (flags != kScreenAtExit) set_view_print(0, 0, screen_context ? 1 : 0);
    console_print_device()->line_count = 0;
    report_error(0);
}

}  // namespace vq
