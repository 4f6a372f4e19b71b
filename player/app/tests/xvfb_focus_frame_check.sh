#!/bin/bash
# QMVRUN's focus frame under Xvfb: a click on an object with a focus frame
# draws its frame; TAB over a tab order whose objects are all hidden takes
# the frame away and keeps it away, through a second TAB and a repaint of the
# whole page (the frame, with a sizing border, made larger); a click on the
# object draws the frame again, once. Judged by probed pixels of the frame
# (inverted: the page's #E0E0E0 shows as #1F1F1F). Esc then ends QMVRUN with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# One 640 x 480 page at (192, 144): a white square with a black line around it
# and a focus frame at page (100, 100)-(300, 200), the focus frame's left line
# at page x 98 (screen 290); the tab order's two objects (blue when shown)
# are book-wide ones the page hides.
cat > "$work/rahmen.json" <<JSON
{"options": {"Title": "Rahmen", "Flags": "0x00E", "Rect": [0, 0, 640, 480]},
 "global": [
    {"Kind": "Text", "Id": 1, "Rect": [400, 100, 500, 150], "StyleFlags": "0x401C1", "Color": "0xFF0000",
     "Border": 1, "Timing": {"Flags": 1}, "data": {"Text": ""}},
    {"Kind": "Text", "Id": 2, "Rect": [400, 300, 500, 350], "StyleFlags": "0x401C1", "Color": "0xFF0000",
     "Border": 1, "Timing": {"Flags": 1}, "data": {"Text": ""}}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [1, 2], "hidden": [1, 2],
   "objects": [
    {"Kind": "Text", "Id": 3, "Rect": [100, 100, 300, 200], "StyleFlags": "0x401C4", "Color": "0xFFFFFF",
     "Border": 1, "Timing": {"Flags": 1}, "data": {"Text": ""}}]}]}
JSON
xvfb_book "$zqvmake" rahmen

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# frame NAME: the frame's left line (screen 290, 294) and the square beside it
# once the screen has settled, as the line "NAME c1 c2" of $out/probes.
frame() { screen_still; probes "$1" 290 294 293 294; }

"$program" "$book" & pid=$!
until_window '^Rahmen$' && until_is 400 294 "#FFFFFF"
frame loaded
xdotool mousemove 392 294 click 1
until_is 290 294 "#1F1F1F"
frame clicked
xdotool key Tab
until_is 290 294 "#E0E0E0"
frame tab
xdotool key Tab
frame tab2
# The frame made larger: the page paints itself afresh, the area it gained white.
xdotool windowsize "$(shown_window '^Rahmen$')" 680 500
until_is 850 300 "#FFFFFF"
frame repainted
xdotool mousemove 392 294 click 1
until_is 290 294 "#1F1F1F"
frame again
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/rahmen.zqv" "$work"

probe_line() { grep "^$1 " "$work/probes" 2>/dev/null | head -1 | cut -d' ' -f2-; }
expect_eq "no frame before the click" "$(probe_line loaded)" "#E0E0E0 #FFFFFF"
expect_eq "a click draws the focus frame" "$(probe_line clicked)" "#1F1F1F #FFFFFF"
expect_eq "TAB over hidden objects takes the frame away" "$(probe_line tab)" "#E0E0E0 #FFFFFF"
expect_eq "a second TAB leaves it away" "$(probe_line tab2)" "#E0E0E0 #FFFFFF"
expect_eq "a repaint of the page leaves it away" "$(probe_line repainted)" "#E0E0E0 #FFFFFF"
expect_eq "a click on the object draws it again" "$(probe_line again)" "#1F1F1F #FFFFFF"
expect_eq "Esc ends QMVRUN with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
