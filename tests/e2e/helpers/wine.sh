# Shared steps of the Windows end-to-end scripts: a display, Windows programs
# started under the emulator in process groups of their own, bounded waits,
# window look-up, screenshots. Everything started here is stopped again by
# its process id when the script ends.
set -u

: "${VQ_BUILD_DIR:?}" "${VQ_EMULATOR:?}"
programs=$VQ_BUILD_DIR/tests
work=$(mktemp -d "$VQ_BUILD_DIR/e2e.XXXXXX")
started=()
xvfb_pid=""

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
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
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
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 150 190); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
        Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
        if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=:$n; break; fi
        xvfb_pid=""
    done
    [ -n "${DISPLAY:-}" ] || fail "no display"
fi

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
    local i
    for i in $(seq $(( ${2:-30} * 10 ))); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            return $?
        fi
        sleep 0.1
    done
    return 124
}

# find_window TITLE [SECONDS]: prints the X window of the visible window whose
# title is exactly TITLE.
find_window() {
    local i id
    for i in $(seq $(( ${2:-30} * 10 ))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# client_size ID: prints WIDTHxHEIGHT of an X window.
client_size() {
    xwininfo -id "$1" | awk '/  Width:/ {w=$2} /  Height:/ {h=$2} END {print w "x" h}'
}

# shows_picture ID EXPECTED [SECONDS]: true once a screenshot of the window
# equals the picture in EXPECTED pixel for pixel. The last screenshot stays in
# EXPECTED.shot.png.
shows_picture() {
    local diff="no screenshot" deadline=$((SECONDS + ${3:-10}))
    while [ "$SECONDS" -lt "$deadline" ]; do
        timeout 5 import -window "$1" "$2.shot.png" 2>/dev/null &&
            diff=$(compare -metric AE "$2.shot.png" "$2" null: 2>&1) && [ "$diff" = 0 ] && return 0
        sleep 0.2
    done
    echo "last difference: $diff pixels" >&2
    return 1
}
