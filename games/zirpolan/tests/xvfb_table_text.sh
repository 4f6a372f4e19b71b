#!/bin/bash
# ZIRP2001 under Xvfb: the high-score window shows the names of the score file
# as they stand, as its labels do on Windows, also a name that looks like markup
# ("<font color=red>Rot</font>", typed by a player or written by another
# program): white letters in its row, nothing red.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
scores="$XDG_DATA_HOME/qmv/windows/ZIRPOLAN.INI"
mkdir -p "$(dirname "$scores")"
{ printf '[Highscore]\r\n'; for i in 1 2 3 4 5 6 7 8 9 10; do printf '%-5d,<font color=red>Rot</font>\r\n' $((600 - 50 * i)); done; } > "$scores"
"$program" >"$out/log" 2>&1 & pid=$!
wait_window '^Quarnibold$' >/dev/null || { echo "no main window"; exit 1; }
until_ok -- eval '_probe_is 80 60 "#0E1734"'
xdotool mousemove 264 458 click 1        # Highscore
wait_window '^Highscore \(Quarnibold\) :$' >/dev/null || { echo "no table"; exit 1; }
# the name label of row 1 (panel at 80, 60 on the 800 x 600 screen)
until_ok -- eval 'import -window root -crop 361x25+184+148 +repage "$out/row.png" 2>/dev/null &&
    [ "$(convert "$out/row.png" -fx "r>0.9&&g>0.9&&b>0.9" -format "%[fx:int(mean*w*h)]" info:)" -gt 20 ]'
convert "$out/row.png" -fx "r>0.9&&g>0.9&&b>0.9" -format "%[fx:int(mean*w*h)]" info: > "$out/white"
convert "$out/row.png" -fx "r>0.7&&g<0.3&&b<0.3" -format "%[fx:int(mean*w*h)]" info: > "$out/red"
end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
GAME_WAIT=15 xvfb_exec 120 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
expect_gt "the name is white letters" "$(cat "$work/white" 2>/dev/null || echo 0)" 20
expect_eq "nothing of the name is red" "$(cat "$work/red" 2>/dev/null)" 0
exit $fail
