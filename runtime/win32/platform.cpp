// Platform services on Windows.
#include <windows.h>
#include <cstring>
#include "runtime/platform.h"

namespace vq::platform {

// A path that fills the buffer is cut to size - 1 bytes so the terminator fits, and a failed
// lookup returns 0 with an empty string.
size_t executable_path(char* buffer, size_t size) {
    if (size == 0) return 0;
    DWORD n = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
    if (n >= size) n = static_cast<DWORD>(size - 1);
    buffer[n] = 0;
    return n;
}

// Negative times become zero rather than a huge unsigned wait.
void sleep_ms(int milliseconds) { Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0); }

int compare_no_case(const char* a, const char* b) { return _stricmp(a, b); }

}  // namespace vq::platform
