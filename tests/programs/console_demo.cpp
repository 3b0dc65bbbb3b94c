// A small console program for the end-to-end tests. Modes (first argument):
//   line   colours, cursor placement, then one line read with the line editor
//   keys   prints the code of every key until 'q' or the window-close key;
//          after the close key, the codes that still arrive within 200 ms
//   poll   polls the keyboard until the window-close key arrives
//   print  prints text with control characters and ends (redirected output)
//   mixed  prints lines alternately through the C library and the run-time
#include <cstdio>
#include <cstring>
#include "vq/vq.h"

namespace {

void print(const char* s) {
    vq::print_bytes(reinterpret_cast<const uint8_t*>(s), static_cast<int>(std::strlen(s)), 0);
}

void line_mode() {
    vq::select_colors(14, 1);
    print("VQ console demo");
    vq::select_colors(7, 0);
    print("\r\n");
    vq::locate_cursor(5, 10, 1);
    print("HERE");
    vq::locate_cursor(7, 1, 1);
    print("Type: ");
    vq::StringDescriptor text{nullptr, 0, 0};
    vq::edit_line(&text);
    print("\r\nGOT [");
    if (text.data != nullptr) print(text.data);
    print("]\r\n");
    vq::string_set(&text, nullptr, 0);
}

void keys_mode() {
    print("KEYS\r\n");
    for (;;) {
        int code = vq::await_key();
        char line[32];
        std::snprintf(line, sizeof line, "%04X\r\n", static_cast<unsigned>(code));
        print(line);
        if (code == 'q') return;
        if (code == 0x6BFF) break;
    }
    for (int i = 0; i < 20; ++i) {
        const int code = vq::key_available() ? vq::await_key() : 0;
        if (code == 0) {
            vq::pause(10);
            continue;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%04X\r\n", static_cast<unsigned>(code));
        print(line);
    }
}

void poll_mode() {
    print("POLLING\r\n");
    for (;;) {
        vq::StringDescriptor* key = vq::poll_key();
        if (vq::string_compare(key, -1, "\xff\x6b", 3) == 0) {
            print("CLOSE\r\n");
            return;
        }
        vq::pause(20);
    }
}

void mixed_mode() {
    std::printf("libc 1\n");
    print("run-time 1\r\n");
    std::printf("libc 2\n");
    print("run-time 2\r\n");
}

void print_mode() {
    vq::select_colors(12, 0);
    print("plain\ttab\r\nbell\x07 and \x01 raw\nend\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "line";
    if (std::strcmp(mode, "keys") == 0) keys_mode();
    else if (std::strcmp(mode, "poll") == 0) poll_mode();
    else if (std::strcmp(mode, "print") == 0) print_mode();
    else if (std::strcmp(mode, "mixed") == 0) mixed_mode();
    else line_mode();
    vq::end_program(0);
}
