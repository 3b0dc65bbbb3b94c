# Full screen at the display's own mode (Xvfb has 1280x1024 only, which is
# screen mode 21): the DirectX driver takes the display exclusively and
# draws the visible page straight into the primary surface; a screenshot of
# the whole screen shows the page. An OpenGL program gets a full-screen
# window it clears to a colour.
source "$(dirname "$0")/helpers/wine.sh"
unset VQGFX

root_size=$(x_window_size root)
[ "$root_size" = 1280x1024 ] || { echo "display $root_size: no screen mode of that size, nothing to test"; exit 0; }

dir=$work/directx
mkdir -p "$dir"
start program "$programs/full_screen_picture.exe" 21 "$(winpath "$dir")"
wait_file "$dir/ready" 90 || fail "DirectX: no screen ($(cat "$dir/error" 2>/dev/null))"
[ "$(cat "$dir/driver")" = "DirectX 1" ] || fail "DirectX: driver and full-screen flag $(cat "$dir/driver")"
x_shows_picture root "$dir/expected.ppm" 20 || fail "DirectX: the screen does not show the page"
touch "$dir/stop"
wait_exit "$program" 30
status=$?
[ "$status" = 0 ] || fail "DirectX: exit status $status"
echo "DirectX full screen shows the page"

dir=$work/opengl
mkdir -p "$dir"
start program "$programs/opengl_clear.exe" "$(winpath "$dir")" 30A050 3 21
wait_file "$dir/ready" 90 || fail "OpenGL: no screen ($(cat "$dir/error" 2>/dev/null))"
[ "$(cat "$dir/driver")" = OpenGL ] || fail "OpenGL: driver $(cat "$dir/driver")"
convert -size 1280x1024 "xc:#30A050" "$dir/expected.ppm"
x_shows_picture root "$dir/expected.ppm" 20 || fail "OpenGL: the screen is not cleared to #30A050"
touch "$dir/stop"
wait_exit "$program" 30
status=$?
[ "$status" = 0 ] || fail "OpenGL: exit status $status"
echo "OpenGL full screen shows the cleared colour"
