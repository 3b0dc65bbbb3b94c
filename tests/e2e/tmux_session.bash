# Helpers for end-to-end tests in a terminal: a private tmux server (its own
# socket name), bounded waits on what the pane shows, and clean-up of that
# server only. Source it, then call start_pane "command".
set -u

E2E_SOCKET="vq_e2e_${E2E_NAME:-console}_$$"
E2E_WIDTH=${E2E_WIDTH:-80}
E2E_HEIGHT=${E2E_HEIGHT:-25}
E2E_FAILED=0
E2E_TMP=$(mktemp -d)

tmux_() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Starts a fresh session whose one pane runs the command through sh; the pane
# prints "EXIT=<status>" when the command ends and stays until the server is
# killed. Any previous session of this server is ended first.
start_pane() {
    tmux_ kill-server >/dev/null 2>&1
    tmux_ new-session -d -s e2e -x "$E2E_WIDTH" -y "$E2E_HEIGHT" \
        "$1; echo EXIT=\$?; exec sleep 600"
}

screen_text() { tmux_ capture-pane -p -t e2e "$@" 2>/dev/null; }

# Row n (1-based) of the pane.
screen_row() { screen_text | sed -n "${1}p"; }

# Waits up to $2 seconds (default 10) until the pane shows the fixed text $1.
wait_for() {
    local text=$1 seconds=${2:-10} i
    for ((i = 0; i < seconds * 10; i++)); do
        screen_text | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    return 1
}

# The pane's cursor as "column,row", 0-based.
cursor_at() { tmux_ display-message -p -t e2e '#{cursor_x},#{cursor_y}'; }

# Waits up to $2 seconds until the cursor stands at $1 ("column,row").
wait_cursor() {
    local want=$1 seconds=${2:-10} i
    for ((i = 0; i < seconds * 10; i++)); do
        [ "$(cursor_at)" = "$want" ] && return 0
        sleep 0.1
    done
    return 1
}

keys() { tmux_ send-keys -t e2e "$@"; }

fail() {
    echo "FAIL: $*"
    echo "--- screen ---"
    screen_text
    echo "--------------"
    E2E_FAILED=1
}

pass() { echo "ok: $*"; }

check() {  # check "description" command...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

finish() {
    if [ "$E2E_FAILED" -ne 0 ]; then
        echo "end-to-end checks failed"
        exit 1
    fi
    echo "all end-to-end checks passed"
    exit 0
}
