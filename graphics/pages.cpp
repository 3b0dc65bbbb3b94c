// Pages, the drawing lock, dirty-line flags and clearing the screen.
#include <algorithm>
#include "graphics/drawing.h"
#include "graphics/pixels/byte_routines.h"
#include "graphics/pixels/pixel_routines.h"
#include "graphics/screen_state.h"
#include "graphics/target.h"
#include "graphics/text.h"
#include "vq/console.h"

namespace vq {

namespace {

// begin_draw calls made while this thread already holds the lock it took; an
// inner end_draw must not release the outer operation's lock.
int draw_depth = 0;

// Fills text rows [first, last] of the work page with spaces in the current
// colours.
void blank_text_rows(ScreenContext* s, int first, int last) {
    if (!s->text_pages || first > last) return;
    TextCell* cells = s->text_pages[s->work_page];
    const TextCell blank{32, s->fg_color, s->bg_color};
    for (int row = first; row <= last; ++row)
        for (int column = 0; column < s->text_columns; ++column)
            cells[static_cast<size_t>(row) * s->text_columns + column] = blank;
}

// Text cursor to the first column of `row` (0-based) through the graphics
// text layer, which also drops a pending wrap.
void place_text_cursor(int row) { gfx::locate_cursor(row + 1, 1, -1); }

void move_last_point_to_clip_centre(ScreenContext* s) {
    s->last_x = static_cast<float>(int64_t{s->clip_x} + s->clip_w / 2);
    s->last_y = static_cast<float>(int64_t{s->clip_y} + s->clip_h / 2);
}

}  // namespace

void (*read_view_print_range)(int* first, int* last) = view_print_range;

void begin_draw() {
    ScreenContext* s = screen_context;
    if (!s) return;
    if (s->flags & (kFlagLocked | kFlagLockOwned)) {
        if (s->flags & kFlagLockOwned) ++draw_depth;
        return;
    }
    if (s->driver && s->driver->lock) s->driver->lock();
    s->flags |= kFlagLocked | kFlagLockOwned;
    draw_depth = 1;
}

void end_draw() {
    ScreenContext* s = screen_context;
    if (!s || !(s->flags & kFlagLockOwned)) return;
    if (--draw_depth > 0) return;
    draw_depth = 0;
    if (s->driver && s->driver->unlock) s->driver->unlock();
    s->flags &= ~(kFlagLocked | kFlagLockOwned);
}

void mark_lines_dirty(ScreenContext* s, int first, int count) {
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (first >= s->height) return;
    if (count > s->height - first) count = s->height - first;
    if (count > 0) byte_fill(s->dirty + first, 1, static_cast<size_t>(count));
}

void set_pages(int work, int visible) {
    ScreenContext* s = screen_context;
    if (!s) return;
    if (work < 0 && visible < 0) work = visible = 0;
    if (work >= 0 && work < s->page_count) {
        s->work_page = work;
        // While an image is the target the new page takes effect when drawing
        // returns to the screen.
        if (!s->target) {
            uint8_t* page = s->pages[work];
            for (int i = 0; i < s->height; ++i)
                s->lines[i] = page + static_cast<size_t>(i) * static_cast<size_t>(s->pitch);
        }
    }
    if (visible < 0 || visible >= s->page_count) return;
    if (s->pages[visible] == s->visible_pixels) return;
    begin_draw();
    s->visible_pixels = s->pages[visible];
    mark_lines_dirty(s, 0, s->height);
    end_draw();
}

void flip() {
    ScreenContext* s = screen_context;
    if (!s || !s->driver || !s->driver->flip) return;
    begin_draw();
    s->driver->flip();
    end_draw();
}

void clear_screen(int mode) {
    ScreenContext* s = screen_context;
    if (!s) return;
    select_target(nullptr);
    begin_draw();
    int first = 0, last = s->text_rows - 1;
    read_view_print_range(&first, &last);
    // A range from another text grid is cut to this one's rows.
    if (first > s->text_rows - 1) first = s->text_rows - 1;
    if (first < 0) first = 0;
    if (last > s->text_rows - 1) last = s->text_rows - 1;
    if (mode == kOmitted) {
        if (s->flags & kFlagView)
            mode = 1;
        else if (first == 0 && last == s->text_rows - 1)
            mode = 0;
        else
            mode = 2;
    }
    const bool visible = target_is_visible(s);
    if (mode == 0) {
        fill_pixels(s->lines[0], s->bg_color, static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
        if (visible) mark_lines_dirty(s, 0, s->height);
        move_last_point_to_clip_centre(s);
        blank_text_rows(s, 0, s->text_rows - 1);
        place_text_cursor(first);
    } else if (mode == 2) {
        const int h = s->font ? static_cast<int>(s->font->height) : 0;
        const int top = first * h;
        const int bottom = (last + 1) * h < s->height ? (last + 1) * h : s->height;
        if (top < bottom) {
            fill_pixels(s->lines[top], s->bg_color,
                        static_cast<size_t>(s->width) * static_cast<size_t>(bottom - top));
            if (visible) mark_lines_dirty(s, top, bottom - top);
        }
        blank_text_rows(s, first, last);
        place_text_cursor(first);
    } else {
        // The clip rectangle, kept inside the page whatever it holds.
        const int64_t left = s->clip_x > 0 ? s->clip_x : 0;
        const int64_t top = s->clip_y > 0 ? s->clip_y : 0;
        const int64_t right = std::min<int64_t>(int64_t{s->clip_x} + s->clip_w, s->width);
        const int64_t bottom = std::min<int64_t>(int64_t{s->clip_y} + s->clip_h, s->height);
        const size_t bpp = static_cast<size_t>(s->bytes_per_pixel);
        if (left < right && top < bottom) {
            for (int64_t y = top; y < bottom; ++y)
                fill_pixels(s->lines[y] + static_cast<size_t>(left) * bpp, s->bg_color,
                            static_cast<size_t>(right - left));
            if (visible) mark_lines_dirty(s, static_cast<int>(top), static_cast<int>(bottom - top));
        }
        move_last_point_to_clip_centre(s);
    }
    end_draw();
}

}  // namespace vq
