// VQ text: printing, the text cursor, the view-print range and line input.
// Every call here works on the console and, while a graphics screen is open,
// on that screen (drawn with the mode's 8x8, 8x14 or 8x16 font on the work
// page, in the current colours). Include "vq/vq.h" rather than this header.
//
// Text positions are 1-based: row 1 is the top, column 1 the left. The text
// grid is the console's size, or the mode's grid (vq/graphics.h).
// Threads: call everything from the program's thread.
#pragma once
#include <cstdint>
#include <string_view>
#include "vq/runtime.h"

namespace vq {

// ---- Printing ---------------------------------------------------------------

// Prints `length` bytes at the text cursor (code page 437 on a graphics
// screen) and moves the cursor after them. BEL beeps, BS moves one column
// left, TAB moves to the next multiple of 8 columns, LF starts a new line,
// CR returns to column 1. Text that runs past the last row of the
// view-print range scrolls the range up. mode: 0 (bit 3, value 8, with
// length 0 only settles a line that a print filling the last row still
// owes). Console output redirected to a file or pipe is written as it is
// (on Linux a CR LF pair as LF), after what the program has printed through
// the C library.
void print_bytes(const uint8_t* bytes, int length, int mode);
// The same for 16-bit characters (UTF-16); on a graphics screen characters
// outside code page 437 print as '?'.
void print_wide(const uint16_t* chars, int length, int mode);

// Prints text (any length; the bytes as print_bytes takes them).
inline void print(std::string_view text) {
    constexpr size_t kChunk = 1 << 30;
    while (!text.empty()) {
        const size_t n = text.size() < kChunk ? text.size() : kChunk;
        print_bytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(n), 0);
        text.remove_prefix(n);
    }
}

// Sounds the console bell (1000 Hz, 250 ms where the platform can).
void beep();

// ---- Cursor and text area ---------------------------------------------------

// Moves the text cursor to (row, column); 0 keeps that coordinate. cursor:
// 1 shows the cursor, 0 hides it, -1 leaves it. Returns 0, or error 1 (and
// nothing moves) when the row lies outside the view-print range or the
// column outside the text width. `packed`, when given, receives the new
// position as column | row << 8 (on the console also 0x10000 when the cursor
// was shown before the call).
int locate_cursor(int row, int column, int cursor, int* packed = nullptr);
// The cursor's column, 1-based.
int cursor_column();
// The cursor's column and row, 1-based; a null pointer is skipped.
void cursor_position(int* column, int* row);
// The text grid in columns and rows; a null pointer is skipped.
void text_size(int* columns, int* rows);

// The view-print range: the rows that printing and scrolling use and that
// clear_display(2) clears. 1-based, inclusive; 0 means the first or last
// row, a negative value keeps that end; move_cursor 1 puts the cursor on
// column 1 of row `first`. Returns first | last << 16, or 0 (nothing
// changed) for rows outside the grid or first > last. Opening a screen
// resets it to all rows.
int set_view_print(int first, int last, int move_cursor);
// The range, 0-based, with unset ends resolved.
void view_print_range(int* first, int* last);

// ---- Line input -------------------------------------------------------------

// Lets the user edit `text` at the cursor until Enter, echoing it: Left,
// Right, Up, Down (a screen row), Home, End, Backspace, Delete and Tab edit;
// Escape empties the line; typed characters are inserted. Enter is neither
// stored nor printed (the cursor stays after the text).
// text must be a descriptor the caller owns: start from `StringDescriptor
// line{}` (or one holding the starting text); afterwards line.data holds the
// result, malloc'ed, which the caller frees with string_set(&line, nullptr,
// 0). The shared empty string and null are refused (error 1, nothing happens).
// Returns 0, or 4 when memory ran short: keys that found no room were dropped
// and text holds the rest of the line (or, when it could not even be copied
// for editing, is left as it was).
int edit_line(StringDescriptor* text);

// ---- Device print (print zones) --------------------------------------------
// Prints a string to a device and ends it with an end mark: 0 nothing,
// kEndLine a new line, kEndZone the next print zone (14 columns wide).
// device: 0 is the screen (console or graphics); -1 and 1-254 are further
// devices of the print layer. size -1: string is a StringDescriptor*
// (released afterwards when temporary), else a NUL-terminated buffer of that
// many bytes. Returns 0, or error 1 when there is no such device.
constexpr int kEndLine = 0x1, kEndZone = 0x2, kEndLineToo = 0x4;
int device_print_string(int device, const void* string, int size, int end_mark);
// The same with 16-bit characters; length -1: up to a 0 unit.
int device_print_wide(int device, const uint16_t* chars, int length, int end_mark);
// Applies an end mark alone.
int device_print_end_mark(int device, int end_mark);

}  // namespace vq

// The run-time's own records behind these calls.
#include "vq/detail/console.h"
