// The terminal's modes are put back whenever a signal ends the program: also
// while the first cursor-position query holds the terminal in its quiet mode
// (here the terminal never answers), and when a program that runs on after a
// close event is ended after the grace period. Each case runs in a child
// process on a pseudo-terminal of its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include "runtime/console_backend.h"
#include "runtime/posix/terminal.h"

namespace {

using vq::platform_console_backend;

int accept_event(int) { return 1; }

// Output: makes the cell grid, which first asks the terminal for its cursor.
void query_position() {
    vq::ScreenBufferInfo info{};
    platform_console_backend.get_buffer_info(&info);
    _exit(20);
}

// Input in raw mode, then a close event that the program never acts on.
void ignore_close_event() {
    vq::terminal::set_close_grace_ms(200);
    vq::InputRecord record{};
    platform_console_backend.set_ctrl_handler(accept_event, 1);
    platform_console_backend.peek_input(&record);
    kill(getpid(), SIGTERM);
    sleep(20);
    _exit(21);
}

struct Pty {
    int master = -1, slave = -1;
    termios before{};
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

// Starts body on the terminal's side of a new pseudo-terminal.
pid_t start_on_pty(Pty& pty, void (*body)()) {
    if (openpty(&pty.master, &pty.slave, nullptr, nullptr, nullptr) != 0) return -1;
    tcgetattr(pty.slave, &pty.before);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pty.slave, STDIN_FILENO);
        dup2(pty.slave, STDOUT_FILENO);
        close(pty.master);
        body();
    }
    return pid;
}

// Reads what the program writes until it contains text (at most 5 s).
bool wait_for_output(int master, const std::string& text) {
    std::string seen;
    for (int i = 0; i < 50 && seen.find(text) == std::string::npos; ++i) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) == 1) {
            char buffer[256];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) seen.append(buffer, static_cast<size_t>(n));
        }
    }
    return seen.find(text) != std::string::npos;
}

// Waits up to 20 s for the child; -1 when it had to be killed.
int wait_child(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

void expect_mode_restored(const Pty& pty) {
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, pty.before.c_lflag) << "echo, canonical mode, signals";
    EXPECT_EQ(after.c_iflag, pty.before.c_iflag);
    EXPECT_EQ(after.c_oflag, pty.before.c_oflag);
    for (int i : {VMIN, VTIME, VQUIT, VSUSP, VINTR}) EXPECT_EQ(after.c_cc[i], pty.before.c_cc[i]) << i;
}

class SignalDuringQuery : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringQuery, ModeIsRestored) {
    Pty pty;
    pid_t pid = start_on_pty(pty, query_position);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_output(pty.master, "\x1b[6n"));
    kill(pid, GetParam());
    int status = wait_child(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam());
    expect_mode_restored(pty);
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalDuringQuery, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(strsignal(info.param)).substr(0, 4) +
                                                       std::to_string(info.param); });

TEST(TerminalModes, ProgramEndedAfterTheGracePeriodLeavesTheTerminalAsItWas) {
    Pty pty;
    pid_t pid = start_on_pty(pty, ignore_close_event);
    ASSERT_GT(pid, 0);
    int status = wait_child(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expect_mode_restored(pty);
}

}  // namespace
