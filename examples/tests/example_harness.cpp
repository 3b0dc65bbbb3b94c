// Runs an example headless: its main is compiled as vq_example_main; this
// main installs an in-memory console and a display that captures the visible
// page (or, for OpenGL screens, the real OpenGL display with its frames read
// back), hands the example its scripted keys at its waits, and at exit
// compares the checksum of what the example showed with the expected one.
// It writes the capture next to the test (NAME.ppm or NAME.txt) for a look.
#undef main
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "examples/tests/example_harness.h"
#include "graphics/display/driver_list.h"
#include "graphics/key_queue.h"
#include "support/memory_console.h"
#include "vq/vq.h"
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

// Called once from main below, after the memory console, the key hooks, the driver list and the
// exit check are in place; a nonzero return fails the run.
int vq_example_main(int argc, char** argv);

namespace {

using vqexample::Capture;

// Set first thing in main, which fails at once when no script is found; later code dereferences it
// without a check, and only fail allows it to be null.
const vqexample::ExampleScript* script = nullptr;
vqtest::MemoryConsoleScope* console_scope = nullptr;  // kept: exit handlers still print
vqtest::MemoryConsole* console = nullptr;
// Index of the first script step not yet delivered; at exit, a value below the step count means
// the program ended before taking all its keys.
size_t next_step = 0;
int waits = 0;
// Bounds a program that keeps waiting for keys the script never gives: the 100001st wait fails the
// run instead of hanging it.
constexpr int kMaxWaits = 100000;

// What was captured: bytes to hash and a file to look at.
std::vector<uint8_t> captured;
std::string capture_file;
// Counts captures of any kind; check_at_exit fails when it is still zero.
int frames_captured = 0;

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the FNV prime,
// wrapping modulo 2^64; an empty vector gives the offset basis.
uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// _Exit skips the atexit handlers, so check_at_exit does not run again after a failure; stderr is
// flushed first because _Exit flushes no streams.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", script ? script->name : "example", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// ---- keys -------------------------------------------------------------------

void deliver_to_console(int key) {
    struct Extended {
        int key;
        uint16_t vk, scan;
    };
    // Keys that reach the console as extended presses, each with the virtual-key and scan codes
    // passed to press_extended.
    static const Extended extended[] = {
        {vq::kKeyUp, 0x26, 0x48},   {vq::kKeyDown, 0x28, 0x50}, {vq::kKeyLeft, 0x25, 0x4B},
        {vq::kKeyRight, 0x27, 0x4D}, {vq::kKeyHome, 0x24, 0x47}, {vq::kKeyEnd, 0x23, 0x4F},
        {vq::kKeyDelete, 0x2E, 0x53},
    };
    // F1 goes through press with a zero last argument rather than press_extended.
    if (key == vq::kKeyF1) {
        console->press(vqtest::kVkF1, 0x3B, 0);
        return;
    }
    for (const Extended& e : extended)
        if (e.key == key) {
            console->press_extended(e.vk, e.scan);
            return;
        }
    // Codes 1 to 255 are typed as one character; any other code ends the run through fail.
    if (key > 0 && key < 256) {
        console->type(std::string(1, static_cast<char>(key)));
        return;
    }
    fail("no console key event for code " + std::to_string(key));
}

// Every console sleep and every graphics key wait counts as one wait. The loop delivers all steps
// that are due, in script order, so two steps with at_wait 3 both go out on the third wait, and a
// step with at_wait 0 goes out on the first.
void on_wait() {
    if (++waits > kMaxWaits) fail("the program still waits after " + std::to_string(kMaxWaits) + " waits");
    while (next_step < script->steps.size() && script->steps[next_step].at_wait <= waits) {
        for (int key : script->steps[next_step].keys) {
            // Console-captured examples read console input events; the others get the keys posted
            // into VQ's key queue.
            if (script->capture == Capture::kConsole)
                deliver_to_console(key);
            else
                vq::post_key(key);
        }
        ++next_step;
    }
}

void graphics_wait(int) { on_wait(); }

// ---- captures ---------------------------------------------------------------

void write_capture(const std::string& name, const std::string& header, const std::vector<uint8_t>& body) {
    // A file that cannot be opened is silently skipped; the checksum still comes from captured.
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(header.data(), 1, header.size(), f);
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
    }
}

