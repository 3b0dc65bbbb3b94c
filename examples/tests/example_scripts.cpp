// The keys each example gets under its test, and the checksum of what it
// must show. A checksum changes only when the example or the library draws
// differently: look at the capture the test leaves (NAME.ppm or NAME.txt)
// before taking a new one.
#include <cstring>
#include "examples/tests/example_harness.h"
#include "vq/keys.h"

namespace vqexample {

namespace {

const ExampleScript scripts[] = {
    // 40 frames of cycling, then a key.
    {"palette_cycle", Capture::kVisiblePage, {{40, {'x'}}}, 0x841F09E7B32F73B4ull},
    // The ball moves right twice and up once while the glow travels.
    {"sprites", Capture::kVisiblePage,
     {{5, {vq::kKeyRight}}, {6, {vq::kKeyRight}}, {9, {vq::kKeyUp}}, {30, {vq::kKeyEscape}}},
     0x964F3B06D1069010ull},
    // A name typed with a correction, Enter, then the key that ends it.
    {"graphics_text", Capture::kVisiblePage,
     {{1, {'A', 'd', 'x', vq::kKeyBackspace, 'a'}}, {3, {vq::kKeyEnter}}, {6, {' '}}},
     0x9AB51B1EFA41BC00ull},
    // A word edited in the middle, then keys named, then Escape.
    {"console", Capture::kConsole,
     {{1, {'w', 'r', 'd', vq::kKeyLeft, vq::kKeyLeft, 'o'}},
      {3, {vq::kKeyEnter}},
      {5, {'z', vq::kKeyUp, vq::kKeyF1, vq::kKeyEnter}},
      {8, {vq::kKeyEscape}}},
     0x7C20D6F79193C72Full},
    // The box moves left and down, the backdrop drifts over 25 frames.
    {"opengl_screen", Capture::kOpenGLFrame,
     {{3, {vq::kKeyLeft}}, {4, {vq::kKeyDown}}, {25, {vq::kKeyEscape}}},
     0xC5522EF6A8FB6671ull},
};

}  // namespace

const ExampleScript* find_script(const char* name) {
    for (const ExampleScript& s : scripts)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

}  // namespace vqexample
