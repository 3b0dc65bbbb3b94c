# Which driver shows a windowed screen: without VQGFX DirectX is tried first
# and takes it; with ddraw.dll or dinput.dll unavailable the choice falls
# through to GDI. Either way the window shows the page.
source "$(dirname "$0")/helpers/wine.sh"
unset VQGFX

# disabled library ("-" for none), mode, depth, window size, the driver
cases=(
    "- 18 32 640x480 DirectX"
    "ddraw 13 8 320x200 GDI"
    "dinput 18 32 640x480 GDI"
)
for c in "${cases[@]}"; do
    set -- $c
    disabled=$1 mode=$2 depth=$3 size=$4 driver=$5
    what="without $disabled, mode $mode"
    dir=$work/without-$disabled
    mkdir -p "$dir"
    if [ "$disabled" = - ]; then unset WINEDLLOVERRIDES; else export WINEDLLOVERRIDES="$disabled=d"; fi
    start program "$programs/page_picture.exe" "$mode" "$depth" "$(winpath "$dir")"
    wait_file "$dir/ready1" 90 || fail "$what: no picture ($(cat "$dir/error" 2>/dev/null))"
    [ "$(cat "$dir/driver")" = "$driver" ] || fail "$what: driver $(cat "$dir/driver"), want $driver"
    id=$(x_find_window page_picture) || fail "$what: no window titled page_picture"
    [ "$(x_window_size "$id")" = "$size" ] || fail "$what: window $(x_window_size "$id"), want $size"
    x_shows_picture "$id" "$dir/expected1.ppm" || fail "$what: the window does not show the page"
    touch "$dir/go1" "$dir/go2"
    wait_exit "$program" 30
    status=$?
    [ "$status" = 0 ] || fail "$what: exit status $status"
    echo "$what: $driver shows the page"
done
