// The POSIX terminal backend of the console seam. Input: the terminal in raw
// mode (taken lazily, on first input use), its bytes decoded into key events;
// input that is not a terminal is read as bytes, and its end is the console
// closing. Output: the cell grid of terminal_screen.cpp, sent as VT
// sequences, or plain text when output is not a terminal. Control events:
// SIGHUP and SIGTERM reach the registered handler as close and shutdown, on a
// watcher thread; a program that has not ended a grace period later, or at a
// second signal, is ended by the signal. The terminal is put back at exit and
// whenever a signal ends the process.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "runtime/platform.h"
#include "runtime/posix/terminal.h"

namespace vq {
namespace {

using terminal::Screen;

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kEscapeWaitMs = 50;     // a lone ESC is the Escape key after this
constexpr int kCursorReportMs = 500;  // longest wait for the cursor position report
// How long a program may take to end after a close or shutdown event, as the
// system gives a console program after its handler returns.
constexpr int kCloseGraceMs = 5000;
std::atomic<int> close_grace_ms{kCloseGraceMs};

// --- terminal state and its restoration --------------------------------------

termios saved_termios;                 // the terminal's mode before any change
volatile sig_atomic_t raw_active;      // raw mode is on; saved_termios puts it back
volatile sig_atomic_t query_active;    // the position query's quiet mode is on
volatile sig_atomic_t output_touched;  // colours or cursor may need resetting
termios raw_termios;

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Whether the program may change the terminal's modes and read it: its
// process group is the terminal's foreground group (or the terminal is not
// its controlling terminal). Async-signal-safe.
bool in_foreground() {
    const pid_t group = tcgetpgrp(kInput);
    return group < 0 || group == getpgrp();
}

// Async-signal-safe: only write, tcsetattr and the signal mask. Works from the
// background too: SIGTTOU would stop the process instead.
void restore_terminal() {
    if (output_touched) {
        static const char reset[] = "\x1b[0m\x1b[?25h";
        write_all(kOutput, reset, sizeof reset - 1);
    }
    if (raw_active || query_active) {
        sigset_t ttou, old;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        pthread_sigmask(SIG_BLOCK, &ttou, &old);
        tcsetattr(kInput, TCSANOW, &saved_termios);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
}

// --- signals ------------------------------------------------------------------

std::atomic<int (*)(int)> ctrl_handler{nullptr};
int ctrl_pipe[2] = {-1, -1};
std::atomic<bool> resized{false};
struct sigaction previous_action[NSIG];
bool handled[NSIG];

bool is_fault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP ||
           sig == SIGSYS;
}

void on_signal(int sig, siginfo_t* info, void*) {
    int saved_errno = errno;
    if (sig == SIGWINCH) {
        resized.store(true);
    } else if (sig == SIGCONT) {
        if (raw_active && in_foreground()) tcsetattr(kInput, TCSANOW, &raw_termios);
    } else if ((sig == SIGHUP || sig == SIGTERM) && ctrl_handler.load() != nullptr &&
               ctrl_pipe[1] >= 0) {
        // The handler may take locks: it runs on the watcher thread.
        uint8_t b = static_cast<uint8_t>(sig);
        (void)!write(ctrl_pipe[1], &b, 1);
    } else {
        // The process ends: put the terminal back, then let the signal's
        // previous action run. A fault repeats when the handler returns.
        restore_terminal();
        sigaction(sig, &previous_action[sig], nullptr);
        if (!is_fault(sig) || info == nullptr || info->si_code <= 0) raise(sig);
    }
    errno = saved_errno;
}

// Takes over a signal whose action is the default (faults also when another
// handler is there, which then runs after the terminal is restored).
void take_signal(int sig) {
    if (handled[sig]) return;
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) return;
    bool has_handler = (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL;
    if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO)) return;
    if (has_handler && !is_fault(sig)) return;
    struct sigaction sa{};
    sa.sa_sigaction = on_signal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    previous_action[sig] = old;
    handled[sig] = true;
    sigaction(sig, &sa, nullptr);
}

// Once the terminal has been changed: restore it at exit and on the signals
// that end the process.
void guard_terminal() {
    static bool done;
    if (done) return;
    done = true;
    std::atexit(restore_terminal);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGWINCH, SIGCONT})
        take_signal(sig);
}

