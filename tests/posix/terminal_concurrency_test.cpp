// Console control events on a terminal: SIGHUP and SIGTERM reach the
// registered handler on the watcher thread; a handler that declines leaves the
// signal its default effect; a program that has not ended within the grace
// period after a taken event, or gets a second signal, is ended by the signal.
// Each case runs in a child process of its own, so the signal dispositions of
// the test runner stay as they are.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <atomic>
#include "runtime/console_backend.h"
#include "runtime/posix/terminal.h"

namespace {

using vq::platform_console_backend;

std::atomic<int> calls{0};
std::atomic<int> last_type{-1};

int accept_event(int type) {
    last_type.store(type);
    calls.fetch_add(1);
    return 1;
}
int decline_event(int type) {
    last_type.store(type);
    calls.fetch_add(1);
    return 0;
}

void sleep_10ms() {
    timespec ts{0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
}

// Waits up to 5 s for the handler to have run `count` times.
bool wait_for_calls(int count) {
    for (int i = 0; i < 500; ++i) {
        if (calls.load() >= count) return true;
        sleep_10ms();
    }
    return false;
}

// Runs body in a child; returns its wait status (killed after 20 s).
int run_child(int (*body)()) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    if (pid < 0) return -1;
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        sleep_10ms();
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The event reaches the handler; a program that then ends (removing its
// handler at exit) within the grace period is not ended by the signal.
int handled_event(int sig, int type) {
    if (!platform_console_backend.set_ctrl_handler(accept_event, 1)) return 10;
    kill(getpid(), sig);
    if (!wait_for_calls(1)) return 11;
    if (last_type.load() != type) return 12;
    // Removing another handler fails; removing this one works.
    if (platform_console_backend.set_ctrl_handler(decline_event, 0)) return 15;
    if (!platform_console_backend.set_ctrl_handler(accept_event, 0)) return 16;
    for (int i = 0; i < 50; ++i) sleep_10ms();
    return 0;
}
int handled_term() { return handled_event(SIGTERM, vq::kCtrlShutdown); }
int handled_hangup() { return handled_event(SIGHUP, vq::kCtrlClose); }

// A program that takes the event and runs on.
int event_ignored() {
    vq::terminal::set_close_grace_ms(200);
    if (!platform_console_backend.set_ctrl_handler(accept_event, 1)) return 10;
    kill(getpid(), SIGTERM);
    if (!wait_for_calls(1)) return 11;
    for (int i = 0; i < 1000; ++i) sleep_10ms();
    return 23;
}

// A second signal does not wait for the (here very long) grace period.
int second_signal() {
    vq::terminal::set_close_grace_ms(600000);
    if (!platform_console_backend.set_ctrl_handler(accept_event, 1)) return 10;
    kill(getpid(), SIGHUP);
    if (!wait_for_calls(1)) return 11;
    kill(getpid(), SIGHUP);
    for (int i = 0; i < 1000; ++i) sleep_10ms();
    return calls.load() == 1 ? 24 : 25;
}

int declined_event() {
    if (!platform_console_backend.set_ctrl_handler(decline_event, 1)) return 10;
    kill(getpid(), SIGTERM);
    for (int i = 0; i < 500; ++i) sleep_10ms();  // the signal should end the process first
    return calls.load() == 1 ? 20 : 21;
}

int removed_handler() {
    if (!platform_console_backend.set_ctrl_handler(accept_event, 1)) return 10;
    if (!platform_console_backend.set_ctrl_handler(accept_event, 0)) return 11;
    kill(getpid(), SIGHUP);
    for (int i = 0; i < 500; ++i) sleep_10ms();
    return 22;
}

TEST(ControlEvents, SignalsReachTheHandlerAsCloseAndShutdown) {
    for (int (*body)() : {handled_term, handled_hangup}) {
        int status = run_child(body);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The child was ended by the signal, not by its own exit.
void expect_ended_by(int (*body)(), int sig) {
    int status = run_child(body);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
}

TEST(ControlEvents, ProgramThatRunsOnIsEndedByTheSignalAfterTheGracePeriod) {
    expect_ended_by(event_ignored, SIGTERM);
}

TEST(ControlEvents, SecondSignalEndsTheProgram) { expect_ended_by(second_signal, SIGHUP); }

TEST(ControlEvents, DeclinedEventEndsTheProcessBySignal) { expect_ended_by(declined_event, SIGTERM); }

TEST(ControlEvents, WithoutHandlerTheSignalEndsTheProcess) { expect_ended_by(removed_handler, SIGHUP); }

}  // namespace
