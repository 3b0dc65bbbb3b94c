/*
 * Runs a test executable of this build through the shell, reads everything it writes to standard
 * output, and returns that text with the exit status.
 */
#include "support/child.h"
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vq::test {

ChildResult run_test_program(const std::string& name, const std::string& arguments) {
    const char* dir = std::getenv("VQ_BUILD_DIR");
    // When VQ_BUILD_DIR is unset the path is relative to the working directory, e.g. name "x"
    // gives "./tests/x".
    std::string path = std::string(dir ? dir : ".") + "/tests/" + name;
#ifdef _WIN32
    // Under Wine the build directory is reached through drive Z:.
    std::string command = "\"Z:" + path + ".exe\" " + arguments;
    FILE* pipe = _popen(command.c_str(), "r");
#else
    // The path is quoted but the arguments are not, so the shell splits them into words.
    std::string command = "'" + path + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe) return {-1, ""};
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
#ifdef _WIN32
    int status = _pclose(pipe);
#else
    int raw = pclose(pipe);
    // A child ended by a signal has no exit code and is reported as -1, like one that could not be
    // started.
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return {status, out};
}

}  // namespace vq::test
