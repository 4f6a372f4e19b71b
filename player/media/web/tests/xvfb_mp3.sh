#!/bin/bash
# End-to-end check of the DirectShow window's MP3 on the "Web und MP3" page
# under Xvfb: "MP3 abspielen" plays the lame-made song through the internal
# decoder into the file sink, which then holds its sound.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; book="$2"; out="$3"
unset QT_QPA_PLATFORM
probe() { import -window root -crop 1x1+$1+$2 -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
QMV_AUDIO="file:$out/lied.wav" "$program" "$book" & pid=$!
for i in $(seq 1 50); do xdotool search --name '^QMV Demo$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
xdotool key alt+w; sleep 0.8
for try in 1 2 3 4 5; do
    xdotool key alt+i
    for i in $(seq 1 20); do [ "$(probe 700 600)" = "#D8E8F0" ] && break 2; sleep 0.1; done
done
for try in 1 2 3 4 5; do
    xdotool key alt+w
    for i in $(seq 1 40); do [ "$(probe 700 600)" != "#D8E8F0" ] && break 2; sleep 0.1; done
done
sleep 0.5
# "MP3 abspielen" at page (400, 160)-(600, 196); the page is centred at (192, 144).
xdotool mousemove 692 322 click 1
sleep 3.5
xdotool key Escape
( sleep 5; kill $pid 2>/dev/null ) & guard=$!
wait $pid
kill $guard 2>/dev/null
echo done > "$out/done"
INNER
xvfb_run_inner done "$program" "$book" "$work"

peak=$(python3 - "$work/lied.wav" <<'PY'
import sys, wave, array
try:
    w = wave.open(sys.argv[1])
    s = array.array('h', w.readframes(1 << 30))
    print(max((abs(x) for x in s), default=0), len(s) // max(1, w.getnchannels()) * 1000 // w.getframerate())
except Exception:
    print(0, 0)
PY
)
expect_gt "the MP3 writes sound" "${peak% *}" 4000
expect_gt "the whole two-second song plays" "${peak#* }" 1900
exit $fail
