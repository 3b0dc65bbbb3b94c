// The terminal's cell grid: the console buffer kept in memory, and the VT
// output that makes the terminal show each change.
#include <cstdio>
#include <algorithm>
#include "runtime/posix/terminal.h"

namespace vq::terminal {
namespace {

// Characters that do not take exactly one terminal column: combining marks,
// zero-width characters and the East Asian wide ranges.
bool not_one_column(uint16_t u) {
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x0483 && u <= 0x0489) ||
           (u >= 0x0591 && u <= 0x05BD) || (u >= 0x200B && u <= 0x200F) ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F) ||
           (u >= 0x20D0 && u <= 0x20FF) || (u >= 0x1100 && u <= 0x115F) ||
           (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE00 && u <= 0xFE0F) ||
           (u >= 0xFE20 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || u == 0xFEFF;
}

// Console colour bits (1 blue, 2 green, 4 red) to the terminal's colour
// number (1 red, 2 green, 4 blue).
int ansi_color(int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }

constexpr int kMaxSide = 4096;

}  // namespace

// Encodes one UTF-16 unit as one to three UTF-8 bytes. Before encoding, control units become their
// code page 437 glyph, lone surrogate halves become U+FFFD, and units that do not take one column
// become '?'. Each cell therefore advances the terminal by exactly one column.
void append_utf8(std::string& out, uint16_t unit) {
    uint32_t u = unit;
    // Units 0x00-0x1F and 0x7F would be taken by the terminal as control codes, so they are sent
    // as the glyphs code page 437 shows for them.
    if (u < 0x20 || u == 0x7F) u = cp437_to_unicode(static_cast<uint8_t>(u));
    else if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    else if (not_one_column(static_cast<uint16_t>(u))) u = '?';
    // Example: U+00E9 takes the two-byte branch, giving 0xC0|(0xE9>>6) = 0xC3, then
    // 0x80|(0xE9&0x3F) = 0xA9. A 16-bit unit never needs a four-byte form.
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Builds the parameter list of an SGR sequence. The low nibble is the foreground and the next
// nibble the background, and bit 3 of each picks the bright set. The list starts with 0, so
// underline or reverse left by an earlier cell never carries over. Example: 0x1E has foreground
// 14, which is bright, and ansi_color(6) = 3, giving 93; background 1 maps to 4, giving 44; the
// result is "0;93;44".
std::string sgr_for_attribute(uint16_t attribute) {
    int fg = attribute & 0xF;
    int bg = (attribute >> 4) & 0xF;
    std::string s = "0";
    if (attribute & 0x8000) s += ";4";  // underscore
    if (attribute & 0x4000) s += ";7";  // reverse video
    // Light grey on black, the console's default, is the terminal's default.
    char code[16];
    if (fg != 7) {
        std::snprintf(code, sizeof code, ";%d", (fg & 8 ? 90 : 30) + ansi_color(fg));
        s += code;
    }
    if (bg != 0) {
        std::snprintf(code, sizeof code, ";%d", (bg & 8 ? 100 : 40) + ansi_color(bg));
        s += code;
    }
    return s;
}

// Each side is clamped to 1..kMaxSide, so the grid is never empty. Every cell starts as a space in
// attribute 7, the colour that sgr_for_attribute leaves unstated.
Screen::Screen(int width, int height)
    : width_(std::clamp(width, 1, kMaxSide)),
      height_(std::clamp(height, 1, kMaxSide)),
      cells_(static_cast<size_t>(width_) * height_, ConsoleCell{' ', 7}) {}

void Screen::resize(int width, int height) {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    // After clamping, an unchanged size leaves both the grid and the shown cursor untouched.
    if (width == width_ && height == height_) return;
    // The overlapping top-left area is copied row by row. New cells are blank, and cells outside
    // the new size are dropped.
    std::vector<ConsoleCell> cells(static_cast<size_t>(width) * height, ConsoleCell{' ', 7});
    for (int y = 0; y < std::min(height, height_); ++y)
        for (int x = 0; x < std::min(width, width_); ++x)
            cells[static_cast<size_t>(y) * width + x] = cells_[index(x, y)];
    cells_.swap(cells);
    width_ = width;
    height_ = height;
    cursor_x_ = std::min(cursor_x_, width_ - 1);
    cursor_y_ = std::min(cursor_y_, height_ - 1);
    // -1 never equals a valid coordinate, so the next move_to is forced to send an absolute move.
    shown_x_ = shown_y_ = -1;  // the terminal may have moved it
}

// Sets both the wanted and the shown cursor, for when the terminal's cursor position is known from
// elsewhere, so no move is sent for it.
void Screen::assume_cursor(int x, int y) {
    cursor_x_ = std::clamp(x, 0, width_ - 1);
    cursor_y_ = std::clamp(y, 0, height_ - 1);
    shown_x_ = cursor_x_;
    shown_y_ = cursor_y_;
}

// CUP takes a 1-based row, then a column, so cell (0,0) becomes ESC[1;1H.
void Screen::move_to(int x, int y) {
    if (x == shown_x_ && y == shown_y_) return;
    out_ += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
    shown_x_ = x;
    shown_y_ = y;
}

// Sends the stored cells of one row segment, and the caller keeps x+count within the row. An SGR
// sequence is sent only where a cell's attribute differs from the last one sent, so a
// single-colour run costs one SGR.
void Screen::paint(int x, int y, int count) {
    if (count <= 0) return;
    move_to(x, y);
    for (int i = 0; i < count; ++i) {
        const ConsoleCell& c = cells_[index(x + i, y)];
        if (c.attribute != shown_attribute_) {
            out_ += "\x1b[" + sgr_for_attribute(c.attribute) + "m";
            shown_attribute_ = c.attribute;
        }
        append_utf8(out_, c.ch);
    }
    shown_x_ = x + count;
    // After the last column the terminal waits to wrap; its column is not
    // to be relied on.
    if (shown_x_ >= width_) shown_x_ = shown_y_ = -1;
}

// count may run past the row end and continue on the following rows, but it is cut at the end of
// the grid. A start outside the grid returns false, while count <= 0 returns true and changes
// nothing.
bool Screen::fill_attribute(uint16_t attribute, int count, int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    size_t start = index(x, y);
    size_t n = count > 0 ? std::min(static_cast<size_t>(count), cells_.size() - start) : 0;
    for (size_t i = 0; i < n; ++i) cells_[start + i].attribute = attribute;
    for (size_t at = start; at < start + n;) {
        int row = static_cast<int>(at / width_), column = static_cast<int>(at % width_);
        // Splits the span into per-row runs. Example: width 80 with x=70, y=2 and count=25 paints
        // 10 cells on row 2, then 15 cells from column 0 of row 3.
        int run = static_cast<int>(std::min<size_t>(width_ - column, start + n - at));
        paint(column, row, run);
        at += run;
    }
    return true;
}

bool Screen::fill_character(uint16_t ch, int count, int x, int y, bool wide) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // Unless wide is set, only the low byte of ch is used, read as a code page 437 byte and stored
    // as its Unicode character.
    uint16_t u = wide ? ch : cp437_to_unicode(static_cast<uint8_t>(ch));
    size_t start = index(x, y);
    size_t n = count > 0 ? std::min(static_cast<size_t>(count), cells_.size() - start) : 0;
    for (size_t i = 0; i < n; ++i) cells_[start + i].ch = u;
    for (size_t at = start; at < start + n;) {
        int row = static_cast<int>(at / width_), column = static_cast<int>(at % width_);
        int run = static_cast<int>(std::min<size_t>(width_ - column, start + n - at));
        paint(column, row, run);
        at += run;
    }
    return true;
}

