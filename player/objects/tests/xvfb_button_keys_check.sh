#!/bin/bash
# Enter on a focused button under Xvfb: each page's first button is the first
# of its tab order, so it has the focus when the page shows. Return presses page 1's
# "Weiter" (page 2 shows), keypad Enter page 2's "Vor" (page 3 shows), both
# although Enter is an exit key; on page 3, which has no button, Return ends
# QMVRUN with 0. Exit keys by the book's ExitKeys, one run per row on a page
# without buttons: Ctrl+C (0x4) and Ctrl+X (0x8) end QMVRUN with 0, C alone,
# Ctrl+keypad 3 and Ctrl+F9 do not; with Enter alone (0x1) Esc does not end
# it, Return does; with none (0) Esc does not. Judged by the pages' colours
# and the exit status.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# Three 640 x 480 pages at (192, 144); Enter and Esc are exit keys (3).
cat > "$work/tasten.json" <<'JSON'
{"options": {"Title": "Tasten", "Flags": "0x10A", "ExitKeys": 3, "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [1, 9],
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [20, 400, 180, 440],
                "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
               {"Kind": "Schalter", "Id": 9, "Rect": [240, 400, 400, 440], "data": {"Caption": "&Nichts"}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x40A040"}, "tabOrder": [2, 9],
   "objects": [{"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 180, 440],
                "data": {"Caption": "&Vor", "actions": [{"Code": 11, "Param": 3, "Enabled": true}]}},
               {"Kind": "Schalter", "Id": 9, "Rect": [240, 400, 400, 440], "data": {"Caption": "&Nichts"}}]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0x2040C0"}}]}
JSON
xvfb_book "$zqvmake" tasten
for keys in 0 1 4 8; do
    printf '{"options": {"Title": "Ende%s", "ExitKeys": %s, "Rect": [0, 0, 640, 480]},
      "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}}]}\n' "$keys" "$keys" > "$work/ende$keys.json"
    xvfb_book "$zqvmake" "ende$keys"
done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
until_window '^Tasten$'
xdotool mousemove 700 600
until_is 700 600 "#E0E0E0" && echo shown > "$out/first"
xdotool key Return
until_is 700 600 "#40A040" && echo reached > "$out/return"
import -window root "$out/keys2.png"
xdotool key KP_Enter
until_is 700 600 "#C04020" && echo reached > "$out/kp_enter"
xdotool key Return
( sleep "$wait_seconds"; kill "$pid" 2>/dev/null ) & guard=$!
wait "$pid"; echo $? > "$out/exit"
kill $guard 2>/dev/null

# Exit keys: BOOK KEY per row; "ends CODE" or "stays" (alive once the screen
# has kept still for a second after the key).
for row in 4:ctrl+c 4:c 4:ctrl+KP_3 8:ctrl+x 8:ctrl+F9 1:Escape 1:Return 0:Escape; do
    "$program" "$out/ende${row%%:*}.zqv" & pid=$!
    until_window "^Ende${row%%:*}\$"
    until_is 700 600 "#E0E0E0"
    xdotool key "${row#*:}"
    screen_still 1000
    if kill -0 $pid 2>/dev/null; then
        echo "$row stays" >> "$out/exitkeys"
        kill $pid; wait $pid 2>/dev/null
    else
        wait $pid; echo "$row ends $?" >> "$out/exitkeys"
    fi
done
echo done > "$out/exitkeys.done"
INNER
XVFB_SECONDS=180 xvfb_run_inner exitkeys.done "$program" "$work/tasten.zqv" "$work"

expect_eq "page 1 shows with its focused button" "$(cat "$work/first" 2>/dev/null)" "shown"
expect_eq "Return presses the focused button: page 2" "$(cat "$work/return" 2>/dev/null)" "reached"
expect_eq "keypad Enter presses the focused button: page 3" "$(cat "$work/kp_enter" 2>/dev/null)" "reached"
expect_eq "Return without a button ends QMVRUN with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
expect_eq "exit keys by ExitKeys" "$(tr '\n' ' ' < "$work/exitkeys" 2>/dev/null)" \
    "4:ctrl+c ends 0 4:c stays 4:ctrl+KP_3 stays 8:ctrl+x ends 0 8:ctrl+F9 stays 1:Escape stays 1:Return ends 0 0:Escape stays "
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
