# X helpers for the scripts that run programs in windows (scripts/demo,
# scripts/demo-win, scripts/with-xvfb, scripts/wine-run and the end-to-end
# tests, the soak runs): a private Xvfb when there is no display, windows
# found by title and given the keyboard, screenshots, and the one test of
# "the program has drawn its picture".
# Sourced, not run. Only the X server started here is stopped, by its process
# id.

x_server_pid=""

# x_start_display: keeps DISPLAY when it is set; otherwise starts a private
# Xvfb (1280x1024, 24 bits) on a display number that the server picks itself
# and exports DISPLAY. Fails when no display can be had.
x_start_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    command -v Xvfb >/dev/null || { echo "no display and no Xvfb to make one" >&2; return 1; }
    local number_file number="" i
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    x_server_pid=$!
    for ((i = 0; i < 100; ++i)); do
        number=$(grep -x '[0-9][0-9]*' "$number_file" 2>/dev/null)
        [ -n "$number" ] && break
        kill -0 "$x_server_pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        x_stop_display
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=:$number
}

# x_stop_display: stops the Xvfb that x_start_display started, if any.
x_stop_display() {
    [ -n "$x_server_pid" ] || return 0
    kill "$x_server_pid" 2>/dev/null
    wait "$x_server_pid" 2>/dev/null
    x_server_pid=""
}

# x_find_window TITLE [SECONDS] [PID] [owned]: prints the id of the visible
# window whose title is exactly TITLE. Fails when none appears within SECONDS
# (default 30), or as soon as the process PID has ended. With "owned", only a
# window of the process PID counts (not one that a program that just ended
# left behind).
x_find_window() {
    local i id owner=()
    [ "${4:-}" = owned ] && owner=(--all --pid "$3")
    for ((i = 0; i < ${2:-30} * 10; ++i)); do
        id=$(xdotool search "${owner[@]}" --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}

# x_window_size ID: prints WIDTHxHEIGHT of the window's inside ("root": of
# the whole screen).
x_window_size() {
    local which=(-id "$1")
    [ "$1" = root ] && which=(-root)
    xwininfo "${which[@]}" | awk '/ Width:/ {w = $2} / Height:/ {h = $2} END {print w "x" h}'
}

# x_focus ID: gives the window the keyboard (5 s at most for the display to
# confirm it).
x_focus() {
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
}

# x_wait_exit PID [SECONDS]: waits until the process PID, a child of this
# shell, has ended; its exit status is left in x_exit_status. Fails when it
# still runs after SECONDS (default 30).
x_wait_exit() {
    local i
    for ((i = 0; i < ${2:-30} * 10; ++i)); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            x_exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# x_end_with_key ID PID [SECONDS] [KEY]: gives the window the keyboard,
# presses KEY (default space) and waits as x_wait_exit does.
x_end_with_key() {
    x_focus "$1"
    xdotool key "${4:-space}"
    x_wait_exit "$2" "${3:-30}"
}

# x_screenshot ID FILE: saves what the window shows.
x_screenshot() {
    timeout 10 import -window "$1" "$2" 2>/dev/null
}

# x_has_drawn ID FILE [SECONDS] [PID]: waits until the window shows a picture
# of the program's: more than 100 colours, and each of red, green and blue at
# least a tenth of full strength on average (a blank, grey or one-coloured
# window is not a picture). The last screenshot stays in FILE. Fails after
# SECONDS (default 30), or as soon as the process PID has ended.
x_has_drawn() {
    local deadline=$((SECONDS + ${3:-30})) colours="" means="" red green blue
    while :; do
        if x_screenshot "$1" "$2"; then
            colours=$(identify -format %k "$2" 2>/dev/null)
            means=$(convert "$2" -separate -format '%[fx:int(100*mean)] ' info: 2>/dev/null)
            read -r red green blue _ <<<"$means"
            if [ "${colours:-0}" -gt 100 ] && [ "${red:-0}" -ge 10 ] && [ "${green:-0}" -ge 10 ] &&
                [ "${blue:-0}" -ge 10 ]; then
                return 0
            fi
        fi
        [ "$SECONDS" -ge "$deadline" ] && break
        [ -n "${4:-}" ] && ! kill -0 "$4" 2>/dev/null && break
        sleep 0.5
    done
    echo "the window shows no picture: ${colours:-no} colours, channel means ${means:-unknown}" >&2
    return 1
}

# x_shows_picture ID EXPECTED [SECONDS]: waits until a screenshot of the
# window equals the picture EXPECTED pixel for pixel (10 s at most). The last
# screenshot stays in EXPECTED.shot.png.
x_shows_picture() {
    local deadline=$((SECONDS + ${3:-10})) difference="no screenshot"
    while :; do
        if x_screenshot "$1" "$2.shot.png"; then
            difference=$(compare -metric AE "$2.shot.png" "$2" null: 2>&1)
            [ "$difference" = 0 ] && return 0
        fi
        [ "$SECONDS" -ge "$deadline" ] && break
        sleep 0.2
    done
    echo "the window does not show $(basename "$2"): $difference pixels differ" >&2
    return 1
}
