#!/bin/bash
# The page setup "Druckseite einrichten" and the print dialog in QMVRUN under
# Xvfb:
# - the edits show what the action stores whole (a 70-character title, from
#   its start, a width and a margin longer than their edits' limits), a plain OK keeps it
#   (the dialog opened again shows it) and the title prints whole; typing and
#   pasting stop at the limit;
# - "Schrift" of the title offers the colour: "Rot" chosen, the title prints red;
# - the dialog's client area stands at 30,42 dialog units (45,68 pixels) from
#   the top-left of the frame's client area, without and with openbox;
# - without QMV_PRINT_TO the print dialog offers no page range: Down on
#   "Alles drucken" chooses nothing else, while Tab moves on.
# Exits 77 (skipped) when Xvfb or the X or PDF tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in xclip xwininfo xprop openbox pdftotext pdftoppm; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
xvfb_setup "$program"
convert -size 300x200 xc:"#3060C0" "BMP3:$work/bild.bmp"
title="Kopf01Kopf02Kopf03Kopf04Kopf05Kopf06Kopf07Kopf08Kopf09Kopf10Kopf11Ende"
cat > "$work/seite.json" <<JSON
{"version": "3.9", "options": {"Title": "Seite", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
  {"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 120, 24], "data": {"Caption": "&1 Bild",
   "actions": [{"Code": 28, "Text1": "E:\\\\bild.bmp", "Enabled": true,
     "Print": {"ShowTitle": 1, "PageTitle": "$title", "MarginTop": 30, "MarginLeft": 10,
               "PictureFlags": 2, "PictureWidth": 12345.678, "PictureHeight": 50}}]}},
  {"Kind": "Schalter", "Id": 2, "Rect": [0, 24, 120, 48], "data": {"Caption": "&2 Bild",
   "actions": [{"Code": 28, "Text1": "E:\\\\bild.bmp", "Enabled": true,
     "Print": {"MarginLeft": 123456.5}}]}}]}]}
JSON
xvfb_book "$zqvmake" seite

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# field NAME X Y: "NAME:TEXT" of the dialog's edit at (X, Y) of its client area into $out/fields.
field() { echo "$1:$(field_at "$dialog" "$2" "$3")" >> "$out/fields"; }
setup() {
    xdotool key "$1"
    dialog=$(shown_window '^Druckseite einrichten$')
    xdotool windowfocus --sync "$dialog" 2>/dev/null
}
"$program" "$book" & pid=$!
frame=$(shown_window '^Seite$')
until_is 700 500 "#C0C0C0"
setup alt+1
{ client_geometry "$frame" | sed 's/^/FRAME_/'; client_geometry "$dialog" | sed 's/^/DIALOG_/'; } > "$out/places"
# The title edit's middle as it opens, then with its caret at Home and at
# End, each time left by Tab (no caret, no selection): it opens at its start.
eval "$(client_geometry "$dialog" | sed 's/^/D/')"
shot_title() { import -window root -crop "180x12+$((DX + 110))+$((DY + 70))" +repage "$out/title-$1.png"; }
shot_title open
field title 200 76
xdotool key Home Tab; screen_still; shot_title home
xdotool mousemove --window "$dialog" 200 76 click 1; xdotool key End Tab; screen_still; shot_title end
field width 274 340
# The title's font: "Rot" in the colour list, then OK.
xdotool mousemove --window "$dialog" 40 110 click 1
fonts=$(shown_window '^(Schriftart|Select Font)')
xdotool windowfocus --sync "$fonts" 2>/dev/null
xdotool key alt+f; xdotool type R; screen_still; xdotool key Return
until_gone '^(Schriftart|Select Font)'
# OK (Enter would press the focused "Schrift").
xdotool mousemove --window "$dialog" 145 423 click 1
until_filled "$QMV_PRINT_TO"
until_gone '^Druckseite einrichten$'
setup alt+1
field "title again" 200 76; field "width again" 274 340
xdotool key Escape; until_gone '^Druckseite einrichten$'
setup alt+2
field margin 73 264
# 70 characters typed into the emptied title, then pasted over it.
xdotool mousemove --window "$dialog" 200 76 click 1
xdotool key ctrl+a BackSpace; xdotool type "$TITLE"; screen_still
field typed 200 76
printf %s "$TITLE" | xclip -selection clipboard
xdotool mousemove --window "$dialog" 200 76 click 1
xdotool key ctrl+a ctrl+v; screen_still
field pasted 200 76
xdotool key Escape; until_gone '^Druckseite einrichten$'
kill $pid; wait $pid 2>/dev/null
touch "$out/done"
INNER
export QMV_PRINT_TO="$work/druck.pdf" TITLE="$title"
xvfb_run_inner done "$program" "$work/seite.zqv" "$work"

