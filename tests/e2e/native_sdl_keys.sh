# Keys in the SDL driver's window: held keys show in key_down, and the first
# key read from the queue ends the program with status 0, whether typed or
# sent as a close request from the title bar.
source "$VQ_SOURCE_DIR/tests/e2e/sdl_lib.sh"
export VQGFX=SDL

# open: starts the test program and finds its window.
open() {
    start show "$VQ_BUILD_DIR/tests/show_picture" 18 32 "$work/p$1"
    pid=$last_pid
    wait_for_line show "^ready 1" && find_window show_picture "$pid" && x_focus "$window"
}

echo "--- held keys"
if open held; then
    # Keys without a character, so that nothing reaches the queue.
    xdotool keydown Control_L
    wait_for_line show "^down 29$" 5 || fail "Ctrl held: no key_down(29)"
    # Either Shift key holds the common Shift, which both Shift entries read.
    xdotool keydown Shift_R
    wait_for_line show "^down 42$" 5 || fail "right Shift held: no key_down(42)"
    wait_for_line show "^down 54$" 5 || fail "right Shift held: no key_down(54)"
    xdotool keyup Control_L keyup Shift_R
    wait_for_line show "^up 29$" 5 || fail "Ctrl released: key_down(29) still set"
    wait_for_line show "^up 54$" 5 || fail "Shift released: key_down(54) still set"
    others=$(grep -E "^down " "$work/show.out" | grep -vxE "down (29|42|54)")
    [ -z "$others" ] || fail "other keys reported held: $others"
    xdotool key Escape
    finish "$pid"
    [ "$status" = 0 ] || fail "Escape should end the program with 0, got $status"
    grep -qx "key 1B" "$work/show.out" || fail "Escape: $(grep ^key "$work/show.out")"
else
    fail "no window"
    finish "$pid" 1
fi

# how-to-send expected-key-line
cases=(
    "key:F1 key FF 3B"
    "key:Up key FF 48"
    "key:Return key 0D"
    "key:alt+x key FF 2D"
    "key:ctrl+c key 03"
    "type:Z key 5A"
    "close key FF 6B"
)
for c in "${cases[@]}"; do
    read -r how want <<<"$c"
    echo "--- $how"
    if ! open "$RANDOM"; then
        fail "$how: no window"
        finish "$pid" 1
        continue
    fi
    send "$how" "$window"
    finish "$pid"
    [ "$status" = 0 ] || fail "$how should end the program with 0, got $status"
    grep -qx "$want" "$work/show.out" || fail "$how: expected '$want', got: $(grep ^key "$work/show.out")"
done
done_testing
