#!/bin/bash
# Runs the real Qwerfo under Xvfb at 800 x 600: the splash shows, a click shows
# the start pattern, a lane click shoots a brick that comes to rest, the
# options switch to "Deutsch" and its skin and then to the windowed display
# (the game and options windows 680 x 510 at (80, 60)), and after the options
# close the game's quit button ends the program with 0 after writing its
# files. QWERFO_SHOTS=DIR keeps screenshots.
# Exit 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
assets=$(dirname "$program")
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; assets="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
"$program" >"$out/log" 2>&1 & pid=$!
# the splash, which leaves after five seconds: screenshots until one shows its bricks
splash() { import -window root "$out/splash.png" && [ "$(convert "$out/splash.png" -crop 1x1+208+350 -depth 8 txt:- |
    tail -1 | grep -o '#[0-9A-F]\{6\}')" = "#DC2828" ]; }
wait_window '^Quaderwerfer$' >/dev/null
until_ok -- splash
xdotool mousemove 400 300 click 1
until_cell 4 5 "$(asset_hex "$assets/red_bricks.bmp" 15 15)"
import -window root "$out/pattern.png"
# Left edge, lane 5: the brick flies right until colour 1 at (4, 5) stops it.
xdotool mousemove 205 285 click 1
until_ok -- eval '_cell_is 1 5 "#000000" && ! _cell_is 3 5 "#000000"'
import -window root "$out/shot.png"
# Options corner, then the language list: Deutsch.
xdotool mousemove 595 495 click 1
until_probe 425 262 "#28B43C"     # the options: the sound switch
known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
xdotool mousemove 360 312 click 1
wait_menu "$known" >/dev/null
xdotool key Down Return
until_probe 112 512 "$(asset_hex "$assets/de_back.bmp" 12 12)"
import -window root "$out/options.png"
# The full-screen switch: windowed, the options' close button at (20, 20) of
# their window, then the game's quit button at (L + 520, T + 360), L = 180, T = 75.
geometry() { xdotool getwindowgeometry "$(xdotool search --onlyvisible --name "$1" | head -1)" 2>/dev/null |
    awk '/Position/ { p = $2 } /Geometry/ { g = $2 } END { print p, g }'; }
windowed() { [ "$(geometry '^Quaderwerfer$')" = "80,60 680x510" ]; }
xdotool mousemove 430 410 click 1
until_ok -- windowed
geometry '^Quader Werfer$' > "$out/game.geometry"
xdotool mousemove 100 80 click 1
until_ok -- eval '[ -z "$(game_windows)" ]'
xdotool mousemove 700 435 click 1
wait_exit $pid "$out/exit"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" "$assets" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/exit" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }

# Board origin at 800 x 600: (160, 60); cell (x, y) at (160 + 30x + 60, 60 + 30y + 60).
cell() { pixel "$1" $((160 + 30 * $2 + 75)) $((60 + 30 * $3 + 75)); }
asset() { convert "$assets/$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

expect_eq "splash shows its bricks" "$(pixel "$work/splash.png" 208 350)" "220,40,40"
expect_eq "splash on black" "$(pixel "$work/splash.png" 20 580)" "0,0,0"
expect_eq "start pattern: colour 1 at (4, 5)" "$(cell "$work/pattern.png" 4 5)" "$(asset red_bricks.bmp 15 15)"
expect_eq "start pattern: colour 5 at (7, 6)" "$(cell "$work/pattern.png" 7 6)" "$(asset red_bricks.bmp 15 135)"
expect_eq "start pattern: (1, 5) empty" "$(cell "$work/pattern.png" 1 5)" "0,0,0"
expect_eq "shot brick left the entry cell" "$(cell "$work/shot.png" 1 5)" "0,0,0"
resting=$(cell "$work/shot.png" 3 5)
if [ "$resting" = "0,0,0" ]; then echo "FAIL shot brick rests before colour 1: empty"; fail=1; else echo "ok shot brick rests before colour 1"; fi
expect_eq "options show the German skin" "$(pixel "$work/options.png" 112 512)" "$(asset de_back.bmp 12 12)"
expect_eq "windowed game window" "$(cat "$work/game.geometry" 2>/dev/null)" "80,60 680x510"
expect_eq "quit ends with 0" "$(cat "$work/exit")" "0"
data="$XDG_DATA_HOME/qmv/Qwerfo"
expect_eq "high-score file written" "$(stat -c %s "$data/Qwerfo.hig" 2>/dev/null)" "3348"
expect_eq "slot file written" "$(stat -c %s "$data/qw.g31" 2>/dev/null)" "600"
expect_eq "settings keep the windowed display" "$(grep -c '^Fullscreen=0' "$XDG_DATA_HOME/qmv/windows/qw15.ini" 2>/dev/null)" "1"
expect_eq "settings keep the language" "$(grep -c '^LangFile=1' "$XDG_DATA_HOME/qmv/windows/qw15.ini" 2>/dev/null)" "1"
[ $fail -eq 0 ] || { cat "$work/log"; }
exit $fail