value() { sed -n "s/^$1://p" "$work/fields"; }
cut63=${title:0:63}
expect_eq "the title edit shows the stored 70 characters" "$(value title)" "$title"
crop_same() { [ "$(convert "$work/title-$1.png" -format "%#" info:)" = "$(convert "$work/title-$2.png" -format "%#" info:)" ] && echo same || echo changed; }
expect_eq "the title edit opens showing its start" "$(crop_same open home)" same
expect_eq "the title edit's end shows elsewhere (the text is wider than the edit)" "$(crop_same open end)" changed
expect_eq "the width edit shows 12345.678 as 12345.68" "$(value width)" "12345.68"
expect_eq "after a plain OK the title is kept whole" "$(value 'title again')" "$title"
expect_eq "after a plain OK the width is kept as 12345.68" "$(value 'width again')" "12345.68"
expect_eq "the left margin's edit shows 123456.50" "$(value margin)" "123456.50"
expect_eq "typing stops at 63 characters" "$(value typed)" "$cut63"
expect_eq "a paste stops at 63 characters" "$(value pasted)" "$cut63"
expect_eq "the title prints whole" "$(pdftotext "$work/druck.pdf" - | grep -c "^$title\$")" "1"
# The title's line in the top margin, rendered at 72 dpi: red pixels.
pdftoppm -r 72 -x 0 -y 0 -W 600 -H 80 -png "$work/druck.pdf" "$work/kopf"
red=$(convert "$work"/kopf*.png -fuzz 25% -fill "#00FF00" -opaque red -fill black +opaque "#00FF00" \
      -format "%[fx:int(mean.g*w*h+0.5)]" info:)
expect_gt "the title prints in red" "$red" 50
source "$work/places"
expect_eq "the page setup stands at 45,68 from the frame's client area" \
    "$((DIALOG_X - FRAME_X)),$((DIALOG_Y - FRAME_Y))" "45,68"

# The print dialog: "Einstellungen >>" (four Tabs from the printer list),
# eight Tabs on to "Alles drucken"; the screen before and after Down, and after Tab.
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
until_window '^Seite$'
until_is 700 500 "#C0C0C0"
xdotool key alt+1
dialog=$(shown_window '^Druckseite einrichten$')
xdotool mousemove --window "$dialog" 145 423 click 1
print=$(shown_window '^(Print|Drucken)$')
xdotool windowfocus --sync "$print" 2>/dev/null
xdotool key Tab Tab Tab Tab space; screen_still
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab; screen_still
import -window root "$out/all.png"
xdotool key Down; screen_still
import -window root "$out/down.png"
xdotool key Tab; screen_still
import -window root "$out/tab.png"
xdotool key Escape; until_gone '^(Print|Drucken)$'
kill $pid; wait $pid 2>/dev/null
touch "$out/done2"
INNER
unset QMV_PRINT_TO
xvfb_run_inner done2 "$program" "$work/seite.zqv" "$work"
# same A B: whether two screenshots hold the same pixels.
same() { [ "$(signature "$work/$1.png" 1024 768 0 0)" = "$(signature "$work/$2.png" 1024 768 0 0)" ] && echo same || echo changed; }
expect_eq "no page range: Down on \"Alles drucken\" chooses nothing else" "$(same all down)" same
expect_eq "the keys reach the print dialog: Tab moves on" "$(same down tab)" changed

# Under openbox the page setup's client area stands there, its frame around it.
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
qmvrun_window_manager openbox
"$program" "$book" & pid=$!
frame=$(shown_window '^Seite$')
xdotool windowfocus --sync "$frame" 2>/dev/null
until_is 700 500 "#C0C0C0"
xdotool key alt+1
dialog=$(shown_window '^Druckseite einrichten$')
screen_still
{ client_geometry "$frame" | sed 's/^/FRAME_/'; client_geometry "$dialog" | sed 's/^/DIALOG_/'; } > "$out/places-wm"
xdotool key Escape; until_gone '^Druckseite einrichten$'
kill $pid $wm_pid; wait $pid 2>/dev/null
touch "$out/done3"
INNER
xvfb_run_inner done3 "$program" "$work/seite.zqv" "$work"
source "$work/places-wm"
expect_eq "under openbox the page setup's client area stands at 45,68 from the frame's client area" \
    "$((DIALOG_X - FRAME_X)),$((DIALOG_Y - FRAME_Y))" "45,68"

[ $fail -eq 0 ] || cat "$work/log"
exit $fail
