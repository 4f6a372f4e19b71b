#!/bin/bash
# The page setup of "print a picture file" under Xvfb: with "Feste Werte" and
# the aspect box on, a width typed key by key into the width edit of a
# 300 x 200 picture reads 30.00 and the height 20.00 (each edit's update of
# the other leaves the caret where the typing goes on).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
export QMV_PRINT_TO="$work/druck.pdf"
convert -size 300x200 xc:"#3060C0" "BMP3:$work/bild.bmp"
cat > "$work/mass.json" <<'JSON'
{"version": "3.9", "options": {"Title": "Mass", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
  {"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 120, 24], "data": {"Caption": "&1 Bild",
   "actions": [{"Code": 28, "Text1": "E:\\bild.bmp", "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" mass

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
frame=$(shown_window '^Mass$')
until_is 700 500 "#C0C0C0"
xdotool key alt+1
dialog=$(shown_window '^Druckseite einrichten$')
xdotool windowfocus --sync "$dialog" 2>/dev/null
# "Feste Werte", then the width edit: all selected, 3 and 0 typed.
xdotool mousemove --window "$dialog" 88 336 click 1
xdotool mousemove --window "$dialog" 274 340 click 1
xdotool key ctrl+a 3; screen_still; xdotool key 0; screen_still
{ field_at "$dialog" 274 340; field_at "$dialog" 274 364; } > "$out/sizes"
xdotool key Escape
until_gone '^Druckseite einrichten$'
kill $pid; wait $pid 2>/dev/null
touch "$out/done"
INNER
xvfb_run_inner done "$program" "$work/mass.zqv" "$work"

expect_eq "30 typed as width: width and height" "$(paste -sd ' ' "$work/sizes")" "30.00 20.00"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
