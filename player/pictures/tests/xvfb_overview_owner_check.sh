#!/bin/bash
# The slide overview under a window manager (openbox on a 1024 x 768 Xvfb
# screen): opened by a double click on a slide symbol and by the action that
# names a container, its caption-less frame is transient for the player's
# frame, and when the player's frame is activated (as a user's Alt+Tab or
# taskbar click does) the overview stays in front of it; Escape closes it and
# the player's frame holds the focus again.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$program"

python3 - "$work" "$(dirname "$0")/../../../scripts" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import dias_cnt
dias_cnt.write(sys.argv[1] + '/dias.cnt', 'E:\\fehlt.bmp')
PY
cat > "$work/book.json" <<'JSON'
{"options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
  {"Kind": 13, "Id": 10, "Rect": [40, 40, 80, 80], "data": {"FileName": "E:\\dias.cnt", "Flags": "0x1001"}},
  {"Kind": "Schalter", "Id": 11, "Rect": [40, 300, 200, 340],
   "data": {"Style": 0, "Caption": "&Dias", "actions": [{"Code": 34, "Text1": "E:\\dias.cnt", "Enabled": true}]}}]}]}
JSON
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
wm_start || { echo "no window manager"; exit 1; }
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
_top_of() { [ "$(top_window)" = "$1" ]; }
"$program" "$book" 2>>"$out/stderr" & pid=$!
frame=$(client_of $pid '^QMV Demo$') || { echo "no frame"; exit 1; }
until_ok -- _active_is "$frame"
screen_still
eval "$(client_geometry "$frame")"
# NAME: how the overview was opened; its owner, its place after the player's
# frame was activated, and what Escape left.
walk() {
    local name=$1 view
    view=$(client_of $pid '.' "$known") || { echo none > "$out/$name"; return; }
    echo "$(transient_for "$view")" > "$out/${name}_owner"
    until_ok -- _active_is "$view"
    screen_still
    xdotool windowactivate "$frame" 2>/dev/null
    sleep "$(scaled 1)"
    until_ok 5 -- _top_of "$view" && echo front > "$out/$name" || echo "behind: top $(top_window)" > "$out/$name"
    import -window root "$out/$name.png"
    xdotool windowactivate --sync "$view" 2>/dev/null
    until_ok -- _active_is "$view"
    xdotool key Escape
    until_ok -- _gone "$view" && until_ok -- _active_is "$frame" && echo closed > "$out/${name}_keys"
    _gone "$view" || xdotool windowclose "$view" 2>/dev/null
    screen_still
}
known=$(clients)
xdotool mousemove $((X + 60)) $((Y + 60)) click --repeat 2 --delay 80 1
walk symbol
known=$(clients)
xdotool windowactivate --sync "$frame" 2>/dev/null
xdotool key alt+d
walk action
echo "$frame" > "$out/frame"
end_program $pid
touch "$out/done"
INNER
XVFB_SECONDS=240 xvfb_run_inner done "$program" "$work/book.zqv" "$work"

frame=$(cat "$work/frame")
for name in symbol action; do
    expect_eq "$name: overview owned by the player's frame" "$(cat "$work/${name}_owner" 2>/dev/null)" "$frame"
    expect_eq "$name: overview in front after the frame is activated" "$(cat "$work/$name" 2>/dev/null)" front
    expect_eq "$name: Escape closes it, the frame has the focus" "$(cat "$work/${name}_keys" 2>/dev/null)" closed
done
[ $fail = 0 ] || cat "$work/log" "$work/stderr"
exit $fail
