#!/bin/bash
# Qwerfo under Xvfb with a hall of fame whose best place (7 colours) holds a byte
# Windows-1252 does not define: after the box about the damage, the hall of fame
# shows the valid entries best-first, pixel for pixel as a run with the same
# entries stored in order shows them, and the file written at exit is sorted.
# Exit 77 (skipped) when Xvfb or the X tools are missing. QWERFO_SHOTS=DIR keeps screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip python3
xvfb_setup "$program"
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
data="$XDG_DATA_HOME/qmv/Qwerfo"
mkdir -p "$data"
# hig FILE NAME:SCORE...: the header, the built-in tables, table 7 (records 11 to 15) as given
hig() {
    python3 - "$@" <<'PY'
import os, struct, sys
out, places = sys.argv[1], sys.argv[2:]
def rec(name, score):
    raw = os.fsencode(name)
    return struct.pack("<B100s3si", len(raw), raw, b"\0\0\0", score)
data = rec("Quaderwerfer hall of fame", -1)
for k in range(1, 31):
    table, place = (k - 1) // 5 + 5, (k - 1) % 5
    if table == 7:
        name, score = places[place].rsplit(":", 1)
        data += rec(name, int(score))
    else:
        data += rec("Empty", 5 - place)
open(out, "wb").write(data)
PY
}
hig "$work/reference.hig" BERTA:800 CARL:700 DORA:600 EMIL:500 Empty:1
hig "$work/damaged.hig" $'A\x81NNA:900' BERTA:800 CARL:700 DORA:600 EMIL:500

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; data="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
# the five rows of names and scores drawn
rows_drawn() { [ "$(import -window root -crop 800x400+0+88 +repage png:- 2>/dev/null | convert - -unique-colors -format "%w" info:)" -gt 1 ]; }
brick=$(asset_hex "$(dirname "$program")/red_bricks.bmp" 15 15)
run() {  # TAG: start with $data/Qwerfo.hig, show the hall of fame, quit
    "$program" >"$out/$1.log" 2>&1 & pid=$!
    # the box about the damage comes before the game window
    first=$(wait_window '^Quaderwerfer$') || { echo "$1: no window"; return 1; }
    if [ "$1" = damaged ]; then
        box_text "$first" "$out/box.txt" || { echo "$1: the box stays"; return 1; }
        wait_window '^Quaderwerfer$' >/dev/null || { echo "$1: no window after the box"; return 1; }
    fi
    past_splash "$brick" || { echo "$1: no start pattern"; return 1; }
    xdotool mousemove 595 105 click 1          # hall-of-fame corner
    hall=$(wait_window '^Hall Of Fame$') || { echo "$1: no hall of fame"; return 1; }
    xdotool mousemove 400 560
    until_ok -- rows_drawn
    import -window root "$out/$1.png"
    xdotool mousemove 20 20 click 1            # its close button
    wait_no_window '^Hall Of Fame$' || { echo "$1: the hall of fame stays"; return 1; }
    quit "$out/$1.exit"
    cp "$data/Qwerfo.hig" "$out/$1-written.hig"
}
cp "$out/reference.hig" "$data/Qwerfo.hig"
run reference || exit 1
cp "$out/damaged.hig" "$data/Qwerfo.hig"
run damaged || exit 1
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" "$data" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$work"/*.txt "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work"/*.log 2>/dev/null; exit 1; }
has() { if grep -qxF -- "$3" "$2" 2>/dev/null; then echo "ok $1"; else echo "FAIL $1: $(cat "$2" 2>/dev/null)"; fail=1; fi; }
# "name score" of the records of table 7 in a written file
table7() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
for k in range(11, 16):
    length, name, _pad, score = struct.unpack_from("<B100s3si", data, 108 * k)
    print(name[:length].decode("cp1252"), score)
PY
}

has "the box tells the damage" "$work/box.txt" \
    "The hall of fame $XDG_DATA_HOME/qmv/Qwerfo/Qwerfo.hig is damaged; its damaged entries were left out."
# The five rows of names and scores: y 90 to 483 on the 800-pixel-wide window.
same_region "valid entries best-first, as stored in order" \
    "$work/damaged.png" 0 88 "$work/reference.png" 0 88 800 400
expect_ne "the table shows entries" "$(colours "$work/damaged.png" 0 88 800 400)" 1
expect_eq "the reference run ends with 0" "$(cat "$work/reference.exit")" 0
expect_eq "the damaged run ends with 0" "$(cat "$work/damaged.exit")" 0
expect_eq "the file written at exit is sorted" "$(table7 "$work/damaged-written.hig" | tr '\n' ' ')" \
    "BERTA 800 CARL 700 DORA 600 EMIL 500 Empty 1 "
exit $fail