// The visible page as the display shows it: palette screens through the
// palette last sent, 16-bit pixels widened, the top byte of 32-bit ones
// left out.
void capture_visible_page() {
    const vq::ScreenContext* s = vq::current_screen();
    // Without a screen nothing is captured, and the exit check fails unless another capture was
    // made.
    if (!s) return;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(s->width) * s->height * 3);
    for (int y = 0; y < s->height; ++y) {
        const uint8_t* row = s->visible_pixels + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->width; ++x) {
            uint32_t r, g, b;
            if (s->bytes_per_pixel == 4) {
                // 32-bit pixels are stored blue, green, red, then the top byte.
                r = row[4 * x + 2], g = row[4 * x + 1], b = row[4 * x];
            } else if (s->bytes_per_pixel == 2) {
                // A little-endian 5-6-5 pixel; the shifts move each field to the top of its byte,
                // so a red field of 31 becomes 248.
                const uint32_t v = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
                r = (v >> 11 & 31) << 3, g = (v >> 5 & 63) << 2, b = (v & 31) << 3;
            } else {
                // Palette entries keep red in the low byte and blue in bits 16-23.
                const uint32_t c = s->device_palette[row[x]];
                r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
            }
            rgb.push_back(static_cast<uint8_t>(r));
            rgb.push_back(static_cast<uint8_t>(g));
            rgb.push_back(static_cast<uint8_t>(b));
        }
    }
    captured = rgb;
    const std::string header = "P6\n" + std::to_string(s->width) + " " + std::to_string(s->height) + "\n255\n";
    // The PPM header precedes the pixels in captured, so the checksum covers the dimensions too,
    // in the same layout as capture_flip.
    captured.insert(captured.begin(), header.begin(), header.end());
    capture_file = std::string(script->name) + ".ppm";
    write_capture(capture_file, header, rgb);
    ++frames_captured;
}

int capture_init(const char*, int, int, int, int, int) { return 0; }
// As the driver's exit, this captures the visible page when the run-time closes the screen, that
// is, the last frame the example showed.
void capture_exit() { capture_visible_page(); }
void nothing() {}
void no_palette(int, int, int, int) {}
const vq::DisplayDriver capture_driver = {.name = "Capture",
                                          .init = capture_init,
                                          .exit = capture_exit,
                                          .lock = nothing,
                                          .unlock = nothing,
                                          .set_palette = no_palette};
// Driver lists end with a null pointer, which the search loop in main relies on.
const vq::DisplayDriver* const capture_list[] = {&capture_driver, nullptr};

// The platform's OpenGL driver with a flip that first reads the frame back.
vq::DisplayDriver opengl_driver;
const vq::DisplayDriver* const opengl_list[] = {&opengl_driver, nullptr};
void (*platform_flip)() = nullptr;

// Reads the back buffer before the platform flip presents it. Each flip replaces captured, so the
// checksum covers the last frame shown, and the file is written only at exit.
void capture_flip() {
    const vq::ScreenContext* s = vq::current_screen();
    if (s) {
        std::vector<uint8_t> rgb(static_cast<size_t>(s->width) * s->height * 3);
        glReadBuffer(GL_BACK);
        // Packs the rows at width*3 bytes with no padding, matching the buffer size; with the
        // default alignment of 4, a width of 641 would pad every row.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, s->width, s->height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        // OpenGL rows run bottom to top.
        std::vector<uint8_t> top_down(rgb.size());
        const size_t row = static_cast<size_t>(s->width) * 3;
        // File row y takes OpenGL row height-1-y; at height 480, file row 0 is OpenGL row 479.
        for (int y = 0; y < s->height; ++y)
            std::copy(rgb.begin() + static_cast<long>(row * (s->height - 1 - y)),
                      rgb.begin() + static_cast<long>(row * (s->height - y)),
                      top_down.begin() + static_cast<long>(row * y));
        const std::string header = "P6\n" + std::to_string(s->width) + " " + std::to_string(s->height) + "\n255\n";
        captured.assign(header.begin(), header.end());
        captured.insert(captured.end(), top_down.begin(), top_down.end());
        capture_file = std::string(script->name) + ".ppm";
        ++frames_captured;
    }
    platform_flip();
}

