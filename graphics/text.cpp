// Text on the graphics screen: printing with the bitmap fonts, the text-cell
// buffers, cursor placement and queries, text size and line input. These are
// the graphics versions of the run-time's text operations, reached through
// their hook slots (filled here, with the mouse and the palette ports).
#include <climits>
#include <cstdlib>
#include <cstring>
#include "graphics/builtin_data.h"
#include "graphics/drawing.h"
#include "graphics/mouse.h"
#include "graphics/palette_ports.h"
#include "graphics/pixels/byte_routines.h"
#include "graphics/pixels/pixel_routines.h"
#include "graphics/screen_state.h"
#include "graphics/target.h"
#include "graphics/text.h"
#include "runtime/errors.h"
#include "runtime/line_editor.h"
#include "runtime/print_engine.h"
#include "vq/console.h"

namespace vq {

namespace {

// What one print leaves behind: the pixel rows it touched, [first, end), and
// the bells it rang, sounded once the display lock is released (a bell takes
// 250 ms, and the window's refresh and key posting wait for the lock).
struct PrintEffects {
    int bells = 0;
    int first = 0, end = 0;
    void cover(int a, int b) {
        if (first == end) {
            first = a;
            end = b;
        } else {
            if (a < first) first = a;
            if (b > end) end = b;
        }
    }
};

// Internal set-cursor: a negative value keeps that coordinate.
int set_cursor(int row, int column) {
    ScreenContext* s = screen_context;
    if (column >= 0) s->text_column = column;
    if (row >= 0) s->text_row = row;
    return (s->text_column & 0xFF) | ((s->text_row & 0xFF) << 8);
}

// One column back; from column 0 to the last column of the row above. With
// a new line still owed the cursor stands one cell past the last cell it
// shows: stepping back cancels the owed move and leaves it on that cell.
void cursor_back() {
    ScreenContext* s = screen_context;
    if (s->flags & kFlagPendingWrap) {
        s->flags &= ~kFlagPendingWrap;
        return;
    }
    if (--s->text_column < 0) {
        s->text_column = s->text_columns - 1;
        --s->text_row;
    }
}

TextCell* cell_at(ScreenContext* s, int column, int row) {
    if (column < 0 || row < 0 || column >= s->text_columns || row >= s->text_rows) return nullptr;
    return &s->text_pages[s->work_page][static_cast<size_t>(row) * s->text_columns + column];
}

void clear_cell_row(ScreenContext* s, int row, int left, int right) {
    for (int c = left; c <= right; ++c)
        if (TextCell* cell = cell_at(s, c, row)) *cell = TextCell{32, s->fg_color, s->bg_color};
}

int graphics_write(TextWindowWriter* w, const uint8_t* bytes, int count) {
    ScreenContext* s = screen_context;
    const int gw = static_cast<int>(s->font->width), gh = static_cast<int>(s->font->height);
    const int y0 = w->cursor_y * gh;
    int x0 = w->cursor_x * gw;
    // Glyph rows that fall outside the page (a cursor above row 0 after a step
    // back) are skipped; everything else is drawn opaque, unclipped by the view.
    for (int i = 0; i < count; ++i, x0 += gw) {
        const uint8_t* glyph = s->font->glyphs + static_cast<size_t>(bytes[i]) * gh;
        for (int r = 0; r < gh; ++r) {
            const int y = y0 + r;
            if (y < 0 || y >= s->height) continue;
            for (int b = 0; b < gw; ++b) {
                const int x = x0 + b;
                if (x < 0 || x >= s->width) continue;
                put_pixel(x, y, (glyph[r] >> b) & 1 ? s->fg_color : s->bg_color);
            }
        }
    }
    int first = y0 < 0 ? 0 : y0, end = y0 + gh > s->height ? s->height : y0 + gh;
    if (first < end) static_cast<PrintEffects*>(w->owner)->cover(first, end);
    for (int i = 0; i < count; ++i)
        if (TextCell* cell = cell_at(s, w->cursor_x + i, w->cursor_y))
            *cell = TextCell{bytes[i], s->fg_color, s->bg_color};
    return 1;
}

void graphics_scroll(TextWindowWriter* w, int left, int top, int right, int bottom, int lines) {
    ScreenContext* s = screen_context;
    const int gw = static_cast<int>(s->font->width), gh = static_cast<int>(s->font->height);
    const int t = top * gh, o = (bottom + 1) * gh;
    const long long shift = static_cast<long long>(lines) * gh;
    const int width = (right - left + 1) * gw;
    if (shift != 0 && t >= 0 && o <= s->height && t < o && width > 0 && width <= s->width) {
        if (shift >= o - t || shift < 0) {
            for (int y = t; y < o; ++y) fill_pixels(s->lines[y], s->bg_color, static_cast<size_t>(width));
        } else {
            const int sh = static_cast<int>(shift);
            for (int y = t; y + sh < o; ++y)
                copy_pixels(s->lines[y], s->lines[y + sh], static_cast<size_t>(width));
            for (int y = o - sh; y < o; ++y) fill_pixels(s->lines[y], s->bg_color, static_cast<size_t>(width));
        }
        static_cast<PrintEffects*>(w->owner)->cover(t, o);
    }
    const int rows = bottom - top + 1;
    if (lines >= 0 && lines < rows) {
        for (int r = top; r + lines <= bottom; ++r)
            for (int c = 0; c <= right; ++c) {
                TextCell* to = cell_at(s, c, r);
                TextCell* from = cell_at(s, c, r + lines);
                if (to && from) *to = *from;
            }
        for (int r = bottom - lines + 1; r <= bottom; ++r) clear_cell_row(s, r, left, right);
    } else {
        for (int r = top; r <= bottom; ++r) clear_cell_row(s, r, left, right);
    }
    w->cursor_y = bottom;
}

// The view-print range clamped to the text grid.
void text_window(ScreenContext* s, int& top, int& bottom) {
    view_print_range(&top, &bottom);
    if (bottom > s->text_rows - 1) bottom = s->text_rows - 1;
    if (bottom < 0) bottom = 0;
    if (top < 0) top = 0;
    if (top > bottom) top = bottom;
}

}  // namespace

namespace gfx {

void print_bytes(const uint8_t* bytes, int length, int mode) {
    ScreenContext* s = screen_context;
    if (length < 0) length = 0;
    if ((length == 0 && !(mode & 8)) || !s) return;
    if (!bytes) length = 0;
    select_target(nullptr);
    begin_draw();
    PrintEffects effects;
    TextWindowWriter w{};
    w.owner = &effects;
    w.scroll = graphics_scroll;
    w.write = graphics_write;
    w.bell = [](TextWindowWriter* writer) { ++static_cast<PrintEffects*>(writer->owner)->bells; };
    w.left = 0;
    w.right = s->text_columns - 1;
    text_window(s, w.top, w.bottom);
    // A cursor placed off the grid through the raw hook is brought back in.
    w.cursor_x = s->text_column < 0 ? 0 : (s->text_column > w.right ? w.right : s->text_column);
    w.cursor_y = s->text_row;
    if (s->flags & kFlagPendingWrap) {
        s->flags &= ~kFlagPendingWrap;
        w.cursor_x = 0;
        ++w.cursor_y;
        if (w.cursor_y > w.bottom) w.scroll(&w, w.left, w.top, w.right, w.bottom, w.cursor_y - w.bottom);
    }
    run_print_engine(&w, bytes, length, 1);
    if (w.cursor_x == 0 && w.cursor_y == w.bottom + 1) {
        s->flags |= kFlagPendingWrap;
        w.cursor_x = w.right;
        w.cursor_y = w.bottom;
    } else if (w.cursor_y > w.bottom) {
        w.scroll(&w, w.left, w.top, w.right, w.bottom, w.cursor_y - w.bottom);
    }
    set_cursor(w.cursor_y, w.cursor_x);
    if (s->lines[0] == s->visible_pixels && effects.first < effects.end)
        byte_fill(s->dirty + effects.first, 1, static_cast<size_t>(effects.end - effects.first));
    end_draw();
    for (int i = 0; i < effects.bells; ++i) beep();
}

void print_wide(const uint16_t* chars, int length, int mode) {
    if (length < 0 || !chars) length = 0;
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!bytes) return;
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const uint16_t u = chars[i];
        if (u < 256) {
            bytes[n++] = static_cast<uint8_t>(u);
        } else {
            bytes[n++] = '?';
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length) ++i;  // the pair gives one '?'
        }
    }
    print_bytes(bytes, n, mode);
    std::free(bytes);
}

