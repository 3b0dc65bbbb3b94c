#!/bin/bash
# The console program under Wine in a terminal (a private tmux server): Wine
# maps the terminal to a console, so printing with colours, cursor placement,
# the line editor and key codes go through the Win32 console backend.
here=$(cd "$(dirname "$0")" && pwd)
E2E_NAME=win32
source "$here/tmux_session.bash"
prog=${VQ_BUILD_DIR:?}/tests/console_demo.exe
emulator=${VQ_EMULATOR:?}
[ -f "$prog" ] || { echo "missing $prog"; exit 1; }
run="WINEDEBUG=-all $emulator $prog"

# --- line mode: colours, cursor placement, one edited line ---------------------
start_pane "$run line"
check "title printed" wait_for "VQ console demo" 120   # Wine may set up its prefix first
check "title in bright yellow" row_has_sgr 1 93
check "title on blue" row_has_sgr 1 44
check "text placed at row 5, column 10" row_is 5 "         HERE"
check "prompt at row 7" row_is 7 "Type:" 10
check "cursor after the prompt" wait_cursor "6,6" 10
keys abc Left Left X
check "line edited in place" row_is 7 "Type: aXbc" 10
check "cursor after the inserted X" wait_cursor "8,6" 5
keys Enter
check "line read back" wait_for "GOT [aXbc]" 10
check "program ended with 0" wait_for "EXIT=0" 30

# --- keys mode: key codes, then scrolling at the bottom -----------------------
start_pane "$run keys"
check "keys mode started" wait_for "KEYS" 60
# (Wine's console does not read tmux's Home and End sequences, so they are
# left out here.)
keys Up F1 M-x a BTab IC DC PPage F12 C-a C-Left
check "key codes" wait_for "73FF" 10
check "codes in order" [ "$(codes_after_keys)" = \
    "48FF 3BFF 2DFF 0061 0FFF 52FF 53FF 49FF 86FF 0001 73FF" ]
for i in $(seq 15); do keys b; done
check "first lines scrolled away" wait_gone "KEYS" 10
check "last code on the row above the cursor" row_is 24 "0062"
check "cursor on the last row" wait_cursor "0,24" 5
keys q
check "keys mode ended" wait_for "EXIT=0" 30

# --- redirected output: the bytes as printed ---------------------------------
WINEDEBUG=-all timeout 120 "$emulator" "$prog" print >"$E2E_TMP/out" </dev/null
printf 'plain\ttab\r\nbell\a and \001 raw\nend\r\n' >"$E2E_TMP/expected"
check "redirected output unchanged" cmp "$E2E_TMP/out" "$E2E_TMP/expected"

finish
