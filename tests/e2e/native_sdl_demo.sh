# The demo in the SDL driver's window: a 640x480 window titled "demo" that
# shows an animated picture; a key ends it with status 0, and so does a close
# request from the title bar.
source "$VQ_SOURCE_DIR/tests/e2e/sdl_lib.sh"
export VQGFX=SDL

endings="key:space key:F1 close"
# Under the sanitizers the render alone takes minutes: one ending is enough.
[ "${VQ_SANITIZED:-0}" = 1 ] && endings="key:space"
for how in $endings; do
    echo "--- ended by $how"
    start demo "$VQ_BUILD_DIR/demo"
    pid=$last_pid
    if ! find_window demo "$pid"; then
        fail "$how: no window titled demo: $(cat "$work/demo.out" "$work/demo.err")"
        finish "$pid" 1
        continue
    fi
    [ "$(x_window_size "$window")" = 640x480 ] || fail "$how: window is $(x_window_size "$window")"
    # The fractal appears (the demo renders it first), then moves: two
    # screenshots some time apart differ.
    x_has_drawn "$window" "$work/a.png" 30 "$pid" || fail "$how: no picture after 30 s"
    sleep 1
    x_screenshot "$window" "$work/b.png"
    ae=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)
    [ "$ae" != 0 ] || fail "$how: the picture does not move"
    x_focus "$window"
    send "$how" "$window"
    finish "$pid"
    [ "$status" = 0 ] || fail "$how should end the demo with 0, got $status"
done
done_testing
