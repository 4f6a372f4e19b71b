#!/bin/bash
# Two copies of Qwerfo at once, windowed under openbox on one data folder,
# both started from a saved game one shot from its end with a score that
# enters the hall of fame: the first copy's player enters "Anna", the second's
# "Otto" (stored in capitals); then the first copy ends, then the second, each
# by SIGTERM through its exit sequence. The hall of fame file keeps both entries: a copy that
# writes the table at its end adds its entries to what the file holds then.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo python3
xvfb_setup "$program"
data="$XDG_DATA_HOME/qmv/Qwerfo"
mkdir -p "$XDG_DATA_HOME/qmv/windows" "$data"
printf '[GameSettings]\r\nFullscreen=0\r\nNumberOfColors=5\r\nCurrentGame=1\r\n' > "$XDG_DATA_HOME/qmv/windows/qw15.ini"
# Slot 1 of 5 colours: the field full but for the left lane's cell of row 5,
# no two touching bricks alike, every lane holding colour 5, score 5000.
source "$(dirname "$0")/xvfb-qwerfo.sh"
qw_slot "$data/qw.g11" 5000

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
wm_start || { echo "no window manager"; exit 1; }
# start: one more copy ($pid), past its splash; its game window in $game
start() {
    local known X Y WIDTH HEIGHT
    known=$(clients)
    "$program" >>"$out/log" 2>&1 & pid=$!
    client_of $pid '^Quaderwerfer$' "$known" >/dev/null || return 1
    xdotool mousemove 400 300 click 1
    game=$(client_of $pid '^Quader Werfer$' "$known") || return 1
}
# finish PID GAME NAME: the shot into the left lane of row 5 ends that copy's
# game; NAME into its name entry, then its hall of fame closed
finish() {
    local p=$1 g=$2 known w X Y WIDTH HEIGHT
    xdotool windowactivate --sync "$g" 2>/dev/null
    eval "$(client_geometry "$g")"
    known=$(clients)
    xdotool mousemove $((X + (WIDTH - 480) / 2 + 45)) $((Y + (HEIGHT - 480) / 2 + 225)) click 1
    w=$(client_of "$p" '^Good work!$' "$known") || return 1
    xdotool windowactivate --sync "$w" 2>/dev/null
    xdotool type --delay 30 "$3"
    xdotool key Return
    w=$(client_of "$p" '^Hall Of Fame$' "$known") || return 2
    eval "$(client_geometry "$w")"
    xdotool windowactivate --sync "$w" 2>/dev/null
    xdotool mousemove $((X + 20)) $((Y + 20)) click 1
    until_ok -- _gone "$w" || return 3
}
start || exit 1; first=$pid first_game=$game
start || exit 1; second=$pid second_game=$game
finish $first "$first_game" Anna; echo "first $?" >> "$out/steps"
finish $second "$second_game" Otto; echo "second $?" >> "$out/steps"
kill $first; wait_exit $first "$out/first.exit"
kill $second; wait_exit $second "$out/second.exit"
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
expect_eq "both copies reach the name entry and the hall of fame" "$(tr '\n' ' ' < "$work/steps")" "first 0 second 0 "
expect_eq "both end with 0" "$(cat "$work/first.exit") $(cat "$work/second.exit")" "0 0"
places=$(python3 "$(dirname "$0")/read_files.py" "$data/Qwerfo.hig" "$data/qw.g11" | awk '$2 >= 1 && $2 <= 3 { printf "%s ", $3 }')
expect_eq "the five-colour table keeps both entries" "$places" "ANNA OTTO Empty "
[ $fail = 0 ] || cat "$work/xlog" "$work/log"
exit $fail