// Ends the process as the signal would have: terminal put back, the signal's
// own action (so the parent sees the signal), and an exit status of 128 plus
// the signal should the signal not end it.
[[noreturn]] void end_by_signal(int sig) {
    restore_terminal();
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, handled[sig] ? &previous_action[sig] : &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Watcher thread: turns SIGHUP and SIGTERM into control events. A handler that
// does not take the event leaves the signal its default effect. Once one was
// taken, the program has the grace period to end; a second signal ends it at
// once.
pthread_t watcher;
bool watcher_running;

void* watch_ctrl_events(void*) {
    int taken = 0;  // the signal whose event was taken, 0 for none
    long long deadline = 0;
    for (;;) {
        int wait_ms = -1;
        if (taken) {
            long long left = deadline - now_ms();
            if (left <= 0) end_by_signal(taken);
            wait_ms = static_cast<int>(left);
        }
        pollfd p{ctrl_pipe[0], POLLIN, 0};
        int r = poll(&p, 1, wait_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) continue;  // the deadline is checked above
        uint8_t sig;
        ssize_t n = read(ctrl_pipe[0], &sig, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || sig == 0) return nullptr;
        if (taken) end_by_signal(sig);
        int type = sig == SIGHUP ? kCtrlClose : kCtrlShutdown;
        int (*handler)(int) = ctrl_handler.load();
        if (handler == nullptr || !handler(type)) end_by_signal(sig);
        taken = sig;
        deadline = now_ms() + close_grace_ms.load();
    }
}

bool start_watcher() {
    if (watcher_running) return true;
    if (ctrl_pipe[0] < 0) {
        if (pipe2(ctrl_pipe, O_CLOEXEC) != 0) {
            ctrl_pipe[0] = ctrl_pipe[1] = -1;
            return false;
        }
        fcntl(ctrl_pipe[1], F_SETFL, O_NONBLOCK);  // never block in a signal handler
    }
    // The watcher leaves the process's signals to the other threads.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                    SIGWINCH, SIGCONT})
        sigaddset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    watcher_running = pthread_create(&watcher, nullptr, watch_ctrl_events, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return watcher_running;
}

void stop_watcher() {
    if (!watcher_running) return;
    uint8_t stop = 0;
    while (write(ctrl_pipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    if (!pthread_equal(pthread_self(), watcher)) pthread_join(watcher, nullptr);
    else pthread_detach(watcher);
    watcher_running = false;
}

int terminal_set_ctrl_handler(int (*handler)(int), int install) {
    if (!install) {
        int (*expected)(int) = handler;
        if (!ctrl_handler.compare_exchange_strong(expected, nullptr)) return 0;
        stop_watcher();
        return 1;
    }
    if (handler == nullptr) return 0;
    take_signal(SIGHUP);
    take_signal(SIGTERM);
    if (!start_watcher()) return 0;
    ctrl_handler.store(handler);
    return 1;
}

// --- input --------------------------------------------------------------------

constexpr int kPendingCapacity = 512;
uint8_t pending[kPendingCapacity];  // bytes read and not yet decoded
int pending_count;
constexpr int kQueueCapacity = 64;
InputRecord queue[kQueueCapacity];  // decoded events
int queue_head, queue_count;
bool input_checked, input_live;
bool input_is_stream;         // a pipe or a file: no modes, no terminal replies
bool input_ended;             // a stream reached its end
bool close_posted;            // ...and that was reported as the console closing
bool after_cr;                // a stream's last line end was a CR
bool cursor_report_expected;  // a late answer to the position query is not a key

void drop_pending(int n) {
    std::memmove(pending, pending + n, static_cast<size_t>(pending_count - n));
    pending_count -= n;
}

// Reads what the terminal has, waiting up to wait_ms (-1: for ever) for the
// first byte. 1 when bytes came, 0 when none did, -1 when the terminal is gone.
int read_terminal(int wait_ms) {
    if (pending_count >= kPendingCapacity) return 0;
    pollfd p{kInput, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, wait_ms)) < 0 && errno == EINTR) {
    }
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (!(p.revents & POLLIN)) return -1;  // hung up
    ssize_t n;
    while ((n = read(kInput, pending + pending_count, kPendingCapacity - pending_count)) < 0 &&
           errno == EINTR) {
    }
    if (n < 0 && errno == EAGAIN) return 0;
    if (n <= 0) return -1;
    pending_count += static_cast<int>(n);
    return 1;
}

// A cursor position report "ESC [ row ; column R" at the start of pending:
// its length, 0 when there is none, -1 when it may still be arriving.
int cursor_report_at(const uint8_t* p, int n, int* row, int* column) {
    int i = 0;
    int values[2] = {0, 0};
    int which = 0;
    if (n < 1 || p[0] != 0x1B) return 0;
    if (n < 2) return -1;
    if (p[1] != '[') return 0;
    for (i = 2; i < n; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            if (values[which] < 10000) values[which] = values[which] * 10 + (p[i] - '0');
        } else if (p[i] == ';' && which == 0) {
            which = 1;
        } else if (p[i] == 'R' && which == 1) {
            *row = values[0];
            *column = values[1];
            return i + 1;
        } else {
            return 0;
        }
    }
    return -1;
}

// Raw mode: characters as they come, no echo, no flow control; Ctrl+C still
// interrupts, while Ctrl+\ and Ctrl+Z are keys. A program in the background
// of its terminal leaves it alone (it would be stopped) until it is brought
// to the foreground.
bool input_ready() {
    if (!input_checked) {
        const bool terminal = isatty(kInput);
        if (terminal && !in_foreground()) return false;
        input_checked = true;
        if (!terminal) {
            input_is_stream = true;
            input_live = true;
        } else if (tcgetattr(kInput, &saved_termios) == 0) {
            raw_termios = saved_termios;
            raw_termios.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
            raw_termios.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
            raw_termios.c_cc[VMIN] = 0;
            raw_termios.c_cc[VTIME] = 0;
            raw_termios.c_cc[VQUIT] = _POSIX_VDISABLE;
            raw_termios.c_cc[VSUSP] = _POSIX_VDISABLE;
            raw_active = 1;
            guard_terminal();
            input_live = tcsetattr(kInput, TCSANOW, &raw_termios) == 0;
            if (!input_live) raw_active = 0;
        }
    }
    return input_live;
}

void queue_key(const InputRecord& record) {
    queue[(queue_head + queue_count++) % kQueueCapacity] = record;
}

// A stream's line end: CR, LF or the pair CR LF is one Enter.
bool take_stream_line_end() {
    const uint8_t b = pending[0];
    if (b != '\r' && b != '\n') {
        after_cr = false;
        return false;
    }
    const bool second_of_pair = b == '\n' && after_cr;
    after_cr = b == '\r';
    drop_pending(1);
    if (!second_of_pair) {
        static const uint8_t enter = '\r';
        InputRecord record;
        bool has_key = false;
        terminal::decode_key(&enter, 1, true, &record, &has_key);
        if (has_key) queue_key(record);
    }
    return true;
}

void lost_input() {
    input_live = false;
    if (input_is_stream) input_ended = true;
}

// Decodes pending bytes into events; an unfinished escape sequence waits a
// short bounded time for the rest.
void fill_queue() {
    if (!input_ready() && pending_count == 0) return;
    if (input_live && read_terminal(0) < 0) lost_input();
    while (pending_count > 0 && queue_count < kQueueCapacity) {
        if (input_is_stream && take_stream_line_end()) continue;
        if (cursor_report_expected) {
            int row, column;
            int n = cursor_report_at(pending, pending_count, &row, &column);
            if (n > 0) {
                cursor_report_expected = false;
                drop_pending(n);
                continue;
            }
        }
        InputRecord record;
        bool has_key = false;
        int n = terminal::decode_key(pending, pending_count, false, &record, &has_key);
        if (n == 0) {
            int more = input_live ? read_terminal(kEscapeWaitMs) : 0;
            if (more < 0) lost_input();
            if (more > 0) continue;
            n = terminal::decode_key(pending, pending_count, true, &record, &has_key);
            if (n <= 0) n = pending_count;
        }
        drop_pending(n);
        if (has_key) queue_key(record);
    }
}

// The end of a stream is the console closing: reported once, after its last
// key, as a hang-up is.
void report_input_end() {
    if (!input_ended || close_posted) return;
    int (*handler)(int) = ctrl_handler.load();
    if (handler == nullptr) return;
    close_posted = true;
    handler(kCtrlClose);
}

int terminal_peek_input(InputRecord* record) {
    if (queue_count == 0) fill_queue();
    if (queue_count == 0) {
        report_input_end();
        return 0;
    }
    *record = queue[queue_head];
    return 1;
}

// Waits for an event like the console's read; fails when there is no terminal.
int terminal_read_input(InputRecord* record) {
    for (;;) {
        if (queue_count == 0) fill_queue();
        if (queue_count > 0) break;
        if (!input_live) return 0;
        if (read_terminal(-1) < 0) lost_input();
    }
    *record = queue[queue_head];
    queue_head = (queue_head + 1) % kQueueCapacity;
    --queue_count;
    return 1;
}

// --- output -------------------------------------------------------------------

Screen* screen;
bool output_checked, output_is_terminal;

void terminal_size(int* width, int* height) {
    winsize ws{};
    if (ioctl(kOutput, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        *width = ws.ws_col;
        *height = ws.ws_row;
    } else {
        *width = 80;
        *height = 25;
    }
}

// Asks the terminal where its cursor is. Bytes that arrive meanwhile stay
// pending as input.
bool query_cursor(int* x, int* y) {
    if (!isatty(kInput) || !in_foreground()) return false;
    bool temporary = !raw_active;
    if (temporary) {
        // The restore path puts this mode back should a signal end the
        // process meanwhile.
        termios before{};
        if (tcgetattr(kInput, &before) != 0) return false;
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        quiet.c_cc[VMIN] = 0;
        quiet.c_cc[VTIME] = 0;
        saved_termios = before;
        query_active = 1;
        if (tcsetattr(kInput, TCSANOW, &quiet) != 0) {
            query_active = 0;
            return false;
        }
    }
    static const char query[] = "\x1b[6n";
    write_all(kOutput, query, sizeof query - 1);
    bool found = false;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        // Look for the report anywhere in what has come.
        for (int i = 0; i < pending_count && !found; ++i) {
            int row, column;
            int n = cursor_report_at(pending + i, pending_count - i, &row, &column);
            if (n > 0) {
                std::memmove(pending + i, pending + i + n, static_cast<size_t>(pending_count - i - n));
                pending_count -= n;
                *x = column - 1;
                *y = row - 1;
                found = true;
            }
        }
        if (found) break;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= kCursorReportMs) break;
        int got = read_terminal(static_cast<int>(kCursorReportMs - elapsed));
        if (got < 0 || (got == 0 && pending_count >= kPendingCapacity)) break;
    }
    if (temporary) {
        tcsetattr(kInput, TCSANOW, &saved_termios);
        query_active = 0;
    }
    if (!found) cursor_report_expected = true;
    return found;
}