int locate_cursor(int row, int column, int) {
    ScreenContext* s = screen_context;
    if (!s) return 0;
    s->flags &= ~kFlagPendingWrap;
    // 0 or below keeps that coordinate (set-cursor keeps negative values).
    const int packed = set_cursor(row > 0 ? row - 1 : -1, column > 0 ? column - 1 : -1);
    console_print_device()->line_count = s->text_column;
    return packed + 0x101;
}

int cursor_column() { return screen_context ? screen_context->text_column + 1 : 0; }

void cursor_position(int* column, int* row) {
    ScreenContext* s = screen_context;
    if (column) *column = s ? s->text_column + 1 : 0;
    if (row) *row = s ? s->text_row + 1 : 0;
}

void text_size(int* columns, int* rows) {
    ScreenContext* s = screen_context;
    if (columns) *columns = s ? s->text_columns : 0;
    if (rows) *rows = s ? s->text_rows : 0;
}

}  // namespace gfx

int cursor_row() { return screen_context ? screen_context->text_row + 1 : 0; }

int set_text_size(int columns, int rows) {
    ScreenContext* s = screen_context;
    if (!s) return 0;
    const int old = s->text_columns | (s->text_rows << 16);
    if (columns <= 0 && rows <= 0) return old;
    const int gw = columns > 0 ? s->width / columns : static_cast<int>(s->font->width);
    const int gh = rows > 0 ? s->height / rows : static_cast<int>(s->font->height);
    const int new_columns = columns > 0 ? columns : s->text_columns;
    const int new_rows = rows > 0 ? rows : s->text_rows;
    if (gw != 8 || (gh != 8 && gh != 14 && gh != 16)) return old;
    const FontRecord* font = font_record_for(static_cast<uint32_t>(gh));
    if (!font) return old;
    // New cell buffers first, so a failed allocation changes nothing.
    const size_t cells = static_cast<size_t>(new_columns) * static_cast<size_t>(new_rows);
    TextCell** pages = static_cast<TextCell**>(std::calloc(static_cast<size_t>(s->page_count), sizeof(TextCell*)));
    bool ok = pages != nullptr;
    for (int i = 0; ok && i < s->page_count; ++i) ok = (pages[i] = static_cast<TextCell*>(std::calloc(cells, sizeof(TextCell)))) != nullptr;
    if (!ok) {
        if (pages)
            for (int i = 0; i < s->page_count; ++i) std::free(pages[i]);
        std::free(pages);
        return old;
    }
    for (int i = 0; i < s->page_count; ++i) std::free(s->text_pages[i]);
    std::free(s->text_pages);
    s->text_pages = pages;
    s->text_columns = new_columns;
    s->text_rows = new_rows;
    s->font = font;
    reset_text_cells(s);
    select_target(nullptr);
    s->clip_x = s->clip_y = 0;
    s->clip_w = s->width;
    s->clip_h = s->height;
    s->flags &= ~kFlagView;
    set_view_print(0, 0, 1);
    clear_screen(0);
    return old;
}

