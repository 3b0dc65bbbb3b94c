# The DirectX driver shows exactly the visible page: for several screen modes
# a test program draws a known picture and writes what the window must show;
# the window's size and a screenshot must match it, before and after a
# partial update. Without VQGFX DirectX is chosen first; with ddraw.dll or
# dinput.dll unavailable the choice falls through to GDI.
source "$(dirname "$0")/helpers/wine.sh"

# VQGFX, disabled library ("-" for none), mode, depth, window size, least
# colours in the picture, the driver that must show it.
cases=(
    "DirectX - 18 32 640x480 10000 DirectX"
    "DirectX - 13 8 320x200 200 DirectX"
    "DirectX - 2 1 640x400 2 DirectX"
    "DirectX - 12 4 640x480 16 DirectX"
    "- - 18 32 640x480 10000 DirectX"
    "- ddraw 13 8 320x200 200 GDI"
    "- dinput 18 32 640x480 10000 GDI"
)
n=0
for c in "${cases[@]}"; do
    set -- $c
    vqgfx=$1 disabled=$2 mode=$3 depth=$4 size=$5 colours=$6 driver=$7
    n=$((n + 1))
    what="case $n (VQGFX $vqgfx, without $disabled, mode $mode)"
    dir=$work/case$n
    mkdir -p "$dir"
    if [ "$vqgfx" = - ]; then unset VQGFX; else export VQGFX=$vqgfx; fi
    if [ "$disabled" = - ]; then unset WINEDLLOVERRIDES; else export WINEDLLOVERRIDES="$disabled=d"; fi
    start program "$programs/page_picture.exe" "$mode" "$depth" "$(winpath "$dir")"
    wait_file "$dir/ready1" 90 || fail "$what: no picture ($(cat "$dir/error" 2>/dev/null))"
    [ "$(cat "$dir/driver")" = "$driver" ] || fail "$what: driver $(cat "$dir/driver"), want $driver"
    k=$(identify -format %k "$dir/expected1.ppm")
    [ "$k" -ge "$colours" ] || fail "$what: the picture has only $k colours"
    id=$(find_window page_picture) || fail "$what: no window titled page_picture"
    [ "$(client_size "$id")" = "$size" ] || fail "$what: window $(client_size "$id"), want $size"
    shows_picture "$id" "$dir/expected1.ppm" || fail "$what: the window does not show the page"
    touch "$dir/go1"
    wait_file "$dir/ready2" 30 || fail "$what: no second picture"
    shows_picture "$id" "$dir/expected2.ppm" || fail "$what: the partial update does not show"
    touch "$dir/go2"
    wait_exit "$program" 30
    status=$?
    [ "$status" = 0 ] || fail "$what: exit status $status"
    echo "$what: $driver window $size shows the page"
done
