// Console versions of the hooked operations, used when a RuntimeHooks slot is
// empty.
#pragma once
#include <cstdint>
#include "vq/runtime.h"

namespace vq::console {

StringDescriptor* poll_key();
int await_key();
int key_available();
int set_colors(int foreground, int background);
void clear_screen(int mode);
int locate_cursor(int row, int column, int cursor);
int cursor_column();
int cursor_row();
void cursor_position(int* column, int* row);
void text_size(int* columns, int* rows);
void print_bytes(const uint8_t* bytes, int length, int mode);
void print_wide(const uint16_t* chars, int length, int mode);
void view_changed();
// Console sleep: the default of pause.
void sleep(int milliseconds);

}  // namespace vq::console

namespace vq::console {
// Start-up steps of the console: keep the standard handles and enable
// processed input on the console input.
void init_handles();
}  // namespace vq::console
