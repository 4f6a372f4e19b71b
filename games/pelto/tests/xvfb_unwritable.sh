#!/bin/bash
# The English Pelto under Xvfb with its registry folder ($XDG_CONFIG_HOME/qmv)
# read-only. A game of one-cell blocks dropped until it ends enters the empty
# table: after the name prompt one box names the registry file's native path and
# "Permission denied", then the table shows the new entry in blue; its OK and
# the exit add no second box, the program ends with 0 and nothing is stored.
# A second run that only exits reports the settings it could not write the same
# way. Two more runs end by signals: SIGTERM and SIGHUP that come together (the
# program stopped while both are sent), and SIGTERM, then SIGTERM again once
# the settings box shows: the second signal ends that box as at its close, exit
# code 0 (the program's trace shows the box once). As root (who passes every
# permission check) the program runs as "nobody".
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"
game_need xclip
mkdir -p "$XDG_CONFIG_HOME/qmv"
game_as_nobody "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$HOME"
chmod 555 "$XDG_CONFIG_HOME/qmv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"
program="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"
# blue FILE: pixels of text drawn in blue
blue() { convert "$1" -fx "(b > 0.6 && r < 0.3 && g < 0.3) ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null; }
table_blue() { import -window "$table" "$out/table.png" && [ "$(blue "$out/table.png")" -gt 30 ]; }
# a one-cell game runs: blocks in the 5 x 15 well of 26 x 22 cells at (243, 33)
# of the client area (the 9 x 17 well around it stays empty until a game starts)
falling() { [ "$(coloured $((cx + 243)) $((cy + 33)) 130 330)" -gt 200 ]; }
prompt_shows() { prompt=$(windows '^High Scores$' | head -1); [ -n "$prompt" ]; }

# Run 1: a game of one-cell blocks, each dropped at once, until it ends and
# enters the table.
game_start "$program" "$out/program.log"
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
started=
for try in 1 2 3; do
    menu b 1 && until_ok -- falling && { started=yes; break; }
done
[ -n "$started" ] || { echo "run1: no one-cell game" >> "$out/program.log"; import -window root "$out/no-game.png"; }
prompt=
end=$((SECONDS + 150))
while [ -n "$started" ] && [ $SECONDS -lt $end ] && ! prompt_shows; do
    xdotool key Down
    sleep 0.15
done
echo "${prompt:+prompt}" > "$out/prompt"
if [ -n "$prompt" ]; then
    xdotool windowfocus --sync "$prompt"
    xdotool type Tester
    xdotool key Return
    copy_box score
    table=$(wait_window '^High Scores$' "$prompt")
    if [ -n "$table" ]; then
        until_ok -- table_blue
        xdotool windowfocus --sync "$table"
        xdotool key Return
        wait_no_window '^High Scores$'
        windows '^High Scores$' | wc -l > "$out/table-open"
        # the main window's menu opens again: a box would hold the program
        menu g Escape || echo "run1: the menu does not open after the table" >> "$out/program.log"
        import -window root "$out/after-ok.png"
    fi
    boxes | wc -l > "$out/after-ok"
fi
finish run1
# Run 2: start and exit.
game_start "$program" "$out/program.log"
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
finish run2 settings
# Runs 3 and 4: the exit sequence's box ended by a second signal.
trace="$out/trace"
signalled() {   # NAME SECOND-WHEN FIRST SECOND
    : > "$trace"
    QMV_TRACE="$trace" game_start "$program" "$out/program.log"
    main_window || { echo "$1: no window" >> "$out/program.log"; kill -KILL $pid; return 1; }
    if [ "$2" = together ]; then
        signals_together $pid "$3" "$4"
    else
        kill -"$3" $pid
        until_ok -- grep -q ' box Pelto 2000: ' "$trace"
        kill -"$4" $pid
    fi
    # no further signal: one would end the box by itself
    until_ok -- _ended $pid || { echo "$1: still running" >> "$out/program.log"; kill -KILL $pid; }
    wait $pid; echo $? > "$out/$1.exit"
    grep -c ' box Pelto 2000: Cannot save' "$trace" > "$out/$1.boxes"
}
touch "$trace"; chmod 666 "$trace"
signalled run3 together TERM HUP
signalled run4 at-box TERM TERM
touch "$out/done"
INNER

XVFB_SECONDS=400 xvfb_run_inner done "$work" "$program"

file="$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"
message="Cannot save settings and high scores to $file: Permission denied"
expect_eq "game over reaches the name prompt" "$(cat "$work/prompt")" "prompt"
expect_eq "score box names file and cause" "$(grep -cxF "$message" "$work/score.txt")" 1
# the new entry in blue: pixels of the row drawn in blue text
blue=$(convert "$work/table.png" -fx "(b > 0.6 && r < 0.3 && g < 0.3) ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
expect_gt "table shows the entry in blue" "${blue:-0}" 30
expect_eq "OK closes the table" "$(cat "$work/table-open")" 0
expect_eq "OK of the table adds no box" "$(cat "$work/after-ok")" 0
expect_eq "run 1 exit code" "$(cat "$work/run1.exit")" 0
expect_eq "settings box names file and cause" "$(grep -cxF "$message" "$work/settings.txt")" 1
expect_eq "run 2 exit code" "$(cat "$work/run2.exit")" 0
for run in run3 run4; do
    expect_eq "$run: the second signal ends the settings box, exit code" "$(cat "$work/$run.exit")" 0
    expect_eq "$run: the settings box shown once" "$(cat "$work/$run.boxes")" 1
done
expect_eq "nothing stored" "$(find "$XDG_CONFIG_HOME" -type f | wc -l)" 0
[ $fail = 0 ] || cat "$work/program.log"
if [ -n "${QMVRUN_SHOTS:-}" ]; then cp "$work"/*.txt "$QMVRUN_SHOTS"/ 2>/dev/null; fi
exit $fail
