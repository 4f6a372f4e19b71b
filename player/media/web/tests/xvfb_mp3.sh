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
program="$1"; book="$2"; out="$3"; nav="$4"
unset QT_QPA_PLATFORM
source "$nav"
QMV_AUDIO="file:$out/lied.wav" "$program" "$book" & pid=$!
to_web
sleep 0.5
# "MP3 abspielen" at page (400, 160)-(600, 196).
xdotool mousemove 692 322 click 1
sleep 3.5
finish $pid "$out/exit"
echo done > "$out/done"
INNER
xvfb_run_inner done "$program" "$book" "$work" "$(cd "$(dirname "$0")" && pwd)/xvfb_web_nav.sh"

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
expect_eq "Esc on the web page ends QMVRUN with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
exit $fail
