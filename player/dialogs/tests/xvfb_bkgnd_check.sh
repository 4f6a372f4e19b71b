#!/bin/bash
# QMVRUN's background dialog, opened from a slide window's configuration, once
# without and once with a window manager (openbox): the wheel over its
# drop-down list of fill kinds leaves the list as it is while another control
# has the focus, as the wheel reaches the focused control only; the colour
# dialog it opens gives the keyboard back to it when cancelled.
# Usage: xvfb_bkgnd_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb,
# openbox or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v openbox >/dev/null && command -v xwininfo >/dev/null || { echo "skip: openbox or xwininfo missing"; exit 77; }
xvfb_setup "$program"
source "$(dirname "$0")/../../slideshow/tests/dia-pictures.sh"
dia_pictures "$work/bilder"
cat > "$work/dia.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xF0E8E0"}, "objects": [
  {"Kind": 16, "Id": 10, "Rect": [20, 20, 620, 200], "data": {"PictureFolder": "E:\\bilder"}},
  {"Kind": "Schalter", "Id": 22, "Rect": [20, 270, 200, 306],
   "data": {"Caption": "&Einstellen", "actions": [{"Code": 51, "TargetId": 10, "Enabled": true}]}}
 ]}]}
JSON
make_book "$zqvmake" "$work/dia.json" "$work/dia.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4"
qmvrun_window_manager "$wm"
"$program" "$book" & pid=$!
frame=$(shown_window '^QMV Demo$')
xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame"
eval "$(client_geometry "$frame")"
# "Einstellen" by the mouse, then the configuration's "Hintergrund" (dialog units 11, 192, 50 x 14).
xdotool mousemove $((X + 110)) $((Y + 288)) click 1
dialog=$(shown_window '^Diashow konfigurieren$')
screen_still
eval "$(client_geometry "$dialog")"
xdotool mousemove $((X + 54)) $((Y + 323)) click 1
bkgnd=$(shown_window '^Hintergrund$')
screen_still
eval "$(client_geometry "$bkgnd")"
# The fill kinds' list is focused when the dialog opens; Tab takes the focus on.
xdotool key Tab
combo="160 24 $((X + 12)) $((Y + 38))"
# The pointer rests on the list first: its hover look is no change.
xdotool mousemove $((X + 85)) $((Y + 50)); screen_still
before=$(region $combo)
xdotool click 5; screen_still
echo "$wm-wheel $([ "$(region $combo)" = "$before" ] && echo kept || echo changed)" >> "$out/probes"
# "Farben..." has the focus: Return opens the colour dialog, Escape cancels it, and the
# next Escape closes the background dialog. The pointer rests outside every window.
xdotool mousemove 2 2
xdotool key Return
shown_window '^Farbauswahl$' >/dev/null
screen_still
xdotool key Escape
until_gone '^Farbauswahl$'
screen_still
xdotool key Escape
until_gone '^Hintergrund$'
echo "$wm-owner $(xdotool search --onlyvisible --name '^Hintergrund$' >/dev/null && echo open || echo closed)" >> "$out/probes"
if xdotool search --onlyvisible --name '^Hintergrund$' >/dev/null; then
    focus_window '^Hintergrund$'; xdotool key Escape; until_gone '^Hintergrund$'
fi
focus_window '^Diashow konfigurieren$'
xdotool key Escape
until_gone '^Diashow konfigurieren$'
focus_window '^QMV Demo$'
qmvrun_quit $pid "$out/$wm.exit"
echo done >> "$out/$wm.done"
INNER
for wm in none openbox; do
    XVFB_SECONDS=120 xvfb_run_inner "$wm.done" "$program" "$work/dia.zqv" "$work" "$wm"
    line() { grep "^$wm-$1 " "$work/probes" | cut -d' ' -f2-; }
    expect_eq "$wm: the wheel leaves the unfocused list of fill kinds alone" "$(line wheel)" "kept"
    expect_eq "$wm: Escape after the cancelled colour dialog closes the background dialog" "$(line owner)" "closed"
    expect_eq "$wm: exit code" "$(cat "$work/$wm.exit" 2>/dev/null)" "0"
done
exit $fail
