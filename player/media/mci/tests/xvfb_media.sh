#!/bin/bash
# End-to-end check of the media page under Xvfb: the video's pixels change
# after a click on the control bar's play button; "play sound, wait, next
# page" turns the page only after the sound has played and the file sink
# holds exactly the sound's samples; the MIDI object writes non-silent audio.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }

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
xdotool mousemove 239 410 click 1
sleep 1.5
import -window root -crop 160x90+232+254 +repage "$out/after.png"
import -window root "$out/bar.png"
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
XVFB_SECONDS=120 xvfb_run_inner done "$program" "$book" "$work"

expect_gt "video pixels change after the bar's play" \
    "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)" 500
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
