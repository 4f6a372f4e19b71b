#!/bin/bash
# QMVRUN on an 800 x 600 screen (Xvfb): a 1024 x 768 page with scroll bars
# (its own options, flags 0x30) after an 800 x 600 page keeps the frame's
# size, yet it gets its scroll bars, and clicks on them reach its lower right
# corner, a red square (page 984..1024 x 728..768). Then the 800 x 600 page
# again shows no bar. A page with vertical scrolling only (flags 0x22) has
# no horizontal bar, a sideways turn of the wheel scrolls nothing, and a
# click after scrolling reaches the page point.
# Judged by probed pixels of the bars and the corner; Esc then ends with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# Page 1 grey, 800 x 600, the book's options; page 2 yellow, 1024 x 768.
cat > "$work/scroll.json" <<'JSON'
{"options": {"Title": "Rollen", "Flags": "0x32", "Rect": [0, 0, 800, 600]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 10, 110, 40],
                "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x00FFFF"},
   "options": {"Title": "Rollen", "Flags": "0x32", "Rect": [0, 0, 1024, 768]},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 10, 110, 40],
                "data": {"Caption": "&Zurück", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}},
               {"Kind": "Grafik", "Id": 2, "Rect": [984, 728, 1024, 768],
                "data": {"Embed": {"Width": 40, "Height": 40,
                         "Colors": ["0x0000FF", "0x0000FF", "0x0000FF", "0x0000FF"]}}}]}]}
JSON
xvfb_book "$zqvmake" scroll
# Vertical scrolling only (flags 0x22): a 1024 x 768 yellow page with a blue
# column at its right edge (x 984..1024) and a button at its foot (y
# 718..758, to page 2, green).
cat > "$work/senk.json" <<'JSON'
{"options": {"Title": "Senk", "Flags": "0x22", "Rect": [0, 0, 1024, 768]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0x00FFFF"},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 718, 110, 758],
                "data": {"Caption": "Unten", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
               {"Kind": "Grafik", "Id": 2, "Rect": [984, 0, 1024, 768],
                "data": {"Embed": {"Width": 40, "Height": 40,
                         "Colors": ["0xFF0000", "0xFF0000", "0xFF0000", "0xFF0000"]}}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x00FF00"}}]}
JSON
xvfb_book "$zqvmake" senk

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# bars: the colours at the right edge (x 797) and the bottom edge (y 597),
# both page background where no bar shows.
bars() { echo "$(probe 797 300) $(probe 400 597)"; }
# still: until the 800 x 600 screen has kept its pixels for half a second.
still() { "$py" "$XWAIT" still "$wait_seconds" 500 800 600 0 0 >/dev/null; }
"$program" "$book" & pid=$!
until_window '^Rollen$'
until_is 400 300 "#C0C0C0"
echo "$(bars)" > "$out/page1"
xdotool key alt+w
until_is 400 300 "#FFFF00"
still
echo "$(bars)" > "$out/page2"
# The lower right: clicks near the ends of both bars, until the red shows in
# the corner of the page window.
for i in $(seq 1 8); do
    [ "$(probe 770 570)" = "#FF0000" ] && break
    xdotool mousemove 797 560 click 1 mousemove 760 597 click 1
    "$py" "$XWAIT" is "$(scaled 2)" 770 570 "#FF0000" >/dev/null
done
echo "$(probe 770 570)" > "$out/corner"
xdotool key alt+z
until_is 400 300 "#C0C0C0"
still
echo "$(bars)" > "$out/back"
qmvrun_quit $pid "$out/exit"
# Vertical only: the bar on the right, none below; clicks on the bar's lower
# end scroll by the range 768 - 600 = 168 (the button's foot shows at 590),
# the wheel moves nothing sideways, and a click at window (20, 565) reaches
# the button at page (20, 733).
"$program" "$out/senk.zqv" & pid=$!
until_window '^Senk$'
until_is 400 300 "#FFFF00"
still
echo "$(bars)" > "$out/senk"
# A sideways turn of the wheel at the top moves nothing: the button's foot
# stays below the window.
xdotool mousemove 400 300 click 7 click 7 click 7
still
echo "$(probe 20 570)" > "$out/senk-side"
for i in $(seq 1 8); do
    [ "$(probe 20 570)" = "#C0C0C0" ] && [ "$(probe 20 592)" = "#FFFF00" ] && break
    xdotool mousemove 797 560 click 1
    "$py" "$XWAIT" is "$(scaled 2)" 20 570 "#C0C0C0" >/dev/null
done
xdotool mousemove 400 300 click 7 click 7 click 7
still
echo "$(probe 20 570) $(probe 20 592) $(probe 780 300)" >> "$out/senk"
xdotool mousemove 20 565 click 1
until_is 400 300 "#00FF00" && echo page2 >> "$out/senk"
qmvrun_quit $pid "$out/senkexit"
INNER
XVFB_SCREEN=800x600x24 xvfb_run_inner exit "$program" "$work/scroll.zqv" "$work"

expect_eq "the 800 x 600 page shows no scroll bar" "$(cat "$work/page1" 2>/dev/null)" "#C0C0C0 #C0C0C0"
bars2=$(cat "$work/page2" 2>/dev/null)
expect_ne "the 1024 x 768 page shows a vertical scroll bar" "${bars2% *}" "#FFFF00"
expect_ne "the 1024 x 768 page shows a horizontal scroll bar" "${bars2#* }" "#FFFF00"
expect_eq "its lower right corner is reached" "$(cat "$work/corner" 2>/dev/null)" "#FF0000"
expect_eq "back on the 800 x 600 page: no scroll bar" "$(cat "$work/back" 2>/dev/null)" "#C0C0C0 #C0C0C0"
senk=$(head -1 "$work/senk" 2>/dev/null)
expect_ne "flags 0x22: a vertical scroll bar" "${senk% *}" "#FFFF00"
expect_eq "flags 0x22: no horizontal scroll bar" "${senk#* }" "#FFFF00"
expect_eq "scrolled by 168: the button's foot at 590, nothing sideways" "$(sed -n 2p "$work/senk" 2>/dev/null)" \
    "#C0C0C0 #FFFF00 #FFFF00"
expect_eq "a sideways turn of the wheel at the top scrolls nothing" "$(cat "$work/senk-side" 2>/dev/null)" "#FFFF00"
expect_eq "a click after scrolling reaches the page point" "$(sed -n 3p "$work/senk" 2>/dev/null)" "page2"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null) $(cat "$work/senkexit" 2>/dev/null)" "0 0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
