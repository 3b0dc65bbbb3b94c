// Platform services in the browser.
#include <strings.h>
#include <cstring>
#include "runtime/platform.h"
#include "runtime/web/browser.h"

namespace vq::platform {

size_t executable_path(char* buffer, size_t size) {
    if (size == 0) return 0;
    // A page has no file of its own; the program's name stands for it.
    static const char kPath[] = "/program";
    const size_t n = std::strlen(kPath) < size - 1 ? std::strlen(kPath) : size - 1;
    std::memcpy(buffer, kPath, n);
    buffer[n] = 0;
    return n;
}

// The page runs while the program sleeps.
void sleep_ms(int milliseconds) {
    if (milliseconds <= 0) return;
    browser::yield(milliseconds);
}

int compare_no_case(const char* a, const char* b) { return strcasecmp(a, b); }

}  // namespace vq::platform
