#!/bin/bash
# Two ways out of the real Qwerfo under Xvfb with a window manager (openbox):
# - "readonly": the data folder ($XDG_DATA_HOME, as in a read-only home) lets
#   no folder be made; the quit button's exit tells the settings, the save of
#   the running game and the hall of fame in three boxes, each naming
#   "Permission denied" (the folder's cause, not the write's "No such file or
#   directory"); the program ends with 0;
# - "together" and "at-box": the same folder, the program ended by signals:
#   SIGTERM and SIGHUP that come together (the program stopped while both are
#   sent), and SIGTERM, then SIGTERM again once the first box shows and waits.
#   The second signal ends the box that shows as at its close, and the boxes
#   that follow end at once: exit code 0, the program's trace shows each of the
#   three boxes once;
# - "splash": Alt+F4 on the splash ends the program with 0 through its exit
#   sequence (the hall of fame written), the game window not shown while Alt
#   is held (the program's trace: the splash closed, never left). A run whose splash left
#   by its timer before the keys came (a loaded machine) is tried again until a
#   deadline that stretches with the machine's slowness.
# As root (who passes every permission check) the program runs as "nobody".
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
game_need openbox wmctrl xclip
game_as_nobody "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$HOME"
chmod 777 "$work"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
wm_start || { echo "no window manager" >> "$out/program.log"; exit 1; }
boxes() { dialogs '^Quaderwerfer$' "$splash"; }
_a_box() { [ -n "$(boxes)" ]; }

# read-only: the splash left by a click, the quit button at (L + 520, T + 360)
# with the board at (272, 144) of the 1024 x 768 screen; the boxes copied
chmod 555 "$XDG_DATA_HOME"
game_start "$program" "$out/program.log"
splash=$(wait_window '^Quaderwerfer$') || { echo "no splash" >> "$out/program.log"; exit 1; }
xdotool mousemove 512 384 click 1
wait_window '^Quader Werfer$' >/dev/null || { echo "no game" >> "$out/program.log"; exit 1; }
xdotool mousemove 792 504 click 1
for n in 1 2 3; do
    box=$(until_ok -- _a_box && boxes | head -1) || { echo none > "$out/box$n.txt"; break; }
    box_text "$box" "$out/box$n.txt" click || true
done
wait_exit $pid "$out/readonly.exit"

# together, at-box: the exit sequence's boxes ended by a second signal
trace="$out/trace"
signalled() {   # NAME FIRST SECOND
    : > "$trace"
    QMV_TRACE="$trace" game_start "$program" "$out/program.log"
    splash=$(wait_window '^Quaderwerfer$') || { echo "$1: no splash" >> "$out/program.log"; kill -KILL $pid; return 1; }
    if [ "$1" = together ]; then
        signals_together $pid "$2" "$3"
    else
        kill -"$2" $pid
        # the first signal's exit sequence shows its box as ever: it waits
        until_ok -- grep -q ' box Quaderwerfer: ' "$trace"
        until_ok -- _a_box
        kill -"$3" $pid
    fi
    # no further signal: one would end a box by itself
    until_ok -- _ended $pid || { echo "$1: still running" >> "$out/program.log"; kill -KILL $pid; }
    wait $pid; echo $? > "$out/$1.exit"
    grep -c ' box Quaderwerfer: ' "$trace" > "$out/$1.boxes"
}
touch "$trace"; chmod 666 "$trace"
signalled together TERM HUP
signalled at-box TERM TERM
chmod 755 "$XDG_DATA_HOME"

# splash: Alt+F4 before its timer. The keys go in one run of xdotool as soon
# as the splash shows; a try whose splash left by its timer first (the trace
# says so: a loaded machine) is tried again until the deadline.
end=$((SECONDS + $(scaled 120)))
tries=0
while :; do
    tries=$((tries + 1))
    rm -rf "${XDG_DATA_HOME:?}"/* "$out/trace"
    touch "$out/trace"; chmod 666 "$out/trace"
    export QMV_TRACE="$out/trace"
    game_start "$program" "$out/program.log"
    unset QMV_TRACE
    splash=$(wait_window '^Quaderwerfer$') || { echo "no splash" >> "$out/program.log"; exit 1; }
    # Alt held a moment as a hand does
    xdotool windowfocus --sync "$splash" keydown alt sleep 0.5 key F4 keyup alt 2>/dev/null
    wait_exit $pid "$out/splash.exit"
    grep -q 'splash leaves: timer' "$out/trace" && [ $SECONDS -lt $end ] || break
done
echo "$tries" > "$out/splash.tries"
cp "$out/trace" "$out/splash.trace"
find "$XDG_DATA_HOME" -name Qwerfo.hig -printf '%s\n' > "$out/splash.hig"
touch "$out/done"
INNER
unset QMV_TRACE
XVFB_SECONDS=300 xvfb_run_inner done "$work" "$program"

expect_eq "read-only: exit code" "$(cat "$work/readonly.exit")" 0
for n in 1 2 3; do
    text=$(tr '\n' ' ' < "$work/box$n.txt")
    expect_eq "read-only: box $n names the folder's cause ($text)" \
        "$(grep -c 'Permission denied' "$work/box$n.txt")" 1
    expect_eq "read-only: box $n names no missing file" "$(grep -c 'No such file' "$work/box$n.txt")" 0
done
expect_eq "read-only: the boxes name the settings, the save and the hall of fame" \
    "$(cat "$work"/box[123].txt | grep -o 'qw15\.ini\|qw\.g31\|Qwerfo\.hig' | sort | tr '\n' ' ')" \
    "Qwerfo.hig qw.g31 qw15.ini "
for run in together at-box; do
    expect_eq "$run: the second signal ends the boxes, exit code" "$(cat "$work/$run.exit")" 0
    expect_eq "$run: each of the three boxes shown once" "$(cat "$work/$run.boxes")" 3
done
expect_eq "splash: Alt+F4 ends with 0" "$(cat "$work/splash.exit")" 0
expect_eq "splash: the keys came before the splash's timer" "$(grep -c 'splash leaves: timer' "$work/splash.trace")" 0
expect_eq "splash: closed" "$(grep -c 'splash closed' "$work/splash.trace")" 1
# leaving is what shows the game window
expect_eq "splash: never left for the game, the game window not shown while Alt is down" \
    "$(grep -c 'splash leaves' "$work/splash.trace")" 0
echo "splash: $(cat "$work/splash.tries" 2>/dev/null) tries"
expect_eq "splash: the exit sequence wrote the hall of fame" "$(cat "$work/splash.hig")" 3348
[ $fail = 0 ] || { cat "$work/program.log"; echo "the splash run's trace:"; cat "$work/splash.trace"; }
exit $fail
