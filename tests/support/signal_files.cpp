/*
 * Lets a test program exchange files with the script that runs it. Names resolve under one
 * directory held in file-scope state. Writes land whole by going to a temporary file that is then
 * renamed, and waiting polls for a file to exist. fail records the reason in "error" and exits,
 * and the screen openers call it when no screen opens.
 */
#include "support/signal_files.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include "vq/vq.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace vqtest {

namespace {

std::string directory;

// With no directory set, names are used as given.
std::string path_of(const std::string& name) { return directory.empty() ? name : directory + "/" + name; }

}  // namespace

void use_directory(const std::string& dir) { directory = dir; }

void write_file(const std::string& name, const std::string& text) {
    const std::string path = path_of(name);
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
#ifdef _WIN32
    // On Windows, rename does not replace an existing file, but MoveFileEx with
    // MOVEFILE_REPLACE_EXISTING does, so a rewritten mark still lands.
    MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
#else
    std::rename(temporary.c_str(), path.c_str());
#endif
}

bool file_exists(const std::string& name) {
    if (FILE* f = std::fopen(path_of(name).c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

bool wait_for_file(const std::string& name, int seconds) {
    // Checks 20 times a second, 50 ms apart; the default 60 seconds gives 1200 checks.
    for (int i = 0; i < seconds * 20; ++i) {
        if (file_exists(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void fail(const std::string& why) {
    write_file("error", why + "\n");
    std::exit(1);
}

vq::ScreenContext* open_screen(int mode, int depth, int pages, int flags) {
    vq::set_screen_mode(mode, depth, pages, flags, 0);
    vq::ScreenContext* s = vq::current_screen();
    // A non-zero error code counts as failure even when a context is returned.
    if (!s || vq::error_code() != 0) fail("no screen");
    return s;
}

vq::ScreenContext* open_screen_naming_driver(int mode, int depth, int pages, int flags) {
    vq::ScreenContext* s = open_screen(mode, depth, pages, flags);
    write_file("driver", std::string(s->driver->name) + "\n");
    return s;
}

}  // namespace vqtest
