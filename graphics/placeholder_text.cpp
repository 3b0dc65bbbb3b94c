// Placeholder until text in graphics mode lands.
#include "graphics/core.h"
namespace vq {
void fill_text_hooks(RuntimeHooks&) {}
}  // namespace vq
