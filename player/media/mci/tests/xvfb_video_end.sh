#!/bin/bash
# "To end" on a video in QMVRUN under Xvfb, driven as a user would: the bar's
# end button on the stopped video, and a button with action code 4 on the
# playing one, show the video's last frame (red, the others blue) and put the
# bar at its end, as the video's own end does; the bar's thumb dragged out of
# the bar goes to the end or the start, and a held arrow shows released while
# the pointer is off the bar.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }

# 4 s at 10 frames a second: 39 blue frames, then one red.
ffmpeg -y -loglevel error -f lavfi \
    -i "color=c=blue:s=64x48:r=10:d=3.9[a];color=c=red:s=64x48:r=10:d=0.1[b];[a][b]concat=n=2:v=1:a=0" \
    -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$work/film.avi" || { echo "ffmpeg failed"; exit 1; }
# The video at page (40, 110) with its bar below; "&Ende" runs code 4 on it,
# "&Spielen" code 0. The 640 x 480 page lies at (192, 144). The book does not
# advance its pages by time (no 0x100), which would end it while a loaded
# machine runs the check.
cat > "$work/ende.json" <<'JSON'
{"options": {"Title": "Ende", "Flags": "0x0A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "Video", "Id": 2, "Rect": [40, 110, 200, 230],
     "data": {"FileName": "E:\\film.avi", "DeviceType": -1, "MediaFlags": "0x10"}},
    {"Kind": "MCI-Leiste", "Id": 3, "Rect": [40, 240, 240, 280],
     "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 2, "PositionBarShown": 1}},
    {"Kind": "Schalter", "Id": 4, "Rect": [300, 20, 480, 60],
     "data": {"Style": 0, "Caption": "&Ende", "actions": [{"Code": 4, "TargetId": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 5, "Rect": [300, 80, 480, 120],
     "data": {"Style": 0, "Caption": "&Spielen", "actions": [{"Code": 0, "TargetId": 2, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" ende

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The video's picture at screen (312, 314); the bar's position row from (232, 384),
# its buttons 16 pixels wide from x 232 on y 410: "to start" at 286, "to end" at 303.
# until_video COLOUR: until the picture shows COLOUR (60 s at most).
until_video() {
    local end=$((SECONDS + 60))
    until [ "$(red_or_blue "$(probe 312 314)")" = "$1" ]; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}
# bar_settled: the row once it has left
# its start and kept still for a second (60 s at most).
bar_settled() { "$py" "$XWAIT" still 60 1000 200 14 232 384 "$(cat "$out/bar_start")"; }
"$program" "$book" & pid=$!
until_window '^Ende$'
until_video blue
"$py" "$XWAIT" still 60 500 200 14 232 384 > "$out/bar_start"
import -window root "$out/start.png"
# Stopped: the bar's end button.
xdotool mousemove 303 410 click 1
until_video red
red_or_blue "$(probe 312 314)" > "$out/stopped"
bar_settled > "$out/bar_stopped"
import -window root "$out/stopped.png"
# Back to the start; played; "Ende" while it plays.
xdotool mousemove 286 410 click 1
until_video blue
at_start=$("$py" "$XWAIT" still 60 500 200 14 232 384)
xdotool key alt+s
# Playing once the bar has left the start.
"$py" "$XWAIT" still 60 0 200 14 232 384 "$at_start" >/dev/null
xdotool key alt+e
until_video red
red_or_blue "$(probe 312 314)" > "$out/playing"
bar_settled > "$out/bar_playing"
# Played to its own end.
xdotool mousemove 286 410 click 1
until_video blue
xdotool key alt+s
until_video red
red_or_blue "$(probe 312 314)" > "$out/ended"
bar_settled > "$out/bar_ended"
# The thumb dragged out of the bar: below and right of it to the end, above and left to the start.
xdotool mousemove 286 410 click 1
until_video blue
at_start=$("$py" "$XWAIT" still 60 500 200 14 232 384)
# Released out there: a thumb that is no longer pressed shows where the drag left it.
xdotool mousemove 252 394 mousedown 1 mousemove 330 394 mousemove 700 600 mouseup 1
shown 200 14 232 384 "$(cat "$out/bar_ended")" && echo end > "$out/dragged_out"
xdotool mousemove 411 394 mousedown 1 mousemove 350 394 mousemove 100 100 mouseup 1
shown 200 14 232 384 "$at_start" && echo start >> "$out/dragged_out"
# The right arrow held, the pointer off the bar and back: its top-left corner white when
# raised, grey when pressed.
held_arrow 424 394 700 600 416 386 "#808080" "#FFFFFF"
qmvrun_quit $pid "$out/exit"
INNER
XVFB_SECONDS=300 xvfb_run_inner exit "$program" "$work/ende.zqv" "$work"

expect_eq "the bar's end button shows the stopped video's last frame" "$(cat "$work/stopped")" "red"
expect_eq "code 4 shows the playing video's last frame" "$(cat "$work/playing")" "red"
expect_eq "the video's own end shows its last frame" "$(cat "$work/ended")" "red"
expect_ne "the bar leaves its start" "$(cat "$work/bar_stopped")" "$(cat "$work/bar_start")"
expect_eq "the bar stands where the video's own end puts it, stopped" "$(cat "$work/bar_stopped")" "$(cat "$work/bar_ended")"
expect_eq "the bar stands where the video's own end puts it, playing" "$(cat "$work/bar_playing")" "$(cat "$work/bar_ended")"
expect_eq "the thumb dragged out of the bar goes to the end, then to the start" "$(cat "$work/dragged_out" 2>/dev/null)" "end
start"
expect_held_arrow "the bar" "#808080" "#FFFFFF"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
