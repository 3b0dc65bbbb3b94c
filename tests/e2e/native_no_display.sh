#!/bin/bash
# The demo in a terminal without a display (an SSH session, a text console):
# no invisible window; it runs on the console, where a typed key ends it with
# status 0, a SIGTERM (timeout) ends it within the grace period with the
# terminal as it was, and input from a pipe ends it at once.
here=$(cd "$(dirname "$0")" && pwd)
E2E_NAME=nodisplay
source "$here/tmux_session.bash"
demo=${VQ_BUILD_DIR:?}/demo
[ -x "$demo" ] || { echo "missing $demo"; exit 1; }

no_display="env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VQGFX -u XDG_RUNTIME_DIR"
wait_for_file() {
    local i
    for ((i = 0; i < 50; i++)); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 1
}

# --- a typed key ends it -------------------------------------------------------
start_pane "stty -a >$E2E_TMP/before1; $no_display $demo 2>$E2E_TMP/err1; s=\$?; stty -a >$E2E_TMP/after1; (exit \$s)"
check "terminal modes read" wait_for_file "$E2E_TMP/before1"
sleep 1
check "still running before the key" sh -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$E2E_SESSION' | grep -q EXIT="
keys a
check "a typed key ends it with status 0" wait_for "EXIT=0" 10
check "terminal modes as before" cmp -s "$E2E_TMP/before1" "$E2E_TMP/after1"
check "nothing on the error stream" [ ! -s "$E2E_TMP/err1" ]

# --- SIGTERM from timeout: ends within the grace period ------------------------
# As typed at a prompt (job control: the program has the terminal), then as
# run from a script (timeout puts it in a background process group).
for how in foreground background; do
    {
        [ $how = foreground ] && echo "set -m"
        echo "stty -a >$E2E_TMP/before_$how"
        echo "SECONDS=0"
        echo "timeout 3 $no_display $demo"
        echo "s=\$?"
        echo "echo SECONDS=\$SECONDS"
        echo "stty -a >$E2E_TMP/after_$how"
        echo "exit \$s"
    } >"$E2E_TMP/$how.sh"
    start_pane "bash $E2E_TMP/$how.sh"
    check "$how: timeout ends it (status 124)" wait_for "EXIT=124" 15
    seconds=$(screen_text | sed -n 's/^SECONDS=\([0-9]*\)$/\1/p' | tail -1)
    check "$how: ended within the grace period (took ${seconds:-?} s)" test "${seconds:-99}" -le 8
    check "$how: terminal modes as before" cmp -s "$E2E_TMP/before_$how" "$E2E_TMP/after_$how"
    check "$how: cursor visible" [ "$(tmux_ display-message -p -t "$E2E_SESSION" '#{cursor_flag}')" = 1 ]
done

# --- input from a pipe ----------------------------------------------------------
start_pane "SECONDS=0; echo x | $no_display $demo; s=\$?; echo SECONDS=\$SECONDS; (exit \$s)"
check "piped input ends it with status 0" wait_for "EXIT=0" 30
seconds=$(screen_text | sed -n 's/^SECONDS=\([0-9]*\)$/\1/p' | tail -1)
# "At once" is after the demo has computed its colours: a second natively, several
# under the sanitizers on a loaded machine; a wait for a key would take for ever.
check "ended at once (took ${seconds:-?} s)" test "${seconds:-99}" -le 12

finish
