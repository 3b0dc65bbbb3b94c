// A console program whose input or output is not a terminal: keys read from a
// pipe or a file as bytes, the end of input as the console closing (the close
// key, once), and output as plain text with this system's line ends, in order
// with what the program prints through the C library.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct RunResult {
    int status;  // exit status, -1 when the program did not end normally
    std::string output;
};

// Runs console_demo through the shell: `input` goes before the program (a
// pipe), `redirect` after it. A program that hangs is stopped after 20 s.
RunResult run_console_demo(const std::string& input, const std::string& arguments) {
    const char* dir = std::getenv("VQ_BUILD_DIR");
    const std::string program = std::string(dir ? dir : ".") + "/tests/console_demo";
    const std::string command = input + "timeout -s KILL 20 '" + program + "' " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

struct StreamCase {
    const char* name;
    const char* input;  // shell words before the program
    const char* arguments;
    std::string output;
};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

const StreamCase kStreamCases[] = {
    // Characters, every form of line end as one Enter, an escape sequence,
    // then the end of input as the close key, and nothing after it.
    {"pipe", "printf 'ab\\r\\nc\\nd\\re\\n\\n\\033[A' | ", "keys",
     "KEYS\n0061\n0062\n000D\n0063\n000D\n0064\n000D\n0065\n000D\n000D\n48FF\n6BFF\n"},
    {"file", "f=$(mktemp) && printf 'xy\\r\\n' >\"$f\" && exec <\"$f\" && rm -f \"$f\"; ", "keys",
     "KEYS\n0078\n0079\n000D\n6BFF\n"},
    // More keys than the key ring holds: none is lost.
    {"many_keys", "printf '%0700d' 0 | ", "keys", "KEYS\n" + repeated("0030\n", 700) + "6BFF\n"},
    {"escape_at_the_end", "printf 'x\\033' | ", "keys", "KEYS\n0078\n001B\n6BFF\n"},
    {"utf8_character", "printf '\\303\\251' | ", "keys", "KEYS\n0082\n6BFF\n"},
    {"empty_input", "", "keys </dev/null", "KEYS\n6BFF\n"},
    {"poll_ends_on_close", "", "poll </dev/null", "POLLING\nCLOSE\n"},
    // Output: printf and the run-time in the order of the calls.
    {"mixed_output", "", "mixed </dev/null", "libc 1\nrun-time 1\nlibc 2\nrun-time 2\n"},
    // A CR LF pair is a line end; other control characters stay as they are.
    {"plain_output", "", "print </dev/null", "plain\ttab\nbell\a and \001 raw\nend\n"},
};

class Stream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Stream, ProgramEndsWithItsOutput) {
    const StreamCase& c = GetParam();
    const RunResult r = run_console_demo(c.input, c.arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Stream, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
