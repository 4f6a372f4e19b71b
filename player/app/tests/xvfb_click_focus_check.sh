#!/bin/bash
# QMVRUN under Xvfb, once without and once with a window manager (openbox), the
# frame holding the focus: a click on the page leaves the keyboard focus where
# it was unless it hits an object without a window of its own, which gives the
# focus to the page. With the focus in a list box of pages, a click on an empty
# place, on a video (MCI) or on a DirectShow window, and then Down, still step
# the list (page 2 shows); after a click on a text Down steps nothing (judged by
# the player's trace, QMV_TRACE).
# Usage: xvfb_click_focus_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb,
# openbox, ffmpeg or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v openbox >/dev/null && command -v xwininfo >/dev/null || { echo "skip: openbox or xwininfo missing"; exit 77; }
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
xvfb_setup "$program"
ffmpeg -y -loglevel error -f lavfi -i color=c=red:s=160x120:d=2 -c:v mjpeg "$work/film.avi" || { echo "ffmpeg failed"; exit 1; }

# Page 1: the list of pages 1 and 2 at (20, 200), its first row "Eins" at y 208;
# the DirectShow window (kept at its rectangle) at (300, 20), the video at
# (300, 160), a text at (300, 300); nothing at (550, 420).
cat > "$work/fokus.json" <<'JSON'
{"options": {"Title": "Fokus", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "Listenfenster", "Id": 1, "Rect": [20, 200, 200, 300],
     "data": {"Flags": "0x5", "PageIds": [1, 2], "BackColor": "0xFFFFFF"}},
    {"Kind": "DirectShow", "Id": 2, "Rect": [300, 20, 460, 140], "data": {"Flags": "0x3002", "Path": "E:\\film.avi"}},
    {"Kind": "Video", "Id": 4, "Rect": [300, 160, 460, 280], "data": {"FileName": "E:\\film.avi"}},
    {"Kind": "Text", "Id": 3, "Rect": [300, 300, 460, 340], "data": {"Text": "Text"}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [
    {"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 60],
     "data": {"Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" fokus

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4"
qmvrun_window_manager "$wm"
trace="$out/$wm.trace"
built() { traced "$trace" ' page '; }
QMV_TRACE="$trace" "$program" "$book" & pid=$!
frame=$(shown_window '^Fokus$')
xdotool windowactivate --sync "$frame" 2>/dev/null
eval "$(client_geometry "$frame")"
# step NAME PX PY: the focus into the list (its current row), a click at page
# (PX, PY), then Down; "NAME stepped" when page 2 came, and back to page 1 (Alt+Z).
step() {
    local n
    # both films show their picture
    until_not $((X + 380)) $((Y + 80)) "#E0E0E0"
    until_not $((X + 380)) $((Y + 220)) "#E0E0E0"
    screen_still
    n=$(built)
    xdotool mousemove $((X + 60)) $((Y + 208)) click 1; screen_still
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1; screen_still
    xdotool key Down
    screen_still
    if [ "$(built)" -gt "$n" ]; then
        echo "$1 stepped" >> "$out/$wm.steps"
        xdotool key alt+z
        until_traced "$trace" ' page ' $((n + 2))
    else
        echo "$1 stayed" >> "$out/$wm.steps"
    fi
}
until_traced "$trace" ' page ' 1
step empty 550 420
step video 380 220
step directshow 380 80
step text 320 310
qmvrun_quit $pid "$out/$wm.exit"
INNER

for wm in none openbox; do
    xvfb_run_inner "$wm.exit" "$program" "$work/fokus.zqv" "$work" "$wm"
    expect_eq "$wm: Down after a click on an empty place, the video, the DirectShow window, a text" \
        "$(tr '\n' ' ' < "$work/$wm.steps" 2>/dev/null)" "empty stepped video stepped directshow stepped text stayed "
    expect_eq "$wm: Esc ends with 0" "$(cat "$work/$wm.exit")" "0"
done
[ $fail -eq 0 ] || { cat "$work"/*.trace; cat "$work/log"; }
exit $fail
