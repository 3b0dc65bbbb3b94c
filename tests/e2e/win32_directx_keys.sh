# Keys reach a DirectX screen: characters and extended keys through the
# window's messages, held keys through DirectInput's keyboard state, where an
# extended key (Up, Right Ctrl) counts for its scan code.
source "$(dirname "$0")/helpers/wine.sh"
export VQGFX=DirectX

dir=$work/keys
mkdir -p "$dir"
start program "$programs/key_probe.exe" "$(winpath "$dir")"
wait_file "$dir/ready" 90 || fail "no screen ($(cat "$dir/error" 2>/dev/null))"
[ "$(cat "$dir/driver")" = DirectX ] || fail "driver $(cat "$dir/driver")"
id=$(find_window key_probe) || fail "no window titled key_probe"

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

for t in "a 61" "F1 ff3b" "Up ff48"; do
    set -- $t
    before=$(lines)
    xdotool key "$1"
    for _ in $(seq 100); do [ "$(lines)" -gt "$before" ] && break; sleep 0.1; done
    got=$(sed -n "$((before + 1))p" "$dir/keys")
    [ "$got" = "$2" ] || fail "key $1 read as '$got', want $2"
done

for k in "a 30" "Up 72" "shift 42" "Control_R 29" "Control_L 29"; do
    set -- $k
    xdotool keydown "$1"
    has_line "$dir/held" "$2 " || fail "$1 held does not show as scan code $2 (held: $(cat "$dir/held"))"
    xdotool keyup "$1"
    has_line "$dir/held" "" || fail "$1 released still shows (held: $(cat "$dir/held"))"
done

touch "$dir/stop"
wait_exit "$program" 30
status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "keys and held keys reach a DirectX screen"
