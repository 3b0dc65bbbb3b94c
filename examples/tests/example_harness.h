// What an example's test expects: the keys it is given, and the checksum of
// what it showed.
#pragma once
#include <cstdint>
#include <vector>

namespace vqexample {

// Keys handed to the program when it waits for the `at_wait`-th time (its
// pauses and key waits count; they return at once under the test).
struct KeyStep {
    int at_wait;
    std::vector<int> keys;  // key codes as vq/keys.h names them
};

enum class Capture {
    kVisiblePage,  // the visible page when the screen closes, as shown (RGB)
    kOpenGLFrame,  // the last frame presented with flip, read back from OpenGL
    kConsole,      // the console's characters and colours when the program ends
};

struct ExampleScript {
    const char* name;
    Capture capture;
    std::vector<KeyStep> steps;
    uint64_t expected;  // FNV-1a 64 of the capture
};

const ExampleScript* find_script(const char* name);

}  // namespace vqexample
