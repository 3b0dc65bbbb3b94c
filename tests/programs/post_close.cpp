// Asks the window of a graphics screen to close, as its close box does.
//
//   post_close TITLE
//
// Finds the window of class "vqgfxclass_" + TITLE and posts it the system
// close command. Exit status 0 when the window was found.
#ifdef _WIN32
#include <windows.h>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string class_name = std::string("vqgfxclass_") + argv[1];
    HWND window = FindWindowA(class_name.c_str(), nullptr);
    if (!window) return 1;
    return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
}
#else
int main() { return 1; }
#endif
