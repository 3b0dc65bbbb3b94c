# Keys typed into a GDI or DirectX window reach the program: characters (converted to
# code page 437), keys without a character as extended codes, each key once, held keys in
# the key-state array, Alt+F4 and the close box as the close key 0x6BFF with
# the window left open.
source "$(dirname "$0")/helpers/wine.sh"
check_driver() {

    dir=$work/keys-$VQGFX
    mkdir -p "$dir"
    start program "$programs/key_probe.exe" "$(winpath "$dir")"
    wait_file "$dir/ready" 90 || fail "no screen ($(cat "$dir/error" 2>/dev/null))"
    [ "$(cat "$dir/driver")" = "$VQGFX" ] || fail "driver $(cat "$dir/driver")"
    id=$(x_find_window key_probe) || fail "no window titled key_probe"

    # has_line FILE LINE [SECONDS]: true once FILE holds LINE.
    has_line() {
        local i
        for i in $(seq $(( ${3:-10} * 10 ))); do
            grep -qx -- "$2" "$1" 2>/dev/null && return 0
            sleep 0.1
        done
        return 1
    }
    lines() { wc -l <"$dir/keys"; }

    # xdotool key, then the key string the program must read next.
    typed=(
        "a 61"
        "shift+a 41"
        "Escape 1b"
        "Return 0d"
        "semicolon 3b"
        "space 20"
        "shift+Tab ff0f"
        "F1 ff3b"
        "Up ff48"
        "ctrl+Left ff73"
        "F12 ff86"
    )
    for t in "${typed[@]}"; do
        set -- $t
        before=$(lines)
        xdotool key "$1"
        for _ in $(seq 100); do [ "$(lines)" -gt "$before" ] && break; sleep 0.1; done
        got=$(sed -n "$((before + 1))p" "$dir/keys")
        [ "$got" = "$2" ] || fail "key $1 read as '$got', want $2"
    done
    # One code for each key, nothing twice (Shift+Tab has a character too).
    want=$(for t in "${typed[@]}"; do set -- $t; echo "$2"; done)
    [ "$(cat "$dir/keys")" = "$want" ] || fail "keys read: $(tr '\n' ' ' <"$dir/keys")- want: $(echo $want)"

    # Held keys show in key_down while they are down, and only then.
    for k in "a 30" "Up 72" "shift 42" "Control_R 29"; do
        set -- $k
        xdotool keydown "$1"
        has_line "$dir/held" "$2 " || fail "$1 held does not show as scan code $2 (held: $(cat "$dir/held"))"
        xdotool keyup "$1"
        has_line "$dir/held" "" || fail "$1 released still shows (held: $(cat "$dir/held"))"
    done

    # Alt+F4 and the close box report the close key and leave the window open.
    before=$(lines)
    xdotool key alt+F4
    for _ in $(seq 100); do [ "$(lines)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(sed -n "$((before + 1))p" "$dir/keys")" = ff6b ] || fail "Alt+F4 did not give ff6b"
    before=$(lines)
    "$VQ_EMULATOR" "$programs/post_close.exe" key_probe || fail "no window to close"
    for _ in $(seq 100); do [ "$(lines)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(sed -n "$((before + 1))p" "$dir/keys")" = ff6b ] || fail "the close request did not give ff6b"
    sleep 0.3
    kill -0 "$program" 2>/dev/null || fail "the program ended on a close request"
    x_find_window key_probe 1 >/dev/null || fail "the window closed"

    touch "$dir/stop"
    wait_exit "$program" 30
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    echo "$VQGFX: keys, held keys and close requests reach the program"
}

for VQGFX in GDI DirectX; do
    export VQGFX
    check_driver
done
