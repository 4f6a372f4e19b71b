#!/bin/bash
# End-to-end check of the media page under Xvfb: the video's pixels change
# after a click on the control bar's play button; "play sound, wait, next
# page" turns the page only after the sound has played and the file sink
# holds exactly the sound's samples; the MIDI object writes non-silent audio.
# At its end the video keeps its last frame and the bar its end. On a small
# book of its own, a page whose video the backend cannot decode is painted when
# the "MCI" box shows, and takes keys after it.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
[ -x "$zqvmake" ] || { echo "zqvmake missing: $zqvmake"; exit 1; }

# A video whose picture nobody can decode (its codec tag is made up) beside a
# sound track that is fine; its page (blue) is reached from a grey one by Alt+W
# and left by Alt+Z. The video reports its errors.
ffmpeg -y -loglevel error -f lavfi -i color=c=red:s=64x48:d=2 -f lavfi -i sine=d=2 -c:v mjpeg -c:a pcm_u8 \
    -shortest "$work/gut.avi" || { echo "ffmpeg failed"; exit 1; }
python3 - "$work/gut.avi" "$work/kaputt.avi" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
assert b'MJPG' in data
open(sys.argv[2], 'wb').write(data.replace(b'MJPG', b'QZQZ'))
PY
cat > "$work/kaputt.json" <<'JSON'
{"options": {"Title": "Kaputt", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 60],
                "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [{"Kind": "Video", "Id": 2, "Rect": [300, 100, 460, 220],
                "data": {"Flags": "0x1005", "FileName": "E:\\kaputt.avi", "DeviceType": -1, "MediaFlags": "0x10"}},
               {"Kind": "Schalter", "Id": 3, "Rect": [20, 20, 200, 60],
                "data": {"Style": 0, "Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
"$zqvmake" "$work/kaputt.json" "$work/kaputt.zqv" || { echo "zqvmake failed"; exit 1; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The page is 640 x 480, centred at (192, 144); the video at page (40, 110).
# grass "#RRGGBB": green well above red and blue.
grass() { local c=${1#\#}; [ ${#c} -eq 6 ] && (( 16#${c:2:2} > 16#${c:0:2} + 50 && 16#${c:2:2} > 16#${c:4:2} + 50 )); }
# to_media: through "Objekte" and "Inhalt" to "Medien" (page #E0E8F0), then until the video's grass shows.
to_media() {
    qmvrun_feature m "#E0E8F0"
    for i in $(seq 1 40); do grass "$(probe 300 360)" && return; sleep 0.1; done
}

# 1: the bar's play button starts the video.
QMV_AUDIO=null "$program" "$book" & pid=$!
to_media
import -window root -crop 160x90+232+254 +repage "$out/before.png"
import -window root "$out/before_full.png"
xdotool mousemove 239 410 click 1
sleep 1.5
import -window root -crop 160x90+232+254 +repage "$out/after.png"
import -window root "$out/bar.png"
# The three seconds of the video are over: its last frame and the bar's end stay.
sleep 3
probe 382 264 > "$out/end_sky"
import -window root "$out/end.png"
sleep 1
probe 382 264 > "$out/end_sky_later"
import -window root "$out/end_later.png"
qmvrun_quit $pid

# 4: the page with the video that cannot be decoded.
"$program" "$out/kaputt.zqv" & pid=$!
for i in $(seq 1 50); do xdotool search --onlyvisible --name '^Kaputt$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
xdotool key alt+w
for i in $(seq 1 50); do xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 && echo shown > "$out/bad_box"
probe 220 600 > "$out/bad_page"
import -window root "$out/bad.png"
box=$(xdotool search --onlyvisible --name '^MCI$' 2>/dev/null | head -1)
[ -n "$box" ] && xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for i in $(seq 1 30); do xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
xdotool key alt+z
for i in $(seq 1 30); do [ "$(probe 220 600)" = "#E0E0E0" ] && break; sleep 0.1; done
probe 220 600 > "$out/bad_back"
qmvrun_quit $pid

# 2: sound, then the next page.
QMV_AUDIO="file:$out/ton.wav" "$program" "$book" & pid=$!
to_media
xdotool key alt+t
sleep 0.7
probe 700 600 > "$out/during"
sleep 2.3
probe 700 600 > "$out/later"
qmvrun_quit $pid

# 3: the MIDI song.
QMV_AUDIO="file:$out/lied.wav" "$program" "$book" & pid=$!
to_media
xdotool key alt+l
sleep 4
qmvrun_quit $pid
echo done > "$out/done"
INNER
XVFB_SECONDS=150 xvfb_run_inner done "$program" "$book" "$work"

expect_gt "video pixels change after the bar's play" \
    "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)" 500
# Frame 29's sky is yellow (red far above blue), frame 0's blue.
sky_yellow() { local c=${1#\#}; [ ${#c} -eq 6 ] && (( 16#${c:0:2} > 16#${c:4:2} + 80 )) && echo yellow || echo "not yellow ($1)"; }
expect_eq "the ended video shows its last frame" "$(sky_yellow "$(cat "$work/end_sky")")" "yellow"
expect_eq "the last frame stays" "$(sky_yellow "$(cat "$work/end_sky_later")")" "yellow"
# The position bar's row (the bar object at page (40, 240), 200 wide).
bar_strip() { signature "$1" 200 14 232 384; }
expect_eq "the bar stays where the video ended" "$(bar_strip "$work/end.png")" "$(bar_strip "$work/end_later.png")"
expect_ne "the bar is not back at its start" "$(bar_strip "$work/end.png")" "$(bar_strip "$work/before_full.png")"
expect_eq "the MCI box shows for the undecodable video" "$(cat "$work/bad_box" 2>/dev/null)" "shown"
expect_eq "its page is painted when the box shows" "$(cat "$work/bad_page")" "#4080C0"
expect_eq "the page takes keys after the box" "$(cat "$work/bad_back")" "#E0E0E0"
expect_eq "page stays while the sound plays" "$(cat "$work/during")" "#E0E8F0"
expect_eq "next page after the sound" "$(cat "$work/later")" "#D8E8F0"
media="$(dirname "$book")"
expect_eq "sound file holds the source samples" "$(python3 - "$media/medien_ton.wav" "$work/ton.wav" <<'PY'
import sys, wave
a = wave.open(sys.argv[1]).readframes(1 << 30)
b = wave.open(sys.argv[2]).readframes(1 << 30)
print("same" if a == b else "differ %d %d" % (len(a), len(b)))
PY
)" "same"
peak=$(python3 - "$work/lied.wav" <<'PY'
import sys, wave, array
w = wave.open(sys.argv[1])
s = array.array('h', w.readframes(1 << 30))
print(max((abs(x) for x in s), default=0))
PY
)
expect_gt "MIDI object writes sound" "${peak:-0}" 1000
exit $fail