// Unlike the fills, this stops at the end of row y and drops cells past it. count <= 0 returns
// true before cells or position are checked.
bool Screen::write_cells(const ConsoleCell* cells, int count, int x, int y, bool wide) {
    if (count <= 0) return true;
    if (cells == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    int n = std::min(count, width_ - x);
    for (int i = 0; i < n; ++i) {
        ConsoleCell c = cells[i];
        if (!wide) c.ch = cp437_to_unicode(static_cast<uint8_t>(c.ch));
        cells_[index(x + i, y)] = c;
    }
    paint(x, y, n);
    return true;
}

// rect is clipped to the grid. If lines is at least the clipped height, the whole rectangle is
// simply filled with fill.
bool Screen::scroll_up(ConsoleRect rect, int lines, ConsoleCell fill, bool wide) {
    int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    int right = std::min<int>(rect.right, width_ - 1);
    int bottom = std::min<int>(rect.bottom, height_ - 1);
    if (left > right || top > bottom) return false;
    if (lines <= 0) return true;
    int rows = bottom - top + 1;
    int n = std::min(lines, rows);
    if (!wide) fill.ch = cp437_to_unicode(static_cast<uint8_t>(fill.ch));
    int columns = right - left + 1;
    // Rows are copied top to bottom, so each source row is read before it is overwritten.
    for (int y = top; y + n <= bottom; ++y)
        std::copy_n(&cells_[index(left, y + n)], columns, &cells_[index(left, y)]);
    for (int y = bottom - n + 1; y <= bottom; ++y)
        std::fill_n(&cells_[index(left, y)], columns, fill);

    int repaint_from = top;
    // Only a full-width scroll of fewer lines than the area uses the terminal's own scroll: set
    // the region (DECSTBM), scroll up n (SU), then reset the region. These sequences move the
    // cursor, so its shown position is forgotten.
    if (left == 0 && right == width_ - 1 && n < rows) {
        // Whole rows: let the terminal scroll them (its history keeps what
        // leaves the screen), then paint the new rows.
        out_ += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
        out_ += "\x1b[" + std::to_string(n) + "S";
        out_ += "\x1b[r";
        shown_x_ = shown_y_ = -1;
        repaint_from = bottom - n + 1;
    }
    for (int y = repaint_from; y <= bottom; ++y) paint(left, y, columns);
    return true;
}

// Changes only the wanted position; nothing is sent until take_output.
bool Screen::set_cursor(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    cursor_x_ = x;
    cursor_y_ = y;
    return true;
}

void Screen::set_cursor_visible(bool visible) {
    if (visible == cursor_visible_) return;
    cursor_visible_ = visible;
    out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
}

// Each batch ends with the terminal cursor moved to the wanted position. The pending output is
// handed over, and the buffer is left empty.
std::string Screen::take_output() {
    move_to(cursor_x_, cursor_y_);
    std::string s;
    s.swap(out_);
    return s;
}

}  // namespace vq::terminal
