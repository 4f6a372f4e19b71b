#!/bin/bash
# ZIRP2001 under Xvfb with the server's own key repeat: Down held in a game
# is one fast drop while it is held, the repeated presses leave it on, and it
# ends once, at the real release (the program's trace of the keys it acted on).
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
# traced "keydown|keyup VK step=N": the keys the game acted on
acted() { grep -c "^[0-9]* $1 40 " "$out/trace" 2>/dev/null; }
repeated() { [ "$(acted keydown)" -ge 4 ]; }
released() { [ "$(acted keyup)" -ge 1 ]; }
QMV_TRACE="$out/trace" "$program" & pid=$!
win=$(wait_window '^Quarnibold$') || { echo "no main window"; exit 1; }
until_ok -- eval '_probe_is 80 60 "#0E1734"'
# Neues Spiel: the first piece shows in the field at (456, 92)
xdotool mousemove 128 420 click 1
until_ok -- bright 456 92 200 400 60 || { echo "no game"; exit 1; }
xdotool keydown Down
# held until the server has repeated the key three times
until_ok -- repeated || echo "no key repeat from the server: $(acted keydown) key downs"
acted keyup > "$out/ups_held"
xdotool keyup Down
until_ok -- released
# the program's own timer may still hold a release: it comes at once or not at all
until_ok 5 -- eval '[ "$(acted keyup)" -ge 2 ]'
acted keyup > "$out/ups"
grep -m1 "keydown 40 step=" "$out/trace" | grep -o 'step=[0-9]*' > "$out/first_down"
kill $pid; wait $pid 2>/dev/null
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 150 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/trace" 2>/dev/null; exit 1; }
expect_eq "no key-up while Down is held" "$(cat "$work/ups_held")" 0
expect_eq "one key-up, at the release" "$(cat "$work/ups")" 1
expect_eq "the first press starts the fast drop" "$(cat "$work/first_down")" step=19
[ $fail = 0 ] || cat "$work/trace"
exit $fail
