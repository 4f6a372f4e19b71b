#!/bin/bash
# Qwerfo windowed under a window manager (openbox on an 800 x 600 Xvfb
# screen): each of its windows over the game window and each box is
# transient for the game window, and after a click on the game window (the
# window moved aside where it covers it) stays in front with the keys, which
# then close it: the options, the hall of fame, the rename window of the
# load/save menu (a fixed tool-window border: no minimise or maximise asked
# for, neither maximise nor resize offered), at the end of a game the name entry and the hall of fame
# after it (a saved game one shot from its end with a score that enters the
# hall) or the game-over window (the same game without a score), and the
# new-game question.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
# QWERFO_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo python3
xvfb_setup "$program"
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
data="$XDG_DATA_HOME/qmv/Qwerfo"
mkdir -p "$XDG_DATA_HOME/qmv/windows" "$data"
printf '[GameSettings]\r\nFullscreen=0\r\nNumberOfColors=5\r\nCurrentGame=1\r\n' > "$XDG_DATA_HOME/qmv/windows/qw15.ini"
source "$QWERFO_X_HELPERS"
qw_slot "$work/ranked.g" 5000
qw_slot "$work/unranked.g" 0

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; data="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
wm_start || { echo "no window manager"; exit 1; }
# click X Y: a click at (X, Y) of the board's origin in the game window
click() { xdotool windowactivate --sync "$game" 2>/dev/null; xdotool mousemove $((L + $1)) $((T + $2)) click 1; }
# opens NAME TITLE X Y KEYS...: a click at (X, Y) opens the window named TITLE, walked as NAME
opens() {
    local name=$1 title=$2 x=$3 y=$4 dialog known
    shift 4
    known=$(clients)
    click "$x" "$y"
    dialog=$(client_of $pid "$title" "$known") || { echo none > "$out/$name"; return 1; }
    walk_owned "$name" "$dialog" "$game" "$@"
}
start() {  # start SLOT: the game with that saved game, past the splash
    cp "$out/$1.g" "$data/qw.g11"
    "$program" >>"$out/log" 2>&1 & pid=$!
    client_of $pid '^Quaderwerfer$' >/dev/null || { echo "no splash"; exit 1; }
    xdotool mousemove 400 300 click 1
    game=$(client_of $pid '^Quader Werfer$') || { echo "no game window"; exit 1; }
    local X Y WIDTH HEIGHT
    eval "$(client_geometry "$game")"
    L=$((X + (WIDTH - 480) / 2)) T=$((Y + (HEIGHT - 480) / 2))
    until_ok -- _active_is "$game"
}
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
start ranked
opens options '^Quaderwerfer$' 435 435 click:20,20
opens hall '^Hall Of Fame$' 435 45 click:20,20
# the load/save menu, its last item "Rename slots", the first slot
known=$(clients)
popups_known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
click 516 281
wait_menu "$popups_known" >/dev/null && xdotool key Up Right Return
if rename=$(client_of $pid '^Rename to$' "$known"); then
    frame_hints rename-frame "$rename"
    walk_owned rename "$rename" "$game" ctrl+a type:Anna Return
else echo none > "$out/rename"; fi
# the shot into the left lane of row 5 ends the game
known=$(clients)
click 45 225
if entry=$(client_of $pid '^Good work!$' "$known"); then
    known=$(clients)
    walk_owned entry "$entry" "$game" type:Otto Return
    hall=$(client_of $pid '^Hall Of Fame$' "$known") && walk_owned hall-after "$hall" "$game" click:20,20
fi
opens question '^Quaderwerfer$' 45 45 Return
end_program $pid
start unranked
known=$(clients)
click 45 225
over=$(client_of $pid '^Good work!$' "$known") && walk_owned over "$over" "$game" Return
end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 600 800x600x24 "$work/inner.sh" "$program" "$work" "$data" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
expect_walked options "options window" "a click on its close button"
expect_walked hall "hall of fame" "a click on its close button"
expect_walked rename "rename window" "a name and Return"
expect_fixed_frame rename-frame "rename window"
expect_walked entry "name entry at the end of a game" "a name and Return"
expect_walked hall-after "hall of fame after the name entry" "a click on its close button"
expect_walked question "new-game question" Return
expect_walked over "game-over window" Return
[ $fail = 0 ] || cat "$work/xlog" "$work/log"
exit $fail
