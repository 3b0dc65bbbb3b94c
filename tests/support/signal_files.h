// Files through which a test program and the script that started it talk:
// the program writes results and "ready" marks, the script creates "go" and
// "stop" marks. Names are relative to the directory set with use_directory
// (or paths when none is set).
#pragma once
#include <string>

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

}  // namespace vqtest
