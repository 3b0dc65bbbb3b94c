// The print engine: characters with control codes become runs written with
// one call each, cursor moves and scrolls inside a text window.
#include "runtime/print_engine.h"
#include <algorithm>
#include <climits>
#include "vq/console.h"

namespace vq {
namespace {

constexpr int kRunSize = 256;

int next_row(int row) { return row < INT_MAX ? row + 1 : row; }

// Rows by which the cursor stands below bottom, 0 when it does not or when
// the window has no bottom (-1).
int rows_below(int row, int bottom) {
    if (bottom < 0 || row <= bottom) return 0;
    const long long d = static_cast<long long>(row) - bottom;
    return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

template <typename Char>
struct Engine {
    TextWindowWriterT<Char>* w;
    Char run[kRunSize];
    int length = 0;
    int x, y;  // running cursor: where the next appended character lands
    bool moved = false;

    int width() const { return w->right - w->left + 1; }

    void scroll_if_below() {
        if (int lines = rows_below(w->cursor_y, w->bottom)) w->scroll(w, w->left, w->top, w->right, w->bottom, lines);
    }

    // Writes the run line by line from the writer's cursor.
    void flush() {
        const Char* p = run;
        int n = length;
        length = 0;
        moved = false;
        while (n > 0) {
            const int c = std::min(n, w->right - w->cursor_x + 1);
            scroll_if_below();
            if (w->write(w, p, c) != 1) break;
            p += c;
            n -= c;
            w->cursor_x += c;
            if (w->cursor_x > w->right) {
                w->cursor_x = w->left;
                w->cursor_y = next_row(w->cursor_y);
            }
        }
        x = w->cursor_x;
        y = w->cursor_y;
    }

    void append(Char ch, int n) {
        if (length + n > kRunSize) flush();
        for (int i = 0; i < n; ++i) run[length++] = ch;
        x += n;
        if (x > w->right) {
            const int wrapped = x - w->left;
            for (int r = wrapped / width(); r > 0; --r) y = next_row(y);
            x = w->left + wrapped % width();
        }
    }

    // A cursor move: the pending run goes out first.
    template <typename Move>
    void move(Move m) {
        flush();
        m();
        x = w->cursor_x;
        y = w->cursor_y;
        moved = true;
    }

    void run_on(const Char* chars, int count, int newline_returns) {
        for (int i = 0; i < count; ++i) {
            const unsigned ch = static_cast<unsigned>(chars[i]);
            switch (ch) {
                case 7:
                    if (w->bell)
                        w->bell(w);
                    else
                        beep();
                    break;
                case 8:
                    move([&] {
                        if (w->cursor_x > w->left) --w->cursor_x;
                    });
                    break;
                case 9:
                    append(static_cast<Char>(' '), 8 - (x - w->left) % 8);
                    break;
                case 10:
                    move([&] {
                        w->cursor_y = next_row(w->cursor_y);
                        if (newline_returns) w->cursor_x = w->left;
                    });
                    break;
                case 13:
                    move([&] { w->cursor_x = w->left; });
                    break;
                default:
                    append(chars[i], 1);
                    break;
            }
        }
        if (length > 0)
            flush();
        else if (moved)
            scroll_if_below();
    }
};

template <typename Char>
void run_engine(TextWindowWriterT<Char>* writer, const Char* chars, int count, int newline_returns) {
    if (!writer || !chars || count <= 0 || !writer->scroll || !writer->write) return;
    // Windows far out of range cannot exist; refusing them keeps every
    // column sum below overflow.
    constexpr int kLimit = INT_MAX / 2;
    if (writer->left < -kLimit || writer->right > kLimit || writer->right < writer->left) return;
    // A cursor left of the window starts at its left edge; one right of it
    // is a pending move to the next line.
    if (writer->cursor_x > writer->right) {
        writer->cursor_x = writer->left;
        writer->cursor_y = next_row(writer->cursor_y);
    } else if (writer->cursor_x < writer->left) {
        writer->cursor_x = writer->left;
    }
    Engine<Char> engine;
    engine.w = writer;
    engine.x = writer->cursor_x;
    engine.y = writer->cursor_y;
    engine.run_on(chars, count, newline_returns);
}

}  // namespace

void run_print_engine(TextWindowWriter* writer, const uint8_t* bytes, int count, int newline_returns) {
    run_engine(writer, bytes, count, newline_returns);
}

void run_print_engine(TextWindowWriterW* writer, const uint16_t* chars, int count,
                      int newline_returns) {
    run_engine(writer, chars, count, newline_returns);
}

}  // namespace vq
