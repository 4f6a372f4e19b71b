#!/bin/bash
# Qwerfo under Xvfb with a skin whose bricks picture is 1 x 1 pixel named in the
# settings: the start shows one box naming the picture and the skin used
# instead, the board shows that skin's bricks, and the settings keep it.
# Exit 77 (skipped) when Xvfb or the X tools are missing. QWERFO_SHOTS=DIR keeps screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip
xvfb_setup "$program"
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
# The pictures of a skin are named against the program folder: a copy of it with the small picture.
prog="$work/program"
mkdir -p "$prog" "$work/skins" "$XDG_DATA_HOME/qmv/windows"
cp -p "$(dirname "$program")"/* "$prog"/
convert -size 1x1 xc:white BMP3:"$prog/tiny_bricks.bmp"
printf 'Tiny\r\n\r\n\r\n\r\nred_back.bmp\r\n\r\ntiny_bricks.bmp\r\n\r\nred_items.bmp\r\n\r\nred_pictos.bmp\r\n\r\nred_titles.bmp\r\n\r\n\r\nred_font.bmp\r\n' > "$work/skins/tiny.skn"
ini="$XDG_DATA_HOME/qmv/windows/qw15.ini"
printf '[Skin]\r\nSkinFile=%s\r\n' "$work/skins/tiny.skn" > "$ini"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; expected="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
"$program" >"$out/log" 2>&1 & pid=$!
# the box comes before the game window
box=$(wait_window '^Quaderwerfer$') && box_text "$box" "$out/box.txt"
wait_window '^Quaderwerfer$' >/dev/null
# cell (4, 5) of the start pattern holds colour 1: wait for the skin's brick there
past_splash "$expected"
import -window root "$out/board.png"
quit "$out/exit"
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
# "r,g,b" of colour 1 at rest in the red skin: its bricks picture at (15, 15)
brick=$(convert "$prog/red_bricks.bmp" -crop 1x1+15+15 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}')
xvfb_exec 150 800x600x24 "$work/inner.sh" "$prog/Qwerfo" "$work" "$brick" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$work"/*.txt "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
has() { if grep -qxF -- "$3" "$2" 2>/dev/null; then echo "ok $1"; else echo "FAIL $1: $(cat "$2" 2>/dev/null)"; fail=1; fi; }
cell() { pixel "$1" $((160 + 30 * $2 + 75)) $((60 + 30 * $3 + 75)); }
asset() { convert "$prog/$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

has "the box says the skin cannot be read" "$work/box.txt" "The skin file cannot be read."
has "the box names the small picture" "$work/box.txt" \
    "$prog/tiny_bricks.bmp cannot be read: the picture is smaller than 180 x 300 pixels."
has "the box names the skin used instead" "$work/box.txt" "The skin $prog/Scoarching red.skn is used instead."
expect_eq "the board shows colour 1 at (4, 5)" "$(cell "$work/board.png" 4 5)" "$(asset red_bricks.bmp 15 15)"
expect_eq "the board shows colour 5 at (7, 6)" "$(cell "$work/board.png" 7 6)" "$(asset red_bricks.bmp 15 135)"
expect_eq "quit ends with 0" "$(cat "$work/exit")" 0
expect_eq "the settings keep the red skin" "$(grep -c '^SkinFile=.*Scoarching red.skn' "$ini")" 1
exit $fail
