#!/bin/bash
# ZIRP2001 under Xvfb without a window manager, a game played to a ranked end
# (a score file of ten rows of 0; rows cleared from the program's trace of
# each piece, then every piece dropped at once): Enter in the empty name box
# shows the box "-=Achtung=-"; once Enter has closed it, the keys are the name
# entry's again, as they are on Windows, also with the pointer over the
# disabled main window: the name typed and Enter reach it and the score file
# gets the name.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need python3
xvfb_setup "$program"
export ZIRP_PLAYER="$(cd "$(dirname "$0")" && pwd)/xvfb_player.py"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
scores="$XDG_DATA_HOME/qmv/windows/ZIRPOLAN.INI"
mkdir -p "$(dirname "$scores")"
{ printf '[Highscore]\r\n'; for i in 1 2 3 4 5 6 7 8 9 10; do printf '0    ,Niemand\r\n'; done; } > "$scores"
QMV_TRACE="$out/trace" "$program" >"$out/log" 2>&1 & pid=$!
wait_window '^Quarnibold$' >/dev/null || { echo "no main window"; exit 1; }
until_ok -- eval '_probe_is 80 60 "#0E1734"'
xdotool mousemove 128 420 click 1        # Neues Spiel
python3 "$ZIRP_PLAYER" "$out/trace" "$(scaled 10)" > "$out/score"
wait_window '^Highscore-Eingabe:$' >/dev/null || { echo "no name entry"; exit 1; }
xdotool mousemove 20 20                  # over the disabled main window
xdotool key Return                       # nothing typed yet
wait_window '^-=Achtung=-$' >/dev/null && echo shown > "$out/box"
xdotool key Return
wait_no_window '^-=Achtung=-$' && echo closed > "$out/box_closed"
xdotool type --delay 50 Zora
xdotool key Return
until_ok 10 -- grep -q ',Zora' "$scores" && echo named > "$out/named"
end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 300 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
expect_gt "a game with a score ends" "$(cat "$work/score" 2>/dev/null || echo 0)" 0
expect_eq "Enter on the empty name shows the box" "$(cat "$work/box" 2>/dev/null)" shown
expect_eq "Enter closes the box" "$(cat "$work/box_closed" 2>/dev/null)" closed
expect_eq "the name typed after the box reaches the name entry" "$(cat "$work/named" 2>/dev/null)" named
exit $fail
