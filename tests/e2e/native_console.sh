#!/bin/bash
# The console program in a Linux terminal (a private tmux server): printing
# with colours, cursor placement, the line editor, key codes, scrolling, the
# close event from SIGTERM, redirected output, and the terminal put back.
here=$(cd "$(dirname "$0")" && pwd)
E2E_NAME=native
source "$here/tmux_session.bash"
prog=${VQ_BUILD_DIR:?}/tests/console_demo
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

# --- line mode: colours, cursor placement, one edited line ---------------------
# The shell around the program keeps running when Ctrl+C ends the program.
in_shell() {  # in_shell tag args: the program between two readings of the modes
    start_pane "trap true INT; stty -g >$E2E_TMP/before$1; $prog $2; s=\$?; stty -g >$E2E_TMP/after$1; (exit \$s)"
}
in_shell 1 line
check "title printed" wait_for "VQ console demo" 10
check "title in bright yellow" row_has_sgr 1 93
check "title on blue" row_has_sgr 1 44
check "text placed at row 5, column 10" row_is 5 "         HERE"
check "prompt at row 7" row_is 7 "Type:"
check "cursor after the prompt" wait_cursor "6,6" 5
keys abc Left Left X
check "line edited in place" row_is 7 "Type: aXbc"
check "cursor after the inserted X" wait_cursor "8,6" 5
keys Enter
check "line read back" wait_for "GOT [aXbc]" 5
check "program ended with 0" wait_for "EXIT=0" 5
check "terminal modes restored" cmp -s "$E2E_TMP/before1" "$E2E_TMP/after1"
check "cursor visible after exit" [ "$(tmux_ display-message -p -t "$E2E_SESSION" '#{cursor_flag}')" = 1 ]

# --- Ctrl+C ends the program, and the terminal is put back all the same ------
in_shell 2 line
check "line mode started again" row_is 7 "Type:" 10
keys xyz
check "typed text echoed" row_is 7 "Type: xyz"
keys C-c
check "interrupted (status 130)" wait_for "EXIT=130" 5
check "terminal modes restored after the interrupt" cmp -s "$E2E_TMP/before2" "$E2E_TMP/after2"
check "cursor visible after the interrupt" [ "$(tmux_ display-message -p -t "$E2E_SESSION" '#{cursor_flag}')" = 1 ]

# --- keys mode: key codes, then scrolling at the bottom -----------------------
start_pane "$prog keys"
check "keys mode started" wait_for "KEYS" 10
keys Up F1 M-x a BTab Home DC PPage F12 C-a C-Left
check "key codes" wait_for "73FF" 5
check "codes in order" [ "$(codes_after_keys)" = \
    "48FF 3BFF 2DFF 0061 0FFF 47FF 53FF 49FF 86FF 0001 73FF" ]
keys Escape   # alone, so that it is not taken as an Alt prefix
check "Escape on its own" wait_for "001B" 5
for i in $(seq 14); do keys b; done
check "first lines scrolled away" wait_gone "KEYS" 5
check "last code on the row above the cursor" row_is 24 "0062"
check "cursor on the last row" wait_cursor "0,24" 5
keys q
check "keys mode ended" wait_for "EXIT=0" 5

# --- poll mode: SIGTERM becomes the window-close key --------------------------
start_pane "$prog poll"
check "poll mode started" wait_for "POLLING" 10
pane_pid=$(tmux_ display-message -p -t "$E2E_SESSION" '#{pane_pid}')
pid=$(pgrep -P "$pane_pid" -x console_demo | head -1)
if [ -n "$pid" ]; then
    kill -TERM "$pid"
    check "SIGTERM read as the close key" wait_for "CLOSE" 5
    check "poll mode ended with 0" wait_for "EXIT=0" 5
else
    fail "no program process under the pane"
fi

# --- redirected output: the bytes as printed, CR LF as this system's LF ------
timeout 20 "$prog" print >"$E2E_TMP/out" </dev/null
printf 'plain\ttab\nbell\a and \001 raw\nend\n' >"$E2E_TMP/expected"
check "redirected output as plain text" cmp "$E2E_TMP/out" "$E2E_TMP/expected"

finish
