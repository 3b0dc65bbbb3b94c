// Internals of line input shared with the graphics core's line input.
#pragma once
#include <cstddef>

namespace vq {

// Grows or allocates a line-input block, with the results of realloc; a test
// can put an allocator here that fails.
extern void* (*line_realloc)(void* block, size_t size);

}  // namespace vq
