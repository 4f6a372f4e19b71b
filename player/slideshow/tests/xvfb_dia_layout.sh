#!/bin/bash
# QMVRUN on three slide windows of ten pictures, each 500 pixels wide, laid out
# as a multi-column list box lays out its 96 x 96 cells: as many rows as the
# client height holds, the scroll bar only when the columns do not fit.
# 100 high: ten columns do not fit, the bar shows, one row, the first picture
# in the first column, where a click selects it; 200 high: two rows of five
# columns, no bar; 290 high: three rows of four columns, no bar.
# Judged by probed pixels: red cell middles, the green list ground, the
# magenta selection frame.
# Usage: xvfb_dia_layout.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb or the
# X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
mkdir -p "$work/bilder"
convert -size 320x200 xc:#FF0000 "BMP3:$work/bilder/p0.bmp"
for i in 1 2 3 4 5 6 7 8 9; do cp "$work/bilder/p0.bmp" "$work/bilder/p$i.bmp"; done
dia() {
    printf '{"Kind": 16, "Id": %s, "Rect": [10, %s, 510, %s], "data": {"PictureFolder": "E:\\\\bilder",
      "ListColor": "0x00FF00", "SelectionColor": "0xFF00FF"}}' "$1" "$2" "$3"
}
cat > "$work/dia.json" <<JSON
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 640]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xF0E8E0"}, "objects": [
  $(dia 10 10 110), $(dia 11 120 320), $(dia 12 330 620)
 ]}]}
JSON
make_book "$zqvmake" "$work/dia.json" "$work/dia.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
frame=$(shown_window '^QMV Demo$')
xdotool windowactivate --sync "$frame" 2>/dev/null
eval "$(client_geometry "$frame")"
# The list corners on the screen; a cell's middle is 48 pixels in.
ax=$((X + 10)) ay=$((Y + 10)) by=$((Y + 120)) cy=$((Y + 330))
until_not $((ax + 48)) $((by + 48)) "#F0E8E0"
screen_still
# 100 high: the first column's middle, the bar's place (the last rows of the window)
probes a-cell $((ax + 48)) $((ay + 40))
# 200 high: second row of the first column, the window's bottom rows
probes b-row2 $((ax + 48)) $((by + 96 + 48))
probes b-bottom $((ax + 48)) $((by + 197))
# 290 high: the third row of the first column, the fifth column's first cell
probes c-row3 $((ax + 48)) $((cy + 2 * 96 + 48))
probes c-col5 $((ax + 4 * 96 + 48)) $((cy + 48))
# A click on the first column of the low window selects its cell: the frame 2 pixels inside.
xdotool mousemove $((ax + 48)) $((ay + 40)) click 1
screen_still
probes a-selected $((ax + 2)) $((ay + 40))
qmvrun_quit $pid "$out/exit"
echo done >> "$out/done"
INNER
XVFB_SECONDS=60 xvfb_run_inner done "$program" "$work/dia.zqv" "$work"
line() { grep "^$1 " "$work/probes" | cut -d' ' -f2-; }
expect_eq "100 high: the first picture stands in the first column" "$(line a-cell)" "#FF0000"
expect_eq "100 high: a click in the first column selects its picture" "$(line a-selected)" "#FF00FF"
expect_eq "200 high: two rows, no scroll bar" "$(line b-row2) $(line b-bottom)" "#FF0000 #00FF00"
expect_eq "290 high: three rows of four columns" "$(line c-row3) $(line c-col5)" "#FF0000 #00FF00"
expect_eq "exit code" "$(cat "$work/exit" 2>/dev/null)" "0"
exit $fail
