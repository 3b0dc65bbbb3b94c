# The SDL driver shows the visible page: a program draws a known picture and
# writes the page as the window must show it; screenshots of the window must
# equal it, before and after a page flip or a palette change, in every kind of
# frame buffer; each frame-buffer line of mode 2 is shown on two window lines.
source "$VQ_SOURCE_DIR/tests/e2e/sdl_lib.sh"
export VQGFX=SDL

# mode depth window-size what-changes
cases=(
    "18 32 640x480 page"
    "18 16 640x480 page"
    "13 0 320x200 palette"
    "12 0 640x480 palette"
    "2 0 640x400 palette"
)
for c in "${cases[@]}"; do
    read -r mode depth size change <<<"$c"
    echo "--- mode $mode depth $depth: $change"
    prefix="$work/m$mode-$depth"
    start show "$VQ_BUILD_DIR/tests/show_picture" "$mode" "$depth" "$prefix"
    pid=$last_pid
    if ! wait_for_line show "^ready 1" || ! find_window show_picture "$pid"; then
        fail "mode $mode: no window"
        finish "$pid" 1
        continue
    fi
    grep -q "^driver SDL " "$work/show.out" || fail "mode $mode: not the SDL driver: $(head -1 "$work/show.out")"
    [ "$(x_window_size "$window")" = "$size" ] || fail "mode $mode: window is $(x_window_size "$window"), not $size"
    x_shows_picture "$window" "$prefix.1.ppm" || fail "mode $mode: first picture"
    touch "$prefix.go"
    if wait_for_line show "^ready 2"; then
        x_shows_picture "$window" "$prefix.2.ppm" || fail "mode $mode: picture after the $change change"
    else
        fail "mode $mode: no second picture"
    fi
    x_focus "$window"
    xdotool key x
    finish "$pid"
    [ "$status" = 0 ] || fail "mode $mode: a key should end the program with 0, got $status"
    grep -q "^key 78$" "$work/show.out" || fail "mode $mode: the key read was not 'x'"
done
done_testing
