// Platform services on Linux.
#include <strings.h>
#include <time.h>
#include <unistd.h>
#include "runtime/platform.h"

namespace vq::platform {

size_t executable_path(char* buffer, size_t size) {
    if (size == 0) return 0;
    // readlink writes no terminating 0, so one byte is kept back for it; a failure leaves an empty
    // path.
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n < 0) n = 0;
    buffer[n] = 0;
    return static_cast<size_t>(n);
}

void sleep_ms(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // After an interruption, nanosleep leaves the time still owed in ts, so the loop sleeps out
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

int compare_no_case(const char* a, const char* b) { return strcasecmp(a, b); }

}  // namespace vq::platform
