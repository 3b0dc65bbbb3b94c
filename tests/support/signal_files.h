// Files through which a test program and the script that started it talk:
// the program writes results and "ready" marks, the script creates "go" and
// "stop" marks. Names are relative to the directory set with use_directory
// (or paths when none is set).
#pragma once
#include <string>
#include "vq/graphics.h"

namespace vqtest {

void use_directory(const std::string& dir);
// Writes the whole file under a temporary name and moves it into place, so a
// reader never sees it missing or half written.
void write_file(const std::string& name, const std::string& text);
bool file_exists(const std::string& name);
// Waits until the file exists, `seconds` at most.
bool wait_for_file(const std::string& name, int seconds = 60);
// Writes `why` to the file "error" and ends the program with status 1.
[[noreturn]] void fail(const std::string& why);
// Opens the screen (set_screen_mode's arguments, any refresh rate); fails with
// "no screen" when none opens.
vq::ScreenContext* open_screen(int mode, int depth, int pages, int flags);
// The same, and writes the name of the screen's driver to the file "driver".
vq::ScreenContext* open_screen_naming_driver(int mode, int depth, int pages, int flags);

}  // namespace vqtest
