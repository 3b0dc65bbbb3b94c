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
# killed. The previous session, if any, is ended once the new one stands (the
# server keeps running between them).
E2E_SESSION=""
E2E_COUNT=0
start_pane() {
    local previous=$E2E_SESSION
    E2E_COUNT=$((E2E_COUNT + 1))
    E2E_SESSION=e2e$E2E_COUNT
    tmux_ new-session -d -s "$E2E_SESSION" -x "$E2E_WIDTH" -y "$E2E_HEIGHT" \
        "$1; echo EXIT=\$?; exec sleep 600"
    [ -n "$previous" ] && tmux_ kill-session -t "$previous" 2>/dev/null
    return 0
}

screen_text() { tmux_ capture-pane -p -t "$E2E_SESSION" "$@" 2>/dev/null; }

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

# Waits up to $2 seconds (default 10) until the pane no longer shows a line
# that reads exactly $1.
wait_gone() {
    local text=$1 seconds=${2:-10} i
    for ((i = 0; i < seconds * 10; i++)); do
        screen_text | grep -qxF -- "$text" || return 0
        sleep 0.1
    done
    return 1
}

# Row n (1-based) without trailing spaces.
trimmed_row() { screen_row "$1" | sed 's/ *$//'; }

# Waits up to $3 seconds (default 5) until row $1 reads $2.
row_is() {
    local row=$1 text=$2 seconds=${3:-5} i
    for ((i = 0; i < seconds * 10; i++)); do
        [ "$(trimmed_row "$row")" = "$text" ] && return 0
        sleep 0.1
    done
    return 1
}

# True when row $1, captured with its attributes, holds the SGR sequence of
# parameters $2 (as tmux writes it back, one attribute per sequence).
row_has_sgr() { screen_text -e | sed -n "${1}p" | grep -qF -- $'\e['"$2"m; }

# The lines after the line "KEYS", joined by spaces.
codes_after_keys() { screen_text | sed -n '/^KEYS$/,$p' | sed 1d | tr -s '\n ' ' ' | sed 's/ *$//'; }

# The pane's cursor as "column,row", 0-based.
cursor_at() { tmux_ display-message -p -t "$E2E_SESSION" '#{cursor_x},#{cursor_y}'; }

# Waits up to $2 seconds until the cursor stands at $1 ("column,row").
wait_cursor() {
    local want=$1 seconds=${2:-10} i
    for ((i = 0; i < seconds * 10; i++)); do
        [ "$(cursor_at)" = "$want" ] && return 0
        sleep 0.1
    done
    return 1
}

keys() { tmux_ send-keys -t "$E2E_SESSION" "$@"; }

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
