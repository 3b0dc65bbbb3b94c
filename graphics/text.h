// Text on the graphics screen: the graphics versions of the run-time's text
// operations. Those whose names the console dispatchers also use live in gfx.
#pragma once
#include <cstdint>
#include "vq/graphics.h"
#include "vq/runtime.h"

namespace vq {
namespace gfx {
void print_bytes(const uint8_t* bytes, int length, int mode);
void print_wide(const uint16_t* chars, int length, int mode);
int locate_cursor(int row, int column, int cursor);
int cursor_column();
void cursor_position(int* column, int* row);
void text_size(int* columns, int* rows);
}  // namespace gfx

int cursor_row();
int set_text_size(int columns, int rows);
int screen_cell(int column, int row, int flag);
uint8_t* read_line_raw(uint8_t* buffer, int size);
int input_line(const char* prompt, StringDescriptor* destination, int destination_size,
               int assignment_option, int question_mark, int newline);
int input_line_wide(const uint16_t* prompt, StringDescriptor* destination, int destination_size,
                    int question_mark, int newline);

// Puts the text operations of the graphics core into their hook slots.
void fill_text_hooks(RuntimeHooks& hooks);

// Fills the work page's text cells with spaces in the current colours.
void reset_text_cells(ScreenContext* s);
}  // namespace vq
