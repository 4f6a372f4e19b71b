#!/bin/bash
# QMVRUN on a slide window, once without and once with a window manager
# (openbox), the frame holding the focus: the list box takes only the left
# button, as a list box does, so a right or middle press selects no cell and a
# right double click opens no viewer, and Ctrl+A, which a list box does not
# know, selects nothing; a button's hot key pressed there runs the button once; the wheel turns no drop-down list of
# the configuration dialog that has no focus; the show turns one picture per
# double click, whose second press is a double click and no button press
# (judged by the player's own trace, QMV_TRACE).
# Usage: xvfb_dia_mouse.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb,
# openbox or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v openbox >/dev/null && command -v xwininfo >/dev/null || { echo "skip: openbox or xwininfo missing"; exit 77; }
xvfb_setup "$program"
source "$(dirname "$0")/dia-pictures.sh"
dia_pictures "$work/bilder"
# The list at page (20, 20) holds three cells of 96 x 96; selected cells get a
# frame in SelectionColor (magenta) 2 pixels inside. The viewer covers the screen.
cat > "$work/dia.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xF0E8E0"}, "objects": [
  {"Kind": 16, "Id": 10, "Rect": [20, 20, 620, 200],
   "data": {"PictureFolder": "E:\\bilder", "SelectionColor": "0xFF00FF", "ViewerColor": "0x00FFFF",
            "PageTime": 600000}},
  {"Kind": "Schalter", "Id": 20, "Rect": [20, 220, 200, 256],
   "data": {"Caption": "&Alle", "actions": [{"Code": 48, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 21, "Rect": [220, 220, 400, 256],
   "data": {"Caption": "&Start", "actions": [{"Code": 52, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 22, "Rect": [20, 270, 200, 306],
   "data": {"Caption": "&Einstellen", "actions": [{"Code": 51, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 23, "Rect": [220, 270, 400, 306],
   "data": {"Caption": "&Kopie", "actions": [{"Code": 72, "TargetId": 10, "Enabled": true}]}}
 ]}]}
JSON
make_book "$zqvmake" "$work/dia.json" "$work/dia.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4"
qmvrun_window_manager "$wm"
QMV_TRACE="$out/$wm.trace" "$program" "$book" & pid=$!
frame=$(shown_window '^QMV Demo$')
xdotool windowactivate --sync "$frame" 2>/dev/null
# The first cell's frame place, found from the page's own corner: page (20, 20) + 2.
eval "$(client_geometry "$frame")"
cx=$((X + 20 + 2)); cy=$((Y + 20 + 48)); mid=$((X + 20 + 48))
until_not $((X + 20 + 48)) $((Y + 20 + 48)) "#C0C0C0"
screen_still
probes "$wm-start" $cx $cy
# Right, then middle press on the first cell; then a right double click on the second.
xdotool mousemove $mid $cy click 3; screen_still
probes "$wm-right" $cx $cy
xdotool click 2; screen_still
probes "$wm-middle" $cx $cy
xdotool mousemove $((mid + 96)) $cy click --repeat 2 --delay 80 3; screen_still
probes "$wm-after" 5 5
xdotool mousemove $mid $cy click 1; screen_still
probes "$wm-left" $cx $cy
# Ctrl+A selects no more cells: the second stays unframed.
xdotool key ctrl+a; screen_still
probes "$wm-ctrl-a" $((cx + 96)) $cy
# A hot key with the list focused: a second run would follow the first at once.
xdotool key alt+k
until_traced "$out/$wm.trace" ' run .*code=72 ' 1
sleep 1
# The configuration dialog, the focus in its picture list: the wheel over the
# transition's drop-down list (at dialog units 47, 130) leaves it as it is.
# The buttons by the mouse: a key held long on a loaded machine repeats.
button() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
button 110 238; screen_still; button 110 288
dialog=$(shown_window '^Diashow konfigurieren$')
screen_still
eval "$(client_geometry "$dialog")"
combo="140 16 $((X + 75)) $((Y + 213))"
# The pointer rests on the field first: its hover look is no change.
xdotool mousemove $((X + 140)) $((Y + 220)); screen_still
before=$(region $combo)
xdotool click 5; screen_still
echo "$wm-wheel $([ "$(region $combo)" = "$before" ] && echo kept || echo changed)" >> "$out/probes"
xdotool key Escape
until_gone '^Diashow konfigurieren$'
eval "$(client_geometry "$frame")"
# The show: one double click turns once; a right double click turns back once.
button 310 238
until_not 512 384 "#000000"
xdotool mousemove 600 600 click --repeat 2 --delay 80 1
until_traced "$out/$wm.trace" ' dia shown index=' 2
# a second turn would come at once: a second click of its own waits for it
sleep 1
xdotool click --repeat 2 --delay 80 3
until_traced "$out/$wm.trace" ' dia shown index=' 3
sleep 1
xdotool key Escape
until_is $((X + 10)) $((Y + 470)) "#E0E8F0"
qmvrun_quit $pid "$out/$wm.exit"
echo done >> "$out/$wm.done"
INNER
for wm in none openbox; do
    rm -f "$work/done"
    XVFB_SECONDS=120 xvfb_run_inner "$wm.done" "$program" "$work/dia.zqv" "$work" "$wm"
    line() { grep "^$wm-$1 " "$work/probes" | cut -d' ' -f2-; }
    expect_eq "$wm: no cell selected at the start" "$(line start)" "#C0C0C0"
    expect_eq "$wm: a right press selects no cell" "$(line right)" "#C0C0C0"
    expect_eq "$wm: a middle press selects no cell" "$(line middle)" "#C0C0C0"
    expect_eq "$wm: a right double click opens no viewer" "$(line after)" "#000000"
    expect_eq "$wm: a left click selects the cell" "$(line left)" "#FF00FF"
    expect_eq "$wm: Ctrl+A selects no other cell" "$(line ctrl-a)" "#C0C0C0"
    expect_eq "$wm: a hot key with the list focused runs its button once" \
        "$(grep -c ' run .*code=72 ' "$work/$wm.trace")" 1
    expect_eq "$wm: the wheel leaves an unfocused drop-down list alone" "$(line wheel)" "kept"
    turns=$(awk '$2 == "dia" && $3 == "shown" { printf "%s ", $4 }' "$work/$wm.trace")
    expect_eq "$wm: a double click turns once, a right double click back once" "$turns" \
        "index=0 index=1 index=0 "
    expect_eq "$wm: exit code" "$(cat "$work/$wm.exit" 2>/dev/null)" "0"
done
exit $fail
