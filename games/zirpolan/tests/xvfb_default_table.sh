#!/bin/bash
# ZIRP2001 under Xvfb with `ulimit -f 0` and no score file: the default list
# cannot be written, so "Highscore" shows the default rows from memory (ten
# names, 500 down to 50) and one box names the file and the cause; the table
# opened again brings no second box, and nothing is left in the folder.
# Exits 77 (skipped) when Xvfb or the X tools are missing. ZIRP_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
folder="$XDG_DATA_HOME/qmv/windows"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
# the log through a pipe: the limit holds for files only
( ulimit -f 0; exec "$program" ) > >(cat >"$out/program.log") 2>&1 & pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wait_window() {  # NAME: the first visible window of that name
    for i in $(seq 1 100); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
boxes() { xdotool search --onlyvisible --name '^Zirpolan 2001$' 2>/dev/null | wc -l; }
main=$(wait_window '^Quarnibold$') || { echo "no main window"; exit 1; }
for round in 1 2; do
    xdotool mousemove 264 458 click 1        # Highscore
    table=$(wait_window '^Highscore \(Quarnibold\) :$') || { echo "no table"; exit 1; }
    if [ $round = 1 ]; then
        box=$(wait_window '^Zirpolan 2001$') || { echo "no box"; exit 1; }
        xdotool windowfocus --sync "$box"
        sleep 0.3
        xdotool key ctrl+c
        for i in $(seq 1 30); do
            xclip -selection clipboard -o 2>/dev/null | tr -d "\r" > "$out/box.txt" && [ -s "$out/box.txt" ] && break
            sleep 0.1
        done
        xdotool key Return
        for i in $(seq 1 50); do [ "$(boxes)" = 0 ] && break; sleep 0.1; done
    else
        # a box would have come with the table
        for i in $(seq 1 10); do [ "$(boxes)" = 0 ] || break; sleep 0.1; done
    fi
    boxes > "$out/boxes$round"
    import -window root "$out/table$round.png"
    xdotool mousemove 328 487 click 1        # Zurueck
    for i in $(seq 1 50); do
        [ -z "$(xdotool search --onlyvisible --name '^Highscore \(Quarnibold\) :$' 2>/dev/null)" ] && break
        sleep 0.1
    done
    wait_window '^Quarnibold$' >/dev/null || { echo "no main window after the table"; exit 1; }
done
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 130 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/log" 2>&1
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
