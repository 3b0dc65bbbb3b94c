// The print engine: runs of bytes with control characters become writes and
// scrolls inside a text window. Used by console and graphics text output.
#pragma once
#include <cstdint>

namespace vq {

template <typename Char>
struct TextWindowWriterT {
    void* owner;
    // Scrolls the window content up by lines; leaves cursor_y at bottom.
    void (*scroll)(TextWindowWriterT* writer, int left, int top, int right, int bottom, int lines);
    // Writes count characters at the cursor, all on one line; 1 on success.
    int (*write)(TextWindowWriterT* writer, const Char* chars, int count);
    int left, top, right, bottom;  // bottom -1: no bottom, no scrolling
    int cursor_x, cursor_y;
    // Called for BEL instead of beep() when set: a writer that holds a lock
    // while it prints sounds the bell after releasing it.
    void (*bell)(TextWindowWriterT* writer);
};
using TextWindowWriter = TextWindowWriterT<uint8_t>;
using TextWindowWriterW = TextWindowWriterT<uint16_t>;

void run_print_engine(TextWindowWriter* writer, const uint8_t* bytes, int count, int newline_returns);
void run_print_engine(TextWindowWriterW* writer, const uint16_t* chars, int count,
                      int newline_returns);

}  // namespace vq
