#!/bin/bash
# Runs the real Qwerfo under Xvfb at 800 x 600 with skins that cannot be used:
# a skin whose pictures are missing, chosen in the options, is refused with a
# box naming the missing picture, the old skin stays on screen and in the
# settings, and the game starts again with it; with that skin (and with an
# empty SkinFile=) written into the settings, the start shows a box and plays
# with the language's own skin. Box texts are copied with Ctrl+C.
# QWERFO_SHOTS=DIR keeps screenshots. Exit 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip
xvfb_setup "$program"
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
assets=$(cd "$(dirname "$program")" && pwd)
ini="$XDG_DATA_HOME/qmv/windows/qw15.ini"
mkdir -p "$work/skins"
printf 'Broken\r\n\r\n\r\n\r\nred_back.bmp\r\n\r\nmissing_bricks.bmp\r\n\r\nred_items.bmp\r\n\r\nred_pictos.bmp\r\n\r\nred_titles.bmp\r\n\r\n\r\nred_font.bmp\r\n' > "$work/skins/broken.skn"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; ini="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
assets=$(dirname "$program")
red=$(asset_hex "$assets/red_bricks.bmp" 15 15)
german=$(asset_hex "$assets/de_bricks.bmp" 15 15)
note() { echo "$*" >> "$out/notes"; }
# take_box FILE: copies the text of the box in front (the first window of the
# game's name) and closes it
take_box() {
    local box
    box=$(wait_window '^Quaderwerfer$') && box_text "$box" "$1" || note "no box for $1"
}

# 1. The broken skin chosen in the options.
"$program" >"$out/log1" 2>&1 & pid=$!
wait_window '^Quaderwerfer$' >/dev/null
past_splash "$red" || note "no start pattern in run 1"
xdotool mousemove 595 495 click 1
until_probe 425 262 "#28B43C" || note "no options"   # the sound switch
main=$(game_windows | tr '\n' ' ')
xdotool mousemove 440 350 click 1
dialog=$(wait_window '^Open a SKIN$') || note "no skin dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$out/skins/broken.skn"
xdotool key Return
box=$(new_box "$main") || note "no box after the skin"
box_text "$box" "$out/box1.txt" || note "no text in box 1"
until_probe 112 512 "$(asset_hex "$assets/red_back.bmp" 12 12)" || note "the options do not show the old skin"
import -window root "$out/options.png"
xdotool mousemove 20 20 click 1
until_probe_not 425 262 "#28B43C"
quit "$out/exit1"
cp "$ini" "$out/ini1" 2>/dev/null

# 2. Started again: no box, the old skin. A box would come before the splash
# and hold it back, so the windows are counted once the splash (or the game
# window after it) shows.
"$program" >"$out/log2" 2>&1 & pid=$!
wait_window '^Quaderwerfer$' >/dev/null
if splash_or_board "$red"; then
    boxes | wc -l > "$out/boxes2"
else
    echo "neither splash nor board" > "$out/boxes2"
fi
past_splash "$red" || note "no start pattern in run 2"
import -window root "$out/again.png"
quit "$out/exit2"

# 3. The broken skin in the settings, then an empty SkinFile=: the language's skin.
n=3
for value in "$out/skins/broken.skn" ""; do
    sed -i -e "s|^SkinFile=.*|SkinFile=$value|" -e 's|^LangFile=.*|LangFile=1|' "$ini"
    "$program" >"$out/log$n" 2>&1 & pid=$!
    take_box "$out/box$n.txt"
    wait_window '^Quaderwerfer$' >/dev/null
    past_splash "$german" || note "no start pattern in run $n"
    import -window root "$out/fallback$n.png"
    quit "$out/exit$n"
    cp "$ini" "$out/ini$n" 2>/dev/null
    n=$((n + 1))
done
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 240 800x600x24 "$work/inner.sh" "$program" "$work" "$ini" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$work"/*.txt "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work"/log* 2>/dev/null; exit 1; }
[ -f "$work/notes" ] && cat "$work/notes"

cell() { pixel "$1" $((160 + 30 * $2 + 75)) $((60 + 30 * $3 + 75)); }
asset() { convert "$assets/$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
has() { if grep -qF -- "$3" "$2" 2>/dev/null; then echo "ok $1"; else echo "FAIL $1: $(cat "$2" 2>/dev/null)"; fail=1; fi; }

has "box names the missing picture" "$work/box1.txt" "$assets/missing_bricks.bmp cannot be read: No such file or directory."
has "box says the skin cannot be read" "$work/box1.txt" "The skin file cannot be read."
expect_eq "options keep the old skin" "$(pixel "$work/options.png" 112 512)" "$(asset red_back.bmp 12 12)"
expect_eq "first run ends with 0" "$(cat "$work/exit1")" "0"
expect_eq "settings keep the old skin" "$(grep -c '^SkinFile=.*Scoarching red.skn' "$work/ini1")" "1"
expect_eq "settings do not name the broken skin" "$(grep -c 'broken.skn' "$work/ini1")" "0"
expect_eq "started again without a box" "$(cat "$work/boxes2")" "0"
expect_eq "started again: the old skin's bricks" "$(cell "$work/again.png" 4 5)" "$(asset red_bricks.bmp 15 15)"
expect_eq "second run ends with 0" "$(cat "$work/exit2")" "0"
for n in 3 4; do
    has "start $n: box says why" "$work/box$n.txt" "Die Skin-Datei kann nicht gelesen werden."
    has "start $n: box names the language's skin" "$work/box$n.txt" "Stattdessen wird das Aussehen $assets/Deutsch.skn verwendet."
    expect_eq "start $n: plays with the German bricks" "$(cell "$work/fallback$n.png" 4 5)" "$(asset de_bricks.bmp 15 15)"
    expect_eq "start $n: ends with 0" "$(cat "$work/exit$n")" "0"
    expect_eq "start $n: the settings keep the German skin" "$(grep -c '^SkinFile=.*Deutsch.skn' "$work/ini$n")" "1"
done
has "start 3: box names the missing picture" "$work/box3.txt" "$assets/missing_bricks.bmp kann nicht gelesen werden"
has "start 4: box names the empty setting" "$work/box4.txt" '"" kann nicht gelesen werden'
[ $fail -eq 0 ] || cat "$work"/log*
exit $fail
