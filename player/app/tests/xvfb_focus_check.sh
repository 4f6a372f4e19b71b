#!/bin/bash
# QMVRUN losing the focus during a scroll-bar drag, under Xvfb: the thumb of a
# transparent document's bar follows the mouse while the button is held; once
# the keyboard focus goes to another X window (a small xmessage), the drag
# ends: the thumb stays where it was while the mouse moves on, and a click on
# the bar's lower arrow still moves it one step (probed pixels: the thumb's
# white top edge). Esc then ends QMVRUN with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v xmessage >/dev/null 2>&1 || { echo "skip: xmessage missing"; exit 77; }

# One 640 x 480 page at (192, 144): a transparent document of 60 lines with
# its bar at page x 400 to 420, rows 40 to 440.
lines=""
for i in $(seq 1 60); do lines="$lines""Zeile $i des Dokuments\\\\par "; done
cat > "$work/fokus.json" <<JSON
{"options": {"Title": "Fokus", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [{"Kind": "RTF-Dokument", "Id": 1, "Rect": [20, 40, 420, 440],
                "data": {"Flags": "0x0182", "Margin": 0,
                         "Text": "{\\\\rtf1\\\\ansi\\\\fs24 $lines}",
                         "ScrollBar": {"ThumbStyle": 1, "ArrowStyle": 1, "BarColor": "0xC0C0C0"}}}]}]}
JSON
xvfb_book "$zqvmake" fokus

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# thumb: the row of the thumb's white top edge below screen row 200 (the
# track's top) in the bar's column; empty when none shows.
thumb() { import -window root -crop 1x368+596+200 -depth 8 txt:- 2>/dev/null | grep -m1 '#FFFFFF' | sed 's/^0,\([0-9]*\):.*/\1/'; }
# until_thumb TEST: until the thumb row passes the test ("-gt 40"), 6 s at most.
until_thumb() {
    local r
    for i in $(seq 1 $(scaled 60)); do r=$(thumb); [ -n "$r" ] && [ "$r" $1 ] && return 0; sleep 0.1; done
    return 1
}

"$program" "$book" & pid=$!
xmessage -geometry +0+0 "Anderes Fenster" & other=$!
for i in $(seq 1 $(scaled 50)); do w=$(xdotool search --name '^xmessage$' 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.1; done
until_thumb "-eq 0" && echo top > "$out/shown"

# Drag the thumb down while the button is held.
xdotool mousemove 602 204 mousedown 1
xdotool mousemove 602 230 mousemove 602 260
until_thumb "-gt 40" && echo follows > "$out/follows"
dragged=$(thumb)

# The focus goes to the other window; the mouse moves on in small steps until
# the thumb has stayed put for three of them.
xdotool windowfocus --sync "$w"
y=260; last=$(thumb); still=0
for step in $(seq 1 20); do
    y=$((y + 4)); xdotool mousemove 602 $y; sleep 0.2
    r=$(thumb)
    if [ "$r" = "$last" ]; then still=$((still + 1)); else still=0; last=$r; fi
    [ $still -ge 3 ] && break
done
stopped=$(thumb)
echo "$dragged $stopped" > "$out/rows"
# Far down, release, then the lower arrow: once its step shows, every move before it has been handled.
xdotool mousemove 602 540
xdotool mouseup 1
xdotool mousemove 602 576 click 1
until_thumb "-ne $stopped"
echo "$(thumb)" > "$out/final"
import -window root "$out/f.png"

kill $other 2>/dev/null
frame=$(xdotool search --name '^Fokus$' 2>/dev/null | head -1)
[ -n "$frame" ] && xdotool windowfocus --sync "$frame" 2>/dev/null
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/fokus.zqv" "$work"

read dragged stopped < "$work/rows"
final=$(cat "$work/final")
expect_eq "the document shows its bar with the thumb at the top" "$(cat "$work/shown" 2>/dev/null)" "top"
expect_eq "the thumb follows the mouse while dragged" "$(cat "$work/follows" 2>/dev/null)" "follows"
# Had the drag gone on, the thumb would sit near the mouse at screen row 540.
expect_gt "the drag ends when the focus goes: the thumb stays far above the mouse" "$((300 - final))" 0
expect_gt "the lower arrow still moves the thumb one step" "$final" "$stopped"
expect_gt "one step only" "$((stopped + 20))" "$final"
expect_eq "Esc ends QMVRUN with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
