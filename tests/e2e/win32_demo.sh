# The demo on the real target: its window appears with a 640x480 client area
# titled "demo" and shows the three coloured basins; a key ends it with exit
# status 0, and so does a close request (the close box) and Alt+F4.
source "$(dirname "$0")/helpers/wine.sh"
unset VQGFX

# run_demo HOW: starts the demo, checks its window and picture, ends it HOW.
run_demo() {
    local how=$1 id size status
    start demo "$VQ_BUILD_DIR/demo.exe"
    id=$(x_find_window demo 120) || fail "$how: no window titled demo"
    size=$(x_window_size "$id")
    [ "$size" = 640x480 ] || fail "$how: window $size, want 640x480"
    # Rendering comes first; then the animation shows all three basins.
    x_has_drawn "$id" "$work/demo.png" 120 "$demo" || fail "$how: the window never showed the picture"
    case $how in
    key) xdotool key space ;;
    close) "$VQ_EMULATOR" "$programs/post_close.exe" demo || fail "close: no demo window found" ;;
    alt+F4) xdotool key alt+F4 ;;
    esac
    wait_exit "$demo" 30
    status=$?
    [ "$status" = 0 ] || fail "$how: exit status $status"
    echo "$how: the demo showed its picture and ended with status 0"
}

run_demo key
run_demo close
run_demo alt+F4