int screen_cell(int column, int row, int flag) {
    ScreenContext* s = screen_context;
    if (!s || column < 1 || column > s->text_columns || row < 1 || row > s->text_rows) return 0;
    const TextCell& c = s->text_pages[s->work_page][static_cast<size_t>(row - 1) * s->text_columns + (column - 1)];
    if (flag == 0) return static_cast<int>(c.ch & 0xFFFF);
    if (s->depth <= 4) return static_cast<int>(c.fg + c.bg * 16);
    if (s->depth <= 8) return static_cast<int>(c.fg + c.bg * 256);
    return static_cast<int>(flag == 2 ? c.bg : c.fg);
}

uint8_t* read_line_raw(uint8_t* buffer, int size) {
    if (!screen_context) return nullptr;
    if (!buffer || size < 1) return buffer;
    static const uint8_t block = 219;
    static const uint8_t block_space[] = {219, 32};
    int i = 0;
    for (;;) {
        gfx::print_bytes(&block, 1, 0);
        cursor_back();
        for (;;) {
            const int k = wait_key();
            if (!screen_context) return nullptr;
            if (k > 255 || k == 7 || (k == 8 && i == 0)) break;  // redraw the block
            if (k == 8) {
                cursor_back();
                --i;
                if (screen_context->text_row < 0) {
                    set_cursor(0, 0);
                    gfx::print_bytes(&block, 1, 0);
                } else {
                    gfx::print_bytes(block_space, 2, 0);
                    cursor_back();
                }
                cursor_back();
                continue;
            }
            if (i >= size - 1) {
                if (k != 13) continue;
                buffer[i] = 0;
                return buffer;
            }
            if (k == 13) {
                static const uint8_t space = 32, cr = 13;
                gfx::print_bytes(&space, 1, 0);
                cursor_back();
                buffer[i++] = 13;
                gfx::print_bytes(&cr, 1, 0);
                buffer[i] = 0;
                return buffer;
            }
            buffer[i++] = static_cast<uint8_t>(k);
            const uint8_t ch = static_cast<uint8_t>(k);
            gfx::print_bytes(&ch, 1, 0);
            break;
        }
    }
}

