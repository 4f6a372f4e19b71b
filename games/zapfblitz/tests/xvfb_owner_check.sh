#!/bin/bash
# Runs the real Zapfblit under a window manager (openbox) on an 800 x 600 Xvfb
# screen: the quit question, asked when the window manager closes the main
# window, stays in front with the keys after a click on the main window (its
# owner), and Escape (No) answers it; the program goes on.
# Exit 77 (skipped) when Xvfb, the helpers or openbox are missing.
set -u
PROGRAM=${1:?usage: xvfb_owner_check.sh PATH_TO_Zapfblit}

if [ "${ZAPF_XVFB_INNER:-}" != 1 ]; then
    source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
    source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
    game_need timeout openbox wmctrl xprop
    xvfb_setup "$PROGRAM"
    export ZAPF_XVFB_INNER=1 ZAPF_WORK="$work"
    xvfb_exec 150 800x600x24 bash "$0" "$PROGRAM"
    rc=$?
    [ $rc = 124 ] && echo "FAIL: timed out"
    exit $rc
fi
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
fail() { echo "FAIL: $*"; exit 1; }
wm_start || fail "no window manager"

"$PROGRAM" >"$ZAPF_WORK/log" 2>&1 &
PID=$! pid=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT
main_window() {
    local w
    for w in $(windows '^Zapfblitz!$'); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" = 441 ] && { WIN=$w; return 0; }
    done
    return 1
}
WIN=
until_ok -- main_window || fail "no 441 pixels wide main window: $(cat "$ZAPF_WORK/log")"
until_ok -- eval '[ "$(xdotool getactivewindow 2>/dev/null)" = "$WIN" ]' || fail "the main window never takes the focus"
wmctrl -i -c "$WIN"
box=$(wait_window '^Zapfblitz!$' "$WIN") || fail "no quit question"
until_ok -- keeps_front "$box" || fail "the quit question never came in front"
# the middle of the main window's client (xwininfo: xdotool adds the frame twice)
info=$(xwininfo -id "$WIN")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<< "$info"); y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<< "$info")
owner_click $((x + 200)) $((y + 200))
keeps_front "$box" || fail "behind its owner after a click on it: top $(top_window), focus $(xdotool getactivewindow)"
xdotool key Escape
until_ok -- _gone "$box" || fail "Escape did not reach the quit question"
kill -0 $PID 2>/dev/null || fail "the program ended on No"
echo "PASS"
