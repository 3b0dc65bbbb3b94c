// Start-up and shutdown of the run-time.
#include <cstdlib>
#include <cstring>
#include "vq/runtime.h"
#include "runtime/console_defaults.h"
#if defined(_WIN32)
#include <float.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <cfenv>
#include <xmmintrin.h>
#endif

namespace vq {

DeviceRecord device_table[kDeviceCount];

namespace {
int saved_argc;
char** saved_argv;
int last_error;

// The x87 unit to 64-bit mantissas and round-to-nearest; SSE to nearest too.
void init_floating_point() {
#if defined(_WIN32) && defined(__i386__)
    _controlfp(0, 0x30300);
#elif defined(__i386__) || defined(__x86_64__)
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>((cw & ~0x0F00u) | 0x0300u);  // 64-bit mantissa, nearest
    __asm__ volatile("fldcw %0" : : "m"(cw));
    _mm_setcsr(_mm_getcsr() & ~0x6000u);  // SSE rounding: nearest
#if !defined(_WIN32)
    std::fesetround(FE_TONEAREST);
#endif
#endif
}
}  // namespace

void runtime_init(int argc, char** argv) {
    saved_argc = argc;
    saved_argv = argv;
    std::memset(device_table, 0, sizeof device_table);
    init_floating_point();
    console::init_handles();
}

int runtime_argc() { return saved_argc; }
char** runtime_argv() { return saved_argv; }

void end_program(int status) {
    // Module finalisers: none in this system.
    std::exit(status);
}

int error_code() { return last_error; }
void set_error_code(int code) { last_error = code; }

}  // namespace vq