namespace {

// Shared by the narrow and wide line input: settles a pending wrap, prints
// the prompt, edits a line into a fresh temporary (null when the pool is
// empty), ends the line. Returns the error code of the edit.
template <typename PrintPrompt>
int read_prompted_line(PrintPrompt print_prompt, int question_mark, int newline,
                       StringDescriptor*& line) {
    print_bytes(nullptr, 0, 8);
    print_prompt();
    if (question_mark) print_bytes(reinterpret_cast<const uint8_t*>("? "), 2, 0);
    line = new_temp_string();
    const int error = line ? edit_line(line) : kErrOutOfStrings;
    if (newline) print_bytes(reinterpret_cast<const uint8_t*>("\r\n"), 2, 0);
    return error;
}

// Stores the line (`length` bytes in the temporary's block, `unit` bytes per
// character, a terminating 0 unit after them) in the destination: a
// descriptor (size -1) takes over the block, so nothing is allocated and
// nothing can be lost; a plain buffer receives at most size - 1 characters
// and the terminator. False when there is nowhere to store it.
bool store_line(StringDescriptor* line, size_t length, size_t unit, StringDescriptor* destination,
                int destination_size) {
    if (!destination) return false;
    if (destination_size == -1) {
        if (destination == empty_string()) return false;
        const uint32_t flag = destination->length & kTemporaryString;
        std::free(destination->data);
        *destination = {nullptr, flag, 0};
        if (length > 0) {
            *destination = {line->data, static_cast<uint32_t>(length) | flag,
                            static_cast<uint32_t>(length + unit)};
            line->data = nullptr;
        }
        return true;
    }
    if (destination_size <= 0) return true;
    const size_t room = static_cast<size_t>(destination_size) - 1;
    const size_t n = length / unit < room ? length / unit : room;
    auto* to = reinterpret_cast<uint8_t*>(destination);
    if (n > 0) std::memcpy(to, line->data, n * unit);
    std::memset(to + n * unit, 0, unit);
    return true;
}

}  // namespace

int input_line(const char* prompt, StringDescriptor* destination, int destination_size, int,
               int question_mark, int newline) {
    StringDescriptor* line = nullptr;
    int error = read_prompted_line(
        [prompt] {
            if (prompt && *prompt)
                print_bytes(reinterpret_cast<const uint8_t*>(prompt), static_cast<int>(std::strlen(prompt)), 0);
        },
        question_mark, newline, line);
    if (!line) return report_error(kErrOutOfStrings);
    if (!store_line(line, line->length & ~kTemporaryString, 1, destination, destination_size))
        error = kErrOutOfStrings;
    release_string(line);
    return report_error(error);
}

int input_line_wide(const uint16_t* prompt, StringDescriptor* destination, int destination_size,
                    int question_mark, int newline) {
    StringDescriptor* line = nullptr;
    int error = read_prompted_line(
        [prompt] {
            int n = 0;
            if (prompt)
                while (prompt[n] && n < INT_MAX) ++n;
            if (n > 0) print_wide(prompt, n, 0);
        },
        question_mark, newline, line);
    if (!line) return report_error(kErrOutOfStrings);
    // The line's bytes widened to 16-bit units in its own block, from the end
    // backwards, so that no unit overwrites a byte still to be read.
    const size_t length = line->length & ~kTemporaryString;
    auto* wide = static_cast<uint16_t*>(line_realloc(line->data, (length + 1) * 2));
    if (!wide) {
        release_string(line);
        return report_error(kErrOutOfStrings);
    }
    line->data = reinterpret_cast<char*>(wide);
    const auto* bytes = reinterpret_cast<const uint8_t*>(wide);
    wide[length] = 0;
    for (size_t i = length; i-- > 0;) wide[i] = bytes[i];
    if (!store_line(line, length * 2, 2, destination, destination_size)) error = kErrOutOfStrings;
    release_string(line);
    return report_error(error);
}

void fill_text_hooks(RuntimeHooks& h) {
    h.locate_cursor = gfx::locate_cursor;
    h.set_text_size = set_text_size;
    h.cursor_column = gfx::cursor_column;
    h.cursor_row = cursor_row;
    h.cursor_position = gfx::cursor_position;
    h.text_size = gfx::text_size;
    h.print_bytes = gfx::print_bytes;
    h.print_wide = gfx::print_wide;
    h.read_line_raw = read_line_raw;
    h.get_mouse_state = get_mouse_state;
    h.set_mouse_state = set_mouse_state;
    h.port_read = port_read;
    h.port_write = port_write;
    h.input_line = input_line;
    h.input_line_wide = input_line_wide;
    h.screen_cell = screen_cell;
}

}  // namespace vq
