#!/usr/bin/env bash
# Usage: window_place_test.sh PROGRAM AUDIO_MODULE
# Under a real window manager (openbox on Xvfb), run after run: the main window's frame opens at
# the stored TOP/LEFT, the Setup and About windows open on its frame's corner on every showing,
# and closing stores the frame's corner, so that the window does not creep.
set -euo pipefail
tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do
        if kill -0 "$p" 2>/dev/null; then kill -TERM "$p"; wait "$p" 2>/dev/null || true; fi
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$1" "$tmp/tunelet"
cp "$2" "$tmp/libtunelet_audio.so"
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$tmp/display")
openbox --config-file /dev/null >"$tmp/openbox.log" 2>&1 &
pids+=($!)
sleep 1

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
# A window's frame corner: its inner area's place less its place inside the frame.
frame() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{ax=$4} /Absolute upper-left Y/{ay=$4}
        /Relative upper-left X/{rx=$4} /Relative upper-left Y/{ry=$4}
        END{print ax-rx, ay-ry, rx, ry}'
}
waitFor() {
    local id=""
    for _ in $(seq 100); do id=$(visible "$1"); [[ -n $id ]] && break; sleep 0.1; done
    [[ -n $id ]] || fail "no window $1"
    sleep 0.5  # framed and placed
    echo "$id"
}

printf '[SETUP]\nTOP=300\nLEFT=400\n' >"$tmp/setup.ini"
expected="400 300"
for run in 1 2 3; do
    QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" \
        "$tmp/tunelet" 2>"$tmp/tunelet.log" &
    program=$!
    pids+=($program)
    main=$(waitFor '^Tunelet$')
    read -r x y left top < <(frame "$main")
    ((top > 0)) || fail "run $run: the window manager drew no title bar"
    [[ "$x $y" == "$expected" ]] || fail "run $run: frame at $x $y, stored $expected"
    for showing in 1 2; do
        xdotool windowactivate --sync "$main" key alt+s
        setup=$(waitFor 'SETUP')
        read -r sx sy _ _ < <(frame "$setup")
        [[ "$sx $sy" == "$x $y" ]] || fail "run $run: Setup ($showing) at $sx $sy, main at $x $y"
        xdotool key alt+a
        about=$(waitFor 'ABOUT')
        read -r ax ay _ _ < <(frame "$about")
        [[ "$ax $ay" == "$x $y" ]] || fail "run $run: About ($showing) at $ax $ay, main at $x $y"
        xdotool key Escape
        sleep 0.5
        xdotool key Escape
        sleep 0.5
    done
    if ((run == 2)); then
        # Moved by the user: closed there, it opens there.
        xdotool windowmove "$main" 500 200
        sleep 0.5
        read -r x y _ _ < <(frame "$main")
        expected="$x $y"
    fi
    kill -TERM "$program"
    wait "$program" || fail "run $run: exit status $?"
    stored="$(sed -n 's/^LEFT=//p' "$tmp/setup.ini") $(sed -n 's/^TOP=//p' "$tmp/setup.ini")"
    [[ $stored == "$expected" ]] || fail "run $run: stored $stored, frame was at $expected"
done
echo "three runs under openbox: frame at the stored place, Setup and About on its corner"
