# An OpenGL screen: the program clears to a colour with its own GL calls and
# presents with flip; a screenshot of the window shows that
# colour everywhere. A typed key, and the close box as the close key, reach
# the program through the messages that flip dispatches.
source "$(dirname "$0")/helpers/wine.sh"
unset VQGFX

# colour, screen flags (2 OpenGL, 4 no switching, 16 stencil, 32 accumulation)
cases=(
    "FF8000 2"
    "2040C0 54"
)
n=0
for c in "${cases[@]}"; do
    set -- $c
    colour=$1 flags=$2
    n=$((n + 1))
    dir=$work/gl$n
    mkdir -p "$dir"
    start program "$programs/opengl_clear.exe" "$(winpath "$dir")" "$colour" "$flags"
    wait_file "$dir/ready" 90 || fail "flags $flags: no screen ($(cat "$dir/error" 2>/dev/null))"
    [ "$(cat "$dir/driver")" = OpenGL ] || fail "flags $flags: driver $(cat "$dir/driver")"
    id=$(find_window opengl_clear) || fail "flags $flags: no window titled opengl_clear"
    [ "$(client_size "$id")" = 640x480 ] || fail "flags $flags: window $(client_size "$id")"
    convert -size 640x480 "xc:#$colour" "$dir/expected.ppm"
    shows_picture "$id" "$dir/expected.ppm" || fail "flags $flags: the window is not cleared to #$colour"
    xdotool key F1
    wait_file "$dir/keys" 10 && [ "$(head -1 "$dir/keys")" = ff3b ] ||
        fail "flags $flags: F1 read as '$(head -1 "$dir/keys" 2>/dev/null)', want ff3b"
    "$VQ_EMULATOR" "$programs/post_close.exe" opengl_clear || fail "flags $flags: no window to close"
    wait_file "$dir/closed" 30 || fail "flags $flags: the close request did not reach the program"
    touch "$dir/stop"
    wait_exit "$program" 30
    status=$?
    [ "$status" = 0 ] || fail "flags $flags: exit status $status"
    echo "flags $flags: the OpenGL window shows #$colour and reports F1 and the close key"
done
