#!/bin/bash
# End-to-end check of ZIRP2001 under Xvfb: the panel centred on black, a game
# steered with the arrow keys, and the high-score window listing the file.
# With "scaled" as second argument the program runs with QT_SCALE_FACTOR=1.25 and
# only its unscaled panel is checked: one window pixel per screen pixel.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
mode="${2:-}"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
mkdir -p "$XDG_DATA_HOME/qmv/windows"
# A short score file: one row, which the rows after it repeat.
printf '[Highscore]\r\n4711 ,Xaver Probe\r\n' > "$XDG_DATA_HOME/qmv/windows/ZIRPOLAN.INI"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
[ "${3:-}" = scaled ] && export QT_SCALE_FACTOR=1.25
# bright X Y W H MIN: the largest red or green value inside a screen rectangle is above MIN
bright() {
    [ "$(import -window root -crop "$3x$4+$1+$2" +repage png:- 2>/dev/null |
        convert - -format "%[fx:int(255*max(maxima.r,maxima.g))]" info:)" -gt "$5" ]
}
"$program" & pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wait_window '^Quarnibold$' >/dev/null
# the panel drawn: its outer bevel at (80, 60) and the third bevel line
until_ok -- eval '_probe_is 80 60 "#0E1734" && _probe_is 719 539 "#0E1734" && _probe_is 300 62 "#17275B"'
import -window root "$out/start.png"
[ "${3:-}" = scaled ] && exit 0
# Neues Spiel: the first piece shows in the field of 10 x 20 cells at (456, 92)
xdotool mousemove 128 420 click 1
until_ok -- bright 456 92 200 400 60
# five presses of Left bring it to column 1
xdotool key Left Left Left Left Left
until_ok -- bright 458 92 16 400 60
import -window root "$out/left.png"
xdotool key space
xdotool mousemove 264 458 click 1        # Highscore
wait_window '^Highscore \(Quarnibold\) :$' >/dev/null
# row 1 shows the file's name and score
until_ok -- eval 'bright 184 148 361 25 200 && bright 560 148 81 25 200'
import -window root "$out/table.png"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 180 800x600x24 "$work/inner.sh" "$program" "$work" "$mode" >"$work/log" 2>&1
status=$?
last="$work/table.png"
[ "$mode" = scaled ] && last="$work/start.png"
if [ $status -ne 0 ] || [ ! -f "$last" ]; then
    echo "run failed ($status)"; cat "$work/log"; exit 1
fi
[ -n "${ZIRP_SHOTS:-}" ] && cp "$work"/*.png "$ZIRP_SHOTS"/

# Largest red or green value inside a rectangle (x y w h).
brightest() { convert "$1" -crop "$4x$5+$2+$3" +repage -format "%[fx:int(255*max(maxima.r,maxima.g))]" info:; }
expect_le() { if [ "$2" -gt "$3" ]; then echo "FAIL $1: $2 above $3"; fail=1; else echo "ok $1"; fi; }

# Panel at (80, 60) on an 800 x 600 screen, black around it, bevel on its edge.
expect_eq "black margin" "$(pixel "$work/start.png" 40 300)" "0,0,0"
expect_eq "black margin right" "$(pixel "$work/start.png" 760 300)" "0,0,0"
expect_eq "outer bevel top-left" "$(pixel "$work/start.png" 80 60)" "14,23,52"
expect_eq "outer bevel bottom-right" "$(pixel "$work/start.png" 719 539)" "14,23,52"
expect_eq "third bevel line" "$(pixel "$work/start.png" 300 62)" "23,39,91"
[ "$mode" = scaled ] && exit $fail
# Field at (456, 92): five presses of Left bring the piece to column 1.
expect_le "column 1 empty before" "$(brightest "$work/start.png" 458 92 16 400)" 60
expect_gt "piece in column 1" "$(brightest "$work/left.png" 458 92 16 400)" 60
# High-score table: row 1 holds the file's name and score, and rows 2 to 10 repeat it.
for i in 0 1 9; do
    y=$((148 + 32 * i))
    expect_gt "row $((i + 1)) name" "$(brightest "$work/table.png" 184 $y 361 25)" 200
    expect_gt "row $((i + 1)) score" "$(brightest "$work/table.png" 560 $y 81 25)" 200
done
exit $fail
