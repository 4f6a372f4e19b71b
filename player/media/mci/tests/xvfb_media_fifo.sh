#!/bin/bash
# A sound and a film whose paths hold a FIFO, checked on QMVRUN under Xvfb:
# the film's page shows the MCI box with "Die Datei ist keine gewöhnliche
# Datei." and the native path, the sound (whose open failures go to standard
# error) says the path and the same cause there, never "not found"; the player
# does not hang on the FIFOs (also those of two DirectShow objects, a film and
# an MP3, which fail without a word as their missing files do), leaves them
# as they were and ends with 0 on Esc.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
# A desktop session has its runtime folder; without one Qt says so on every start.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkfifo "$work/ton.wav" "$work/film.avi" "$work/dxfilm.mpg" "$work/dxlied.mp3"
cat > "$work/rohr.json" <<'JSON'
{"options": {"Title": "Rohr", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "Video", "Id": 2, "Rect": [300, 100, 460, 220],
     "data": {"Flags": "0x1005", "FileName": "E:\\film.avi", "DeviceType": -1, "MediaFlags": "0x10"}},
    {"Kind": "Sound", "Id": 3, "Rect": [20, 200, 53, 234], "data": {"Flags": "0x1004", "FileName": "E:\\ton.wav"}},
    {"Kind": "DirectShow", "Id": 5, "Rect": [300, 240, 460, 360], "data": {"Flags": "0x3000", "Path": "E:\\dxfilm.mpg"}},
    {"Kind": "DirectShow", "Id": 6, "Rect": [100, 240, 200, 280], "data": {"Flags": "0x3004", "Path": "E:\\dxlied.mp3"}},
    {"Kind": "Schalter", "Id": 4, "Rect": [20, 20, 100, 44],
     "data": {"Style": 0, "Caption": "&P", "actions": [{"Code": 0, "TargetId": 3, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" rohr

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# boxes: every MCI box that shows until the screen keeps still, read and closed.
boxes() {
    local end=$((SECONDS + wait_seconds))
    while [ $SECONDS -lt $end ]; do
        if xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1; then box "" MCI; continue; fi
        screen_still 1000
        xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 || break
    done
}
"$program" "$book" 2> "$out/stderr" & pid=$!
until_window '^Rohr$'
boxes
focus_window '^Rohr$'
xdotool key alt+p
boxes
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/rohr.zqv" "$work"

cause="Die Datei ist keine gewöhnliche Datei."
expect_eq "the film: the cause and the path in the box" "$(cat "$work/boxes" 2>/dev/null)" "MCI: $cause|$work/film.avi"
expect_eq "the sound: the path and the cause on standard error" "$(cat "$work/stderr")" \
    "QMVRUN: $work/ton.wav: $cause"
expect_eq "the FIFOs stay" "$(for f in film.avi ton.wav dxfilm.mpg dxlied.mp3; do [ -p "$work/$f" ] && echo fifo; done | uniq -c | tr -s ' ')" " 4 fifo"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