// The grid, made on first use when standard output is a terminal; null
// otherwise (output then goes out unchanged through write_raw).
Screen* output_screen() {
    if (!output_checked) {
        output_checked = true;
        output_is_terminal = isatty(kOutput) != 0;
    }
    if (!output_is_terminal) return nullptr;
    if (screen == nullptr) {
        int width, height;
        terminal_size(&width, &height);
        screen = new Screen(width, height);
        output_touched = 1;
        guard_terminal();
        int x = 0, y = 0;
        if (query_cursor(&x, &y)) {
            screen->assume_cursor(x, y);
        } else {
            static const char clear[] = "\x1b[H\x1b[2J";
            write_all(kOutput, clear, sizeof clear - 1);
            screen->assume_cursor(0, 0);
        }
    }
    if (resized.exchange(false)) {
        int width, height;
        terminal_size(&width, &height);
        screen->resize(width, height);
    }
    return screen;
}

// What the program printed through the C library goes out first, so the two
// kinds of output keep their order.
void flush_c_output() { std::fflush(stdout); }

void flush(Screen* s) {
    std::string out = s->take_output();
    if (out.empty()) return;
    flush_c_output();
    write_all(kOutput, out.data(), out.size());
}

int terminal_get_buffer_info(ScreenBufferInfo* info) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    info->width = static_cast<int16_t>(s->width());
    info->height = static_cast<int16_t>(s->height());
    info->cursor_x = static_cast<int16_t>(s->cursor_x());
    info->cursor_y = static_cast<int16_t>(s->cursor_y());
    info->attribute = s->attribute();
    info->window = ConsoleRect{0, 0, static_cast<int16_t>(s->width() - 1),
                               static_cast<int16_t>(s->height() - 1)};
    return 1;
}

