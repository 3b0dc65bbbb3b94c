// Placeholder until the console run-time lands.
#include "runtime/console_defaults.h"
#include "vq/console.h"
namespace vq {
// Returns 0, which move_cursor_cells takes as success; packed is left as the caller set it, so
// edit_line, starting from 0, reads the cursor as hidden.
int locate_cursor(int, int, int, int*) { return 0; }
int cursor_column() { return 1; }
void cursor_position(int* c, int* r) { if (c) *c = 1; if (r) *r = 1; }
// A fixed 80 by 25 text area, which edit_line uses as the columns and rows it wraps over.
void text_size(int* c, int* r) { if (c) *c = 80; if (r) *r = 25; }
int set_view_print(int, int, int) { return 0; }
void view_print_range(int* f, int* l) { *f = 0; *l = 24; }
void view_changed() {}
void print_bytes(const uint8_t*, int, int) {}
void print_wide(const uint16_t*, int, int) {}
void beep() {}
// The first device entry, whose line_count clear_display sets to 0.
DeviceRecord* console_print_device() { return &device_table[0]; }
}  // namespace vq
namespace vq::console {
// The fallbacks that hooks.cpp calls when a hook slot is empty.
int set_colors(int, int) { return 0; }
void clear_screen(int) {}
int locate_cursor(int, int, int) { return 0; }
int cursor_column() { return 1; }
void cursor_position(int*, int*) {}
void text_size(int*, int*) {}
void print_bytes(const uint8_t*, int, int) {}
void print_wide(const uint16_t*, int, int) {}
void view_changed() {}
}  // namespace vq::console
