#!/bin/bash
# ZIRP2001 under Xvfb with `ulimit -f 0` and no score file: the default list
# cannot be written, so "Highscore" shows the default rows from memory (ten
# names, 500 down to 50) and one box names the file and the cause; the table
# opened again brings no second box, and nothing is left in the folder.
# Exits 77 (skipped) when Xvfb or the X tools are missing. ZIRP_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip
xvfb_setup "$program"
folder="$XDG_DATA_HOME/qmv/windows"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
# the log through a pipe: the limit holds for files only
( ulimit -f 0; exec "$program" ) > >(cat >"$out/program.log") 2>&1 & pid=$!
trap 'kill $pid 2>/dev/null' EXIT
boxes() { windows '^Zirpolan 2001$' | wc -l; }
# row 1's name drawn in white
row1() { [ "$(import -window root -crop 361x25+184+148 +repage png:- 2>/dev/null |
    convert - -format "%[fx:int(255*max(maxima.r,maxima.g))]" info:)" -gt 200 ]; }
table_name='^Highscore \(Quarnibold\) :$'
main=$(wait_window '^Quarnibold$') || { echo "no main window"; exit 1; }
for round in 1 2; do
    xdotool mousemove 264 458 click 1        # Highscore
    table=$(wait_window "$table_name") || { echo "no table"; exit 1; }
    if [ $round = 1 ]; then
        box=$(wait_window '^Zirpolan 2001$') || { echo "no box"; exit 1; }
        box_text "$box" "$out/box.txt" || { echo "the box stays"; exit 1; }
        boxes > "$out/boxes1"
    fi
    until_ok -- row1
    import -window root "$out/table$round.png"
    # Zurueck: a box that came with the table would hold it open
    xdotool mousemove 328 487 click 1
    wait_no_window "$table_name" || { echo "the table stays"; exit 1; }
    [ $round = 2 ] && boxes > "$out/boxes2"
    wait_window '^Quarnibold$' >/dev/null || { echo "no main window after the table"; exit 1; }
done
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/log" 2>&1
status=$?
[ -n "${ZIRP_SHOTS:-}" ] && cp "$work"/*.png "$work"/*.txt "$ZIRP_SHOTS"/ 2>/dev/null
if [ $status -ne 0 ] || [ ! -f "$work/done" ]; then
    echo "run failed ($status)"; cat "$work/log" "$work/program.log"; exit 1
fi

# Largest red or green value inside a rectangle (x y w h): white text reaches 255.
brightest() { convert "$1" -crop "$4x$5+$2+$3" +repage -format "%[fx:int(255*max(maxima.r,maxima.g))]" info:; }
has() { if grep -qxF -- "$3" "$2" 2>/dev/null; then echo "ok $1"; else echo "FAIL $1: $(cat "$2" 2>/dev/null)"; fail=1; fi; }

has "box says the list cannot be made" "$work/box.txt" "Die Highscore-Liste konnte nicht angelegt werden:"
has "box names the file and the cause" "$work/box.txt" "$folder/ZIRPOLAN.INI: File too large"
expect_eq "one box, then none" "$(cat "$work/boxes1") $(cat "$work/boxes2")" "0 0"
# Panel at (80, 60): row i's name at (184, 148 + 32i), its score at (560, 148 + 32i).
for round in 1 2; do
    for i in 0 4 9; do
        y=$((148 + 32 * i))
        expect_gt "table $round row $((i + 1)) name" "$(brightest "$work/table$round.png" 184 $y 361 25)" 200
        expect_gt "table $round row $((i + 1)) score" "$(brightest "$work/table$round.png" 560 $y 81 25)" 200
    done
done
# The first and the last row as the default list has them: their scores' pixels differ.
expect_ne "rows 1 and 10 hold different scores" \
    "$(signature "$work/table1.png" 81 25 560 148)" "$(signature "$work/table1.png" 81 25 560 436)"
expect_eq "nothing written" "$(find "$XDG_DATA_HOME" -type f | wc -l)" 0
exit $fail