int terminal_set_text_attribute(uint16_t attribute) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    s->set_attribute(attribute);
    return 1;
}

int terminal_fill_attribute(uint16_t attribute, int count, int x, int y) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    bool ok = s->fill_attribute(attribute, count, x, y);
    flush(s);
    return ok ? 1 : 0;
}

int terminal_fill_character(uint16_t ch, int count, int x, int y, int wide) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    bool ok = s->fill_character(ch, count, x, y, wide != 0);
    flush(s);
    return ok ? 1 : 0;
}

int terminal_write_cells(const ConsoleCell* cells, int count, int x, int y, int wide) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    bool ok = s->write_cells(cells, count, x, y, wide != 0);
    flush(s);
    return ok ? 1 : 0;
}

int terminal_scroll_up(ConsoleRect rect, int lines, ConsoleCell fill, int wide) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    bool ok = s->scroll_up(rect, lines, fill, wide != 0);
    flush(s);
    return ok ? 1 : 0;
}

int terminal_set_cursor_position(int x, int y) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    bool ok = s->set_cursor(x, y);
    flush(s);
    return ok ? 1 : 0;
}

int terminal_get_cursor_visible(int* visible) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    *visible = s->cursor_visible() ? 1 : 0;
    return 1;
}

int terminal_set_cursor_visible(int visible) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    s->set_cursor_visible(visible != 0);
    flush(s);
    return 1;
}

