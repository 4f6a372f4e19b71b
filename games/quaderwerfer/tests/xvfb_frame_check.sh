#!/bin/bash
# Runs the real Qwerfo windowed under a window manager (openbox) on an 800 x 600
# Xvfb screen: the game window and the options window each measure 680 x 510
# with the frame the window manager gave them, the frame at (80, 60), and the
# board lies centred in the game window's client (its start pattern there).
# QWERFO_SHOTS=DIR keeps screenshots. Exit 77 (skipped) when Xvfb, the X tools
# or openbox are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$program"
assets=$(dirname "$program")
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
mkdir -p "$XDG_DATA_HOME/qmv/windows"
printf '[GameSettings]\r\nFullscreen=0\r\n' > "$XDG_DATA_HOME/qmv/windows/qw15.ini"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; assets="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
wm_start || { echo "no window manager"; exit 1; }
"$program" >"$out/log" 2>&1 & pid=$!
# the splash, then a click past it to the game window
wait_window '^Quaderwerfer$' >/dev/null || { echo "no splash"; exit 1; }
xdotool mousemove 400 300 click 1
game=$(wait_window '^Quader Werfer$') || { echo "no game window"; exit 1; }
# a frame from the window manager, then the window sized by it
framed() { [ "$(outer_geometry "$1")" = "80,60 680x510" ]; }
until_ok -- framed "$game" || echo "game window: $(outer_geometry "$game")"
outer_geometry "$game" > "$out/game.geometry"
# the start pattern's colour 1 at board cell (4, 5) of the client's board
# origin (L, T) = ((width - 480) div 2, (height - 480) div 2)
eval "$(client_geometry "$game")"
bx=$((X + (WIDTH - 480) / 2 + 30 * 4 + 75)); by=$((Y + (HEIGHT - 480) / 2 + 30 * 5 + 75))
brick=$(asset_hex "$assets/red_bricks.bmp" 15 15)
until_probe "$bx" "$by" "$brick" || echo "no start pattern at ($bx, $by): $(probe "$bx" "$by")"
probe "$bx" "$by" > "$out/cell"
echo "$brick" > "$out/brick"
import -window root "$out/windowed.png"
# the options corner at (L + 435, T + 435) of the client
known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
xdotool mousemove $((X + (WIDTH - 480) / 2 + 435)) $((Y + (HEIGHT - 480) / 2 + 435)) click 1
options=$(new_box "$known") || { echo "no options window"; exit 1; }
until_ok -- framed "$options" || echo "options window: $(outer_geometry "$options")"
outer_geometry "$options" > "$out/options.geometry"
import -window root "$out/options.png"
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" "$assets" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
cat "$work/xlog"

expect_eq "game window with its frame" "$(cat "$work/game.geometry")" "80,60 680x510"
expect_eq "options window with its frame" "$(cat "$work/options.geometry")" "80,60 680x510"
expect_eq "board centred in the client" "$(cat "$work/cell")" "$(cat "$work/brick")"
exit $fail
