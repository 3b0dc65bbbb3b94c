// Placeholder until the key queue lands.
#include "graphics/core.h"
namespace vq {
void post_key(int) {}
int pop_key() { return 0; }
int take_key_posted() { return 0; }
StringDescriptor* read_key_string() { return empty_string(); }
int wait_key() { return 0; }
int key_waiting() { return 0; }
int key_down(int) { return 0; }
void sleep_ms(int) {}
}  // namespace vq