// The window is the whole grid; it cannot move.
int terminal_set_window(ConsoleRect window) {
    Screen* s = output_screen();
    if (s == nullptr) return 0;
    return window.left == 0 && window.top == 0 && window.right == s->width() - 1 &&
                   window.bottom == s->height() - 1
               ? 1
               : 0;
}

// Output that is not a terminal: the text as it is, except that a CR LF pair
// becomes this system's line end, LF. Returns the bytes of the text taken.
int terminal_write_raw(const void* bytes, int count) {
    if (count <= 0 || bytes == nullptr) return 0;
    flush_c_output();
    const char* text = static_cast<const char*>(bytes);
    int taken = 0;
    while (taken < count) {
        // One run: the text up to the next CR LF pair, whose CR is left out.
        int end = taken;
        while (end + 1 < count && !(text[end] == '\r' && text[end + 1] == '\n')) ++end;
        if (end + 1 == count) end = count;  // no pair left
        const char* run = text + taken;
        const int run_length = end - taken;
        int done = 0;
        while (done < run_length) {
            ssize_t w = write(kOutput, run + done, static_cast<size_t>(run_length - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return taken + done > 0 ? taken + done : -1;
            done += static_cast<int>(w);
        }
        taken = end;
        if (taken < count) ++taken;  // the pair's CR; its LF starts the next run
    }
    return taken;
}

// The terminal's bell; never into redirected output.
void terminal_beep(int, int) {
    static const char bell = 7;
    if (output_screen() != nullptr) write_all(kOutput, &bell, 1);
    else if (isatty(STDERR_FILENO)) write_all(STDERR_FILENO, &bell, 1);
}

void terminal_sleep(int milliseconds) { platform::sleep_ms(milliseconds); }

unsigned terminal_map_virtual_key(unsigned code, unsigned map_type) {
    return terminal::map_virtual_key(code, map_type);
}

int16_t terminal_vk_key_scan(char ch) { return terminal::vk_key_scan(ch); }

// Nothing to take at start: the terminal is set up on first use.
void terminal_init() {}

}  // namespace

namespace terminal {
void set_close_grace_ms(int milliseconds) { close_grace_ms.store(milliseconds < 0 ? 0 : milliseconds); }
}  // namespace terminal

const ConsoleBackend platform_console_backend = {
    "terminal",
    terminal_peek_input,
    terminal_read_input,
    terminal_map_virtual_key,
    terminal_vk_key_scan,
    terminal_set_ctrl_handler,
    terminal_get_buffer_info,
    terminal_set_text_attribute,
    terminal_fill_attribute,
    terminal_fill_character,
    terminal_write_cells,
    terminal_scroll_up,
    terminal_set_cursor_position,
    terminal_get_cursor_visible,
    terminal_set_cursor_visible,
    terminal_set_window,
    terminal_write_raw,
    terminal_beep,
    terminal_sleep,
    terminal_init,
};

}  // namespace vq
