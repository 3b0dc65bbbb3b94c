// Runs a test program of this build and collects its standard output.
#pragma once
#include <string>

namespace vq::test {

struct ChildResult {
    int status;  // exit status, -1 when it could not be run
    std::string output;
};
// Runs tests/programs/<name> (the build's executable) with the arguments.
ChildResult run_test_program(const std::string& name, const std::string& arguments = "");

}  // namespace vq::test
