#!/bin/bash
# ZIRP2001 under a window manager (openbox) on an 800 x 600 Xvfb screen: a
# click on the window a dialog belongs to leaves the dialog in front with the
# keys. The about window "Info:" over the disabled main window, after a click on
# the main window: still highest, focused, and Enter (its OK) closes it. Then,
# with `ulimit -f 0` and no score file, the box that tells the failed default
# list over the high-score table, after a click on the table: the same. Last,
# a game played to a ranked end (a score file of ten rows of 0, rows cleared
# from the program's trace of each piece, then every piece dropped at once):
# the name entry over the disabled full-screen main window, after a click on
# the main window, still in front with the keys; the name typed and Enter
# reach it, and the score file gets the name.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
# ZIRP_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo python3
xvfb_setup "$program"
export ZIRP_PLAYER="$(cd "$(dirname "$0")" && pwd)/xvfb_player.py"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
wm_start || { echo "no window manager"; exit 1; }
# walk NAME DIALOG TITLE X Y: once the dialog is in front, a click at (X, Y)
# on its owner; whether the dialog kept the front and the keys goes into
# $out/NAME, and "closed" into $out/NAME_keys when Enter then closes it
walk() {
    until_ok -- keeps_front "$2" || { echo "$1 never came in front"; exit 1; }
    owner_click "$4" "$5"
    if keeps_front "$2"; then echo front > "$out/$1"
    else echo "behind: top $(top_window), focus $(xdotool getactivewindow)" > "$out/$1"; fi
    import -window root "$out/$1.png"
    xdotool key Return
    wait_no_window "$3" && echo closed > "$out/$1_keys"
}

"$program" >"$out/log1" 2>&1 & pid=$!
main=$(wait_window '^Quarnibold$') || { echo "no main window"; exit 1; }
xdotool mousemove 340 428 click 1        # Copyright: the about window over the disabled main window
info=$(wait_window '^Info:$') || { echo "no about window"; exit 1; }
walk info "$info" '^Info:$' 40 300
end_program $pid

# the log through a pipe: the limit holds for files only
( ulimit -f 0; exec "$program" ) > >(cat >"$out/log2") 2>&1 & pid=$!
wait_window '^Quarnibold$' >/dev/null || { echo "no main window"; exit 1; }
xdotool mousemove 264 458 click 1        # Highscore: the table, and the box over it
table=$(wait_window '^Highscore \(Quarnibold\) :$') || { echo "no table"; exit 1; }
box=$(wait_window '^Zirpolan 2001$') || { echo "no box"; exit 1; }
walk box "$box" '^Zirpolan 2001$' 200 520
end_program $pid

# a score file in which any score above 0 ranks
scores="$XDG_DATA_HOME/qmv/windows/ZIRPOLAN.INI"
mkdir -p "$(dirname "$scores")"
{ printf '[Highscore]\r\n'; for i in 1 2 3 4 5 6 7 8 9 10; do printf '0    ,Niemand\r\n'; done; } > "$scores"
QMV_TRACE="$out/trace" "$program" >"$out/log3" 2>&1 & pid=$!
main=$(client_of $pid '^Quarnibold$') || { echo "no main window"; exit 1; }
known=$(clients)
xdotool mousemove 128 420 click 1        # Neues Spiel
python3 "$ZIRP_PLAYER" "$out/trace" "$(scaled 10)" > "$out/score"
if entry=$(client_of $pid '^Highscore-Eingabe:$' "$known"); then
    walk_owned entry "$entry" "$main" type:Zora Return
fi
grep -c ',Zora' "$scores" > "$out/named"
end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 500 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
status=$?
[ -n "${ZIRP_SHOTS:-}" ] && cp "$work"/*.png "$work/trace" "$ZIRP_SHOTS"/ 2>/dev/null
if [ $status -ne 0 ] || [ ! -f "$work/done" ]; then
    echo "run failed ($status)"; cat "$work/xlog" "$work/log1" "$work/log2" "$work/log3" 2>/dev/null; exit 1
fi
expect_eq "about window in front after a click on the main window" "$(cat "$work/info")" front
expect_eq "Enter reaches the about window" "$(cat "$work/info_keys" 2>/dev/null)" closed
expect_eq "box in front after a click on the table" "$(cat "$work/box")" front
expect_eq "Enter reaches the box" "$(cat "$work/box_keys" 2>/dev/null)" closed
expect_gt "a game with a score ends" "$(cat "$work/score" 2>/dev/null || echo 0)" 0
expect_walked entry "name entry at a ranked game over" "the name and Enter"
expect_eq "the score file gets the name" "$(cat "$work/named" 2>/dev/null)" 1
exit $fail
