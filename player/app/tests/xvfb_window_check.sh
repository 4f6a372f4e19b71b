#!/bin/bash
# QMVRUN's frame on its desk window under Xvfb, driven as a user would: the
# desk window owns the frame (WM_TRANSIENT_FOR) and the frame shows above
# it; dragging the page background shows the frame's inverted dotted outline
# moving with the mouse while the frame stays, and the frame moves on
# release with no outline left. A click on the desk window does nothing; a
# frame minimised by its page's button comes back with a click or a key on
# the desk window, three rounds, and Esc ends the show with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v xprop >/dev/null 2>&1 || { echo "skip: xprop missing"; exit 77; }

# Desk window (0x40) in green, the page grey and draggable (0x80000); the
# 640 x 480 frame lies at (192, 144).
cat > "$work/window.json" <<'JSON'
{"options": {"Title": "Fenster", "Flags": "0x80042", "Rect": [0, 0, 640, 480],
             "Background": {"Kind": 2, "Color1": "0x00FF00"}},
 "pages": [{"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
            "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [400, 400, 580, 440],
                         "data": {"Style": 0, "Caption": "Klein", "actions": [{"Code": 36, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" window

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^Fenster$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
frame=$(xdotool search --onlyvisible --name '^Fenster$' | head -1)
desk=$(xdotool search --onlyvisible --name '^KAVEL F' | head -1)
[ -n "$desk" ] && printf '0x%x\n' "$desk" > "$out/desk"
[ -n "$frame" ] && xprop -id "$frame" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' > "$out/owner"
echo "$(probe 50 50) $(probe 512 384)" > "$out/start"
# Drag the page background by (40, 30): the outline moves to (232, 174).
xdotool mousemove 250 200; sleep 0.2
xdotool mousedown 1; sleep 0.2
for s in 1 2 3 4; do xdotool mousemove $((250 + 10 * s)) $((200 + 15 * s / 2)); sleep 0.1; done
xdotool mousemove 290 230; sleep 0.4
# On the outline's top edge (y 174): over the desk at x 850 (x + y even:
# inverted) and 851 (odd: left), over the page at 400; the frame still at 200, 150.
echo "$(probe 850 174) $(probe 851 174) $(probe 400 174) $(probe 200 150)" > "$out/during"
xdotool mouseup 1; sleep 0.8
# After: the frame at (232, 174), the desk where it was, no outline at its old place.
echo "$(probe 850 174) $(probe 200 150) $(probe 200 144) $(probe 500 144)" > "$out/after"
xdotool search --onlyvisible --name '^Fenster$' getwindowgeometry 2>/dev/null | grep -o 'Position: [0-9,]*' > "$out/position"
import -window root "$out/w.png"
# A click on the desk window leaves the show running.
xdotool mousemove 20 20 click 1
# The button minimises the frame (at (632, 574) now); a click on the desk brings it back.
xdotool mousemove 720 594 click 1
until_is 500 400 "#00FF00" && echo gone > "$out/minimised"
kill -0 $pid 2>/dev/null && echo running > "$out/running"
xdotool mousemove 20 20 click 1
until_is 500 400 "#C0C0C0" && echo back > "$out/restored"
# Two more rounds: the button again, a key on the desk brings it back; the
# button a third time, a click brings it back.
xdotool mousemove 720 594 click 1
until_is 500 400 "#00FF00" && echo gone > "$out/minimised2"
xdotool mousemove 20 20 key a
until_is 500 400 "#C0C0C0" && echo back > "$out/restored2"
xdotool mousemove 720 594 click 1
until_is 500 400 "#00FF00" && echo gone > "$out/minimised3"
xdotool mousemove 20 20 click 1
until_is 500 400 "#C0C0C0" && echo back > "$out/restored3"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/window.zqv" "$work"

expect_eq "the desk window owns the frame" "$(cat "$work/owner" 2>/dev/null)" "$(cat "$work/desk" 2>/dev/null)"
expect_eq "the frame shows above the desk window" "$(cat "$work/start")" "#00FF00 #C0C0C0"
expect_eq "while dragging: the dotted outline inverted at its new place, the frame where it was" \
    "$(cat "$work/during")" "#FF00FF #00FF00 #3F3F3F #C0C0C0"
expect_eq "after the release: the frame moved, no outline left" "$(cat "$work/after")" "#C0C0C0 #00FF00 #00FF00 #00FF00"
expect_eq "the frame's new place" "$(cat "$work/position")" "Position: 232,174"
expect_eq "a click on the desk window leaves the show running" "$(cat "$work/running" 2>/dev/null)" "running"
expect_eq "the minimised frame leaves the desk window" "$(cat "$work/minimised" 2>/dev/null)" "gone"
expect_eq "a click on the desk window brings the frame back" "$(cat "$work/restored" 2>/dev/null)" "back"
expect_eq "the second minimise takes the frame off the desk" "$(cat "$work/minimised2" 2>/dev/null)" "gone"
expect_eq "a key on the desk window brings the frame back" "$(cat "$work/restored2" 2>/dev/null)" "back"
expect_eq "the third minimise takes the frame off the desk" "$(cat "$work/minimised3" 2>/dev/null)" "gone"
expect_eq "a click brings it back a third time" "$(cat "$work/restored3" 2>/dev/null)" "back"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
