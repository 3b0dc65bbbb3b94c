# Shared steps of the Windows end-to-end scripts: Windows programs started
# under the emulator in process groups of their own, bounded waits; the
# display, windows and screenshots come from scripts/x11-helpers.sh. Everything started here is stopped again by
# its process id when the script ends.
set -u

: "${VQ_BUILD_DIR:?}" "${VQ_SOURCE_DIR:?}" "${VQ_EMULATOR:?}"
programs=$VQ_BUILD_DIR/tests
work=$(mktemp -d "$VQ_BUILD_DIR/e2e.XXXXXX")
started=()
source "$VQ_SOURCE_DIR/scripts/x11-helpers.sh"

cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null
    done
    for pid in "${started[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    x_stop_display
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    local f
    echo "FAIL: $*" >&2
    for f in "$work"/*.out; do
        [ -s "$f" ] && { echo "--- $(basename "$f"):" >&2; tail -20 "$f" >&2; }
    done
    xdotool search --name . getwindowname %@ 2>/dev/null | sort | uniq -c | head -20 >&2
    exit 1
}

# A display of our own when there is none.
x_start_display || fail "no display"

# The Windows form of a path (Wine shows the root file system as drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# start NAME PROGRAM ARGS...: runs a program under the emulator in a process
# group of its own; its process id goes into the variable NAME.
start() {
    local name=$1
    shift
    setsid "$VQ_EMULATOR" "$@" >"$work/$name.out" 2>&1 &
    started+=("$!")
    printf -v "$name" '%s' "$!"
}

# wait_file PATH [SECONDS]: true once PATH exists.
wait_file() {
    local i
    for i in $(seq $(( ${2:-60} * 10 ))); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_exit PID [SECONDS]: the exit status of a started program; 124 when it
# is still running when the time is up.
wait_exit() {
    x_wait_exit "$1" "${2:-30}" || return 124
    return "$x_exit_status"
}