// The hashed bytes hold a character and an attribute for each cell, while the .txt file holds only
// the text, so a colour change alters the checksum but not the file.
void capture_console() {
    std::vector<uint8_t> cells;
    std::string text;
    for (int y = 0; y < console->height; ++y) {
        for (int x = 0; x < console->width; ++x) {
            const vq::ConsoleCell& c = console->cell(x, y);
            cells.push_back(static_cast<uint8_t>(c.ch));
            cells.push_back(static_cast<uint8_t>(c.attribute));
        }
        text += console->line(y) + "\n";
    }
    captured = cells;
    capture_file = std::string(script->name) + ".txt";
    write_capture(capture_file, "", std::vector<uint8_t>(text.begin(), text.end()));
    ++frames_captured;
}

void check_at_exit() {
    // Console captures happen here, OpenGL frames were captured at each flip and are written only
    // now, and the capture driver captured in its exit.
    if (script->capture == Capture::kConsole) capture_console();
    if (script->capture == Capture::kOpenGLFrame && !captured.empty())
        write_capture(capture_file, "", captured);
    if (frames_captured == 0) fail("nothing was captured");
    if (next_step < script->steps.size()) fail("the program ended before it took all its keys");
    const uint64_t sum = fnv1a(captured);
    if (sum != script->expected) {
        char text[160];
        std::snprintf(text, sizeof text, "checksum 0x%016llX, expected 0x%016llX (see %s)",
                      static_cast<unsigned long long>(sum),
                      static_cast<unsigned long long>(script->expected), capture_file.c_str());
        fail(text);
    }
    std::printf("%s: checksum matches (%s)\n", script->name, capture_file.c_str());
    std::fflush(stdout);
}

void set_display_variable(const char* value) {
#ifdef _WIN32
    _putenv((std::string("VQGFX=") + value).c_str());
#else
    setenv("VQGFX", value, 1);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    script = vqexample::find_script(VQ_EXAMPLE_NAME);
    if (!script) fail("no script for this example");

    // The console is in memory for the whole run, key scripts included.
    console_scope = new vqtest::MemoryConsoleScope(80, 25);
    console = &vqtest::memory_console();
    // Console sleeps count as waits just like graphics key waits, so a single script drives both.
    console->on_sleep = [](int) { on_wait(); };
    vq::set_key_sleep_function(graphics_wait);

    if (script->capture == Capture::kOpenGLFrame) {
        // Copies the platform's OpenGL driver so that only its flip is replaced, and the original
        // flip is kept in platform_flip.
        for (const vq::DisplayDriver* const* d = vq::driver_list(); *d; ++d)
            if (std::string((*d)->name) == "OpenGL") opengl_driver = **d;
        if (!opengl_driver.flip) fail("no OpenGL driver");
        platform_flip = opengl_driver.flip;
        opengl_driver.flip = capture_flip;
        vq::set_driver_list(opengl_list);
    } else {
        vq::set_driver_list(capture_list);
    }
    set_display_variable("");
    std::atexit(check_at_exit);  // runs after the run-time has closed the screen

    // A nonzero status fails through _Exit, which skips the exit check; std::exit runs it after a
    // normal return.
    const int status = vq_example_main(argc, argv);
    if (status != 0) fail("exit status " + std::to_string(status));
    std::exit(0);
}
