#!/bin/bash
# ZIRP2001 under Xvfb with the server's own key repeat: Down held in a game
# is one fast drop while it is held, the repeated presses leave it on, and it
# ends once, at the real release, or when another window takes the keys (the
# program's trace of the keys it acted on).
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
# bright X Y W H MIN: the largest red or green value inside a screen rectangle is above MIN
bright() {
    [ "$(import -window root -crop "$3x$4+$1+$2" +repage png:- 2>/dev/null |
        convert - -format "%[fx:int(255*max(maxima.r,maxima.g))]" info:)" -gt "$5" ]
}
QMV_TRACE="$out/trace" "$program" & pid=$!
win=$(wait_window '^Quarnibold$') || { echo "no main window"; exit 1; }
until_ok -- eval '_probe_is 80 60 "#0E1734"'
# Neues Spiel: the first piece shows in the field at (456, 92)
xdotool mousemove 128 420 click 1
until_ok -- bright 456 92 200 400 60 || { echo "no game"; exit 1; }
# traced "keydown|keyup VK step=N": the keys the game acted on
hold_key "$out/trace" Down 40 "$out/ups"
grep -m1 "keydown 40 step=" "$out/trace" | grep -o 'step=[0-9]*' > "$out/first_down"
# Down held while another window takes the keys, and released there: the
# fast drop ends when the keys go, as at the release.
xmessage -geometry +600+520 anderes & other_pid=$!
other=$(wait_window '^xmessage$') || { echo "no other window"; exit 1; }
xdotool windowfocus --sync "$win"
downs=$(traced "$out/trace" keydown 40)
xdotool keydown Down
until_ok -- _traced_at_least "$out/trace" keydown 40 $((downs + 1))
grep "keydown 40 step=" "$out/trace" | tail -1 | grep -o 'step=[0-9]*' > "$out/held_down"
xdotool windowfocus --sync "$other"
until_ok -- _traced_at_least "$out/trace" keys lost 1
xdotool keyup Down
xdotool windowfocus --sync "$win"
# V (the preview, twice) traces the step in force back in the game.
xdotool key v
until_ok -- _traced_at_least "$out/trace" keydown 86 1
xdotool key v
grep -m1 "keydown 86 step=" "$out/trace" | grep -o 'step=[0-9]*' > "$out/back"
grep -m1 "keyup 40 step=" "$out/trace" | grep -o 'step=[0-9]*' > "$out/level_step"
kill $other_pid
end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 150 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/trace" 2>/dev/null; exit 1; }
expect_held_once "$work/ups"
expect_eq "the first press starts the fast drop" "$(cat "$work/first_down")" step=19
expect_eq "Down pressed again: a fast drop" "$(cat "$work/held_down")" step=19
expect_eq "back after the keys were lost: the level's step again" "$(cat "$work/back")" "$(cat "$work/level_step")"
[ $fail = 0 ] || cat "$work/trace"
exit $fail
