// The line input editor: reads one line from the keyboard and echoes it in
// place while it is edited. It works only through the dispatchers, so the
// same editor runs on the console and on a graphics screen's text layer.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "runtime/errors.h"
#include "runtime/line_editor.h"
#include "vq/console.h"
#include "vq/runtime.h"

namespace vq {

void* (*line_realloc)(void* block, size_t size) = std::realloc;

namespace {

constexpr int kUp = 0x48FF, kDown = 0x50FF, kLeft = 0x4BFF, kRight = 0x4DFF, kHome = 0x47FF,
              kEnd = 0x4FFF, kDelete = 0x53FF;
constexpr int kMaxLine = INT_MAX / 4;  // keeps every cell count far from overflow

long long floor_div(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// (column, row) moved d cells over rows of cols cells, not placed.
void advance(long long column, long long row, long long d, int cols, long long* to_column,
             long long* to_row) {
    const long long linear = (row - 1) * cols + (column - 1) + d;
    const long long r = floor_div(linear, cols);
    *to_row = r + 1;
    *to_column = linear - r * cols + 1;
}

// A print that fills the last row to its end leaves the cursor on that row's
// last cell with the move to the next line still owed; the next cursor
// placement cancels that move, so the editor must make it itself. Scrolling
// changes rows only, so the column tells: the print of count cells from
// (column, row) should have ended in column 1.
bool new_line_owed(int column, int row, int count, int actual_column, int cols) {
    long long ex, ey;
    advance(column, row, count, cols, &ex, &ey);
    return cols > 1 && ex == 1 && actual_column == cols;
}

void print_spaces(int n) {
    static const uint8_t kSpaces[64] = {
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (n > 0) {
        const int c = std::min(n, 64);
        print_bytes(kSpaces, c, 0);
        n -= c;
    }
}

// The key as a code: a two-byte string is an extended key.
int read_key_code() {
    StringDescriptor* s = poll_key();
    int k = 0;
    if (s && s->data) {
        const uint32_t length = s->length & ~kTemporaryString;
        const auto* bytes = reinterpret_cast<const uint8_t*>(s->data);
        if (length == 2)
            k = bytes[1] * 256 + 0xFF;
        else if (length == 1)
            k = bytes[0];
    }
    release_string(s);
    return k;
}

// The line being edited, grown with line_realloc. It always has room for a
// terminating 0 after its length, so that the finished line is handed to the
// text without another allocation that could fail.
struct LineBuffer {
    char* data = nullptr;
    int length = 0;
    int capacity = 0;
    ~LineBuffer() { std::free(data); }
    bool reserve(int n) {
        if (n <= capacity) return true;
        if (n > kMaxLine) return false;
        const int grown = static_cast<int>(std::min<long long>(std::max<long long>(n, 2LL * capacity + 16), kMaxLine));
        char* p = static_cast<char*>(line_realloc(data, static_cast<size_t>(grown)));
        if (!p) return false;
        data = p;
        capacity = grown;
        return true;
    }
};

}  // namespace

void move_cursor_cells(int* column, int* row, int d, int columns, int rows) {
    if (!column || !row) return;
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    long long c, r;
    advance(*column, *row, d, columns, &c, &r);
    if (r == rows + 1LL && c == 1) {
        // One past the last cell: a new line scrolls the screen.
        static const uint8_t kNewLine[2] = {'\r', '\n'};
        locate_cursor(rows, columns, -1);
        print_bytes(kNewLine, 2, 0);
        *column = 1;
        *row = rows;
        return;
    }
    // Row 0 would mean "keep the row" to locate_cursor: above the screen is refused.
    if (r < 1 || r > INT_MAX) return;
    if (locate_cursor(static_cast<int>(r), static_cast<int>(c), -1) == 0) {
        *column = static_cast<int>(c);
        *row = static_cast<int>(r);
    }
}

int edit_line(StringDescriptor* text) {
    if (!text || text == empty_string()) return report_error(kErrIllegalCall);
    // A print that filled the last row still owes its new line: make it now,
    // or the first key would overwrite that print's last character.
    print_bytes(nullptr, 0, 8);
    int cols = 0, rows = 0;
    text_size(&cols, &rows);
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    int packed = 0;
    locate_cursor(0, 0, -1, &packed);
    const int visible_at_start = (packed >> 16) & 1;
    locate_cursor(0, 0, 0);

    LineBuffer line;
    const int start_length = text->data ? static_cast<int>(std::min<uint32_t>(text->length & ~kTemporaryString, kMaxLine - 1)) : 0;
    if (!line.reserve(start_length + 1)) {
        locate_cursor(0, 0, visible_at_start);
        return report_error(kErrOutOfStrings);  // the text is left as it was
    }
    if (start_length > 0) {
        std::memcpy(line.data, text->data, static_cast<size_t>(start_length));
        line.length = start_length;
    }
    bool keys_dropped = false;
    int& len = line.length;
    int pos = len;
    int sx = 0, sy = 0;
    cursor_position(&sx, &sy);
    print_bytes(reinterpret_cast<const uint8_t*>(line.data), len, 0);
    if (len > 0) {
        int ax = 0, ay = 0;
        cursor_position(&ax, &ay);
        if (new_line_owed(sx, sy, len, ax, cols)) move_cursor_cells(&ax, &ay, 1, cols, rows);
    }
    locate_cursor(0, 0, 1);

    for (;;) {
        while (key_available() == 0) pause(25);
        const int k = read_key_code();
        if (k == 13 || k == 10) break;
        int cx = 0, cy = 0;
        cursor_position(&cx, &cy);
        int remove = 0, insert = 0;
        char insert_char = ' ';
        switch (k) {
            case kUp:
                if (pos >= cols) {
                    move_cursor_cells(&cx, &cy, -cols, cols, rows);
                    pos -= cols;
                }
                break;
            case kDown:
                if (pos + static_cast<long long>(cols) <= len) {
                    move_cursor_cells(&cx, &cy, cols, cols, rows);
                    pos += cols;
                }
                break;
            case kLeft:
                if (pos > 0) {
                    move_cursor_cells(&cx, &cy, -1, cols, rows);
                    --pos;
                }
                break;
            case kRight:
                if (pos < len) {
                    move_cursor_cells(&cx, &cy, 1, cols, rows);
                    ++pos;
                }
                break;
            case kHome:
                move_cursor_cells(&cx, &cy, -pos, cols, rows);
                pos = 0;
                break;
            case kEnd:
                move_cursor_cells(&cx, &cy, len - pos, cols, rows);
                pos = len;
                break;
            case kDelete:
                if (pos == len)
                    beep();
                else
                    remove = 1;
                break;
            case 8:
                if (pos > 0) {
                    move_cursor_cells(&cx, &cy, -1, cols, rows);
                    --pos;
                    remove = 1;
                }
                break;
            case 9:
                insert = ((pos + 8) & ~7) - pos;  // tab stops of the text, not of the screen
                break;
            case 27:
                move_cursor_cells(&cx, &cy, -pos, cols, rows);
                pos = 0;
                remove = len;
                break;
            default:
                if (k >= 32 && k <= 255) {
                    insert = 1;
                    insert_char = static_cast<char>(k);
                }
                break;
        }
        if (insert && !line.reserve(len + insert + 1)) {
            insert = 0;  // memory short: the key is dropped, the line kept
            keys_dropped = true;
        }
        if (!remove && !insert) continue;
        locate_cursor(0, 0, 0);
        if (remove) {
            std::memmove(line.data + pos, line.data + pos + remove, static_cast<size_t>(len - pos - remove));
            len -= remove;
            print_bytes(reinterpret_cast<const uint8_t*>(line.data + pos), len - pos, 0);
            print_spaces(remove);
            locate_cursor(cy, cx, -1);
        }
        if (insert) {
            const bool at_end = pos == len;
            std::memmove(line.data + pos + insert, line.data + pos, static_cast<size_t>(len - pos));
            std::memset(line.data + pos, insert_char, static_cast<size_t>(insert));
            len += insert;
            const int printed = len - pos;
            print_bytes(reinterpret_cast<const uint8_t*>(line.data + pos), printed, 0);
            if (at_end) {
                move_cursor_cells(&cx, &cy, insert, cols, rows);
            } else {
                long long ex, ey;
                advance(cx, cy, printed, cols, &ex, &ey);
                if (ey > rows + 1LL || (ey == rows + 1LL && ex > 1)) {
                    // The print scrolled the screen: count back from where it ended.
                    int ax = 0, ay = 0;
                    cursor_position(&ax, &ay);
                    move_cursor_cells(&ax, &ay, insert - printed, cols, rows);
                } else {
                    move_cursor_cells(&cx, &cy, insert, cols, rows);
                }
            }
            pos += insert;
        }
        locate_cursor(0, 0, 1);
    }

    int cx = 0, cy = 0;
    cursor_position(&cx, &cy);
    move_cursor_cells(&cx, &cy, len - pos, cols, rows);
    locate_cursor(0, 0, visible_at_start);
    // The line's block becomes the text's.
    const uint32_t flag = text->length & kTemporaryString;
    std::free(text->data);
    *text = {nullptr, flag, 0};
    if (len > 0) {
        line.data[len] = 0;
        *text = {line.data, static_cast<uint32_t>(len) | flag, static_cast<uint32_t>(line.capacity)};
        line.data = nullptr;
    }
    return report_error(keys_dropped ? kErrOutOfStrings : 0);
}

}  // namespace vq
