# The GDI and DirectX drivers show exactly the visible page: for several
# screen modes a test program draws a known picture and writes what the window
# must show; the window's size and a screenshot must match it, before and
# after a partial update of two bands of lines far apart. Mode 2 shows every
# line twice.
source "$(dirname "$0")/helpers/wine.sh"

# mode depth width height(window lines) least-colours-in-the-picture
cases=(
    "18 32 640 480 10000"
    "13 8 320 200 200"
    "2 1 640 400 2"
    "12 4 640 480 16"
    "18 16 640 480 10000"
)
for VQGFX in GDI DirectX; do
export VQGFX
for c in "${cases[@]}"; do
    set -- $c
    mode=$1 depth=$2 size="$3x$4" colours=$5
    dir=$work/$VQGFX-mode$mode-$depth
    mkdir -p "$dir"
    start program "$programs/page_picture.exe" "$mode" "$depth" "$(winpath "$dir")"
    wait_file "$dir/ready1" 90 || fail "$VQGFX mode $mode depth $depth: no picture ($(cat "$dir/error" 2>/dev/null))"
    [ "$(cat "$dir/driver")" = "$VQGFX" ] || fail "$VQGFX mode $mode depth $depth: driver $(cat "$dir/driver")"
    n=$(identify -format %k "$dir/expected1.ppm")
    [ "$n" -ge "$colours" ] || fail "$VQGFX mode $mode depth $depth: the picture has only $n colours"
    id=$(x_find_window page_picture) || fail "$VQGFX mode $mode depth $depth: no window titled page_picture"
    [ "$(x_window_size "$id")" = "$size" ] || fail "$VQGFX mode $mode depth $depth: window $(x_window_size "$id"), want $size"
    x_shows_picture "$id" "$dir/expected1.ppm" || fail "$VQGFX mode $mode depth $depth: the window does not show the page"
    touch "$dir/go1"
    wait_file "$dir/ready2" 30 || fail "$VQGFX mode $mode depth $depth: no second picture"
    x_shows_picture "$id" "$dir/expected2.ppm" || fail "$VQGFX mode $mode depth $depth: the partial update does not show"
    touch "$dir/go2"
    wait_exit "$program" 30
    status=$?
    [ "$status" = 0 ] || fail "$VQGFX mode $mode depth $depth: exit status $status"
    echo "$VQGFX mode $mode depth $depth: window $size shows the page"
done
done
