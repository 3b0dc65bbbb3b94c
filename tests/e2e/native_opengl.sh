# The OpenGL driver: a program asking for an OpenGL screen gets a window with
# a context it can clear to a colour that the window shows; the stencil and
# accumulation flags get those buffers; the display modes are listed; keys
# and close requests arrive through flip.
source "$VQ_SOURCE_DIR/tests/e2e/sdl_lib.sh"
unset VQGFX  # the OpenGL flag alone must choose the driver
convert -size 640x480 xc:'#FF00FF' "$work/magenta.png"

# extra-flags  how-it-ends  expected-key-line
cases=(
    "0 key:F1 key FF 3B"
    "16 close key FF 6B"
    "48 key:q key 71"
)
for c in "${cases[@]}"; do
    read -r flags how want <<<"$c"
    echo "--- flags 2+$flags, ended by $how"
    start gl "$VQ_BUILD_DIR/tests/gl_clear" "$flags"
    pid=$last_pid
    if ! wait_for_line gl "^ready" || ! find_window gl_clear "$pid"; then
        fail "flags $flags: no window"
        finish "$pid" 1
        continue
    fi
    grep -q "^driver OpenGL " "$work/gl.out" || fail "flags $flags: $(head -1 "$work/gl.out")"
    [ "$(x_window_size "$window")" = 640x480 ] || fail "flags $flags: window is $(x_window_size "$window")"
    x_shows_picture "$window" "$work/magenta.png" || fail "flags $flags: the cleared colour is not shown"
    stencil=$(sed -n 's/^driver .* stencil \([0-9]*\) .*/\1/p' "$work/gl.out")
    accum=$(sed -n 's/^driver .* accum \([0-9]*\)$/\1/p' "$work/gl.out")
    if ((flags & 16)); then ((stencil >= 8)) || fail "flags $flags: stencil $stencil"; fi
    if ((flags & 32)); then ((accum > 0)) || fail "flags $flags: no accumulation buffer"; fi
    screen=$(x_window_size root)
    grep -qx "mode $screen" "$work/gl.out" || fail "flags $flags: display mode $screen not listed"
    x_focus "$window"
    send "$how" "$window"
    finish "$pid"
    [ "$status" = 0 ] || fail "flags $flags: $how should end the program with 0, got $status"
    grep -qx "$want" "$work/gl.out" || fail "flags $flags: expected '$want', got: $(grep ^key "$work/gl.out")"
done
done_testing
