# Helpers for the end-to-end tests of the Linux display drivers, sourced by
# tests/e2e/native_*.sh: a display, the programs of this build, windows found
# by title, keys and close requests; scripts/x11-helpers.sh gives the display,
# screenshots and picture checks. Every wait is bounded; only processes started
# here are stopped, by their process id.
set -u
: "${VQ_BUILD_DIR:?}" "${VQ_SOURCE_DIR:?}"

source "$VQ_SOURCE_DIR/scripts/x11-helpers.sh"
# Mesa's software rasteriser leaks a little per window and is unloaded before
# the leak check runs, so the check can neither name nor suppress it: leak
# checking is off for programs with real windows (memory errors still count).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
started=()
status=0
window=""
failures=0

cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    x_stop_display
    [ -n "${VQ_E2E_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
x_start_display || exit 1

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# start NAME PROGRAM ARGS...: runs a program in the background with its output
# in $work/NAME.out and .err; its process id is left in $last_pid.
start() {
    local name=$1
    shift
    : >"$work/$name.out"  # now, not when the background job gets to it
    : >"$work/$name.err"
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    last_pid=$!
    started+=("$last_pid")
}

# wait_for_line NAME REGEX [SECONDS]: waits until the program's output has a
# matching line.
wait_for_line() {
    local i
    for ((i = 0; i < ${3:-15} * 10; ++i)); do
        grep -qE "$2" "$work/$1.out" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "no line /$2/ from $1; it wrote:" >&2
    cat "$work/$1.out" "$work/$1.err" >&2
    return 1
}

# forget PID: a program that has ended and been waited for.
forget() {
    local pid rest=()
    for pid in "${started[@]}"; do [ "$pid" != "$1" ] && rest+=("$pid"); done
    started=("${rest[@]}")
}

# finish PID [SECONDS]: waits for a started program to end and sets $status
# to its exit status (124 when it had to be stopped).
finish() {
    forget "$1"
    if x_wait_exit "$1" "${2:-15}"; then
        status=$x_exit_status
        return 0
    fi
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    status=124
}

# find_window TITLE [PID]: the id of the visible window with exactly this
# title (of process PID when given: not the window of a program that just
# ended, which the display may not have removed yet), in $window (empty when
# none appears within 15 s, or when the process PID ends first).
find_window() {
    window=$(x_find_window "$1" 15 "${2:-}" ${2:+owned})
}

# start_window NAME TITLE PROGRAM ARGS...: starts a program as start does
# ($pid is its process id), waits for its first "ready" line and finds its
# window titled TITLE ($window). When either does not come, the program is
# stopped and start_window fails.
start_window() {
    local name=$1 title=$2
    shift 2
    start "$name" "$@"
    pid=$last_pid
    wait_for_line "$name" "^ready" && find_window "$title" "$pid" && return 0
    finish "$pid" 1
    return 1
}

# close_request ID: asks the window to close, as the title bar's close box does.
close_request() {
    "$VQ_BUILD_DIR/tests/x11_close_request" "$1"
}

# send HOW ID: what a user does to the window: key:KEYS presses keys (xdotool
# names), type:TEXT types text, close asks the window to close.
send() {
    case $1 in
        key:*) xdotool key "${1#key:}" ;;
        type:*) xdotool type "${1#type:}" ;;
        close) close_request "$2" ;;
        *) fail "no way to send '$1'" ;;
    esac
}

# Ends the script: 0 when nothing failed.
done_testing() {
    [ "$failures" = 0 ] && echo "all passed" && exit 0
    exit 1
}
