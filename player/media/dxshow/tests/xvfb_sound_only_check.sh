#!/bin/bash
# QMVRUN under Xvfb plays a FLAC (a sound-only file Qt's decoder reads) from a
# DirectShow element while the sound goes to a file: the media player, given no
# audio output, ends such a file in a stream error at or right after its load.
# The play still reaches the recording, on Qt's GLib event loop and on its own
# loop (QT_NO_GLIB), which hands the player's messages over together.
# Exits 77 (skipped) when Xvfb, the X tools or ffmpeg are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/sound_book.sh"
xvfb_setup "$program"
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }

ffmpeg -y -loglevel error -f lavfi -i "aevalsrc=0.4*sin(2*PI*660*t):d=0.8:s=44100" -ac 1 -sample_fmt s16 "$work/klang.flac" ||
    { echo "ffmpeg failed"; exit 1; }

sound_book klang Klang klang.flac

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
for loop in glib own; do
    if [ $loop = own ]; then export QT_NO_GLIB=1; else unset QT_NO_GLIB; fi
    QMV_AUDIO="file:$out/rec_$loop.wav" "$program" "$book" & pid=$!
    win=$(shown_window '^Klang$')
    until_is 822 614 "#C0C0C0"
    [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key alt+s
    until_is 822 614 "#4080C0" && echo turned > "$out/turned_$loop"
    qmvrun_quit $pid "$out/exit_$loop"
done
INNER
xvfb_run_inner exit_own "$program" "$work/klang.zqv" "$work"

for loop in glib own; do
    expect_eq "the page turns after the play ($loop loop)" "$(cat "$work/turned_$loop" 2>/dev/null)" "turned"
    # The recording: 800 ms of the tone (within 5 %) at its level.
    got=$(python3 - "$work/rec_$loop.wav" <<'PY'
import array, sys, wave
try:
    w = wave.open(sys.argv[1])
    rec = array.array('h', w.readframes(1 << 30))
    ms = len(rec) * 1000 // (w.getframerate() * w.getnchannels())
    print("yes" if 760 <= ms <= 840 and max(map(abs, rec)) > 8000 else f"{ms} ms, peak {max(map(abs, rec), default=0)}")
except Exception as e:
    print(f"no recording ({e})")
PY
)
    expect_eq "the FLAC plays into the recording ($loop loop)" "$got" "yes"
    expect_eq "Esc ends with 0 ($loop loop)" "$(cat "$work/exit_$loop")" "0"
done
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
