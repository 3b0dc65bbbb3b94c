// Delivers a console close event the way the system does, on a thread of its
// own, and prints what happens in order: the close key read by the program,
// its exit handlers, and the control routine's return, which on Windows ends
// the process at once.
//
//   console_close          reads the close key and ends with status 0
//   console_close ignore   never reads a key
#ifdef _WIN32
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "runtime/win32/console.h"
#include "vq/vq.h"

namespace {

std::atomic<bool> routine_returned{false};

void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

DWORD WINAPI deliver_close(void*) {
    const BOOL result = vq::console_control_routine(CTRL_CLOSE_EVENT);
    say(result ? "routine returned TRUE\n" : "routine returned FALSE\n");
    routine_returned = true;
    return 0;
}

bool is_close_key(vq::StringDescriptor* key) {
    const bool close = (key->length & ~vq::kTemporaryString) == 2 &&
                       static_cast<unsigned char>(key->data[0]) == 0xFF && key->data[1] == 0x6B;
    vq::release_string(key);
    return close;
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    const bool ignore = argc > 1 && std::strcmp(argv[1], "ignore") == 0;
    std::atexit([] { say("exit handlers\n"); });
    vq::release_string(vq::poll_key());  // the first poll installs the handler
    HANDLE thread = CreateThread(nullptr, 0, deliver_close, nullptr, 0, nullptr);
    if (!thread) return 3;
    for (int i = 0; i < 2000; ++i) {  // 20 s at most
        if (ignore) {
            if (routine_returned) {
                WaitForSingleObject(thread, INFINITE);
                vq::end_program(0);
            }
        } else if (is_close_key(vq::poll_key())) {
            say("close key\n");
            Sleep(200);  // the program finishes its work
            vq::end_program(0);
        }
        Sleep(10);
    }
    return 4;
}
#else
int main() { return 1; }
#endif
