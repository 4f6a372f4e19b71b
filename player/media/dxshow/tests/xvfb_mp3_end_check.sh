#!/bin/bash
# QMVRUN under Xvfb plays an MP3 whose frame count is no multiple of 32 through
# the internal decoder, then turns the page when the play has ended. The
# sound goes to the device in buffers of 32 frames; the last one is padded
# with silence: the recording holds mp3towav's decoding followed by silence up
# to the next 32 frames, and the page turns only after that silence has
# played (the player's trace of the play and the page change).
# Exits 77 (skipped) when Xvfb, the X tools or ffmpeg are missing.
set -u
program="$1"
zqvmake="$2"
mp3towav="$3"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/sound_book.sh"
xvfb_setup "$program"
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
[ -x "$mp3towav" ] || { echo "mp3towav missing: $mp3towav"; exit 1; }

# Noise of a second or so at 44100 Hz mono (1152 samples a frame), its length
# chosen so that the frames do not fill whole buffers.
frames=0
for ms in 1000 1100 1200 1300; do
    ffmpeg -y -loglevel error -f lavfi -i "anoisesrc=d=$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000))):c=pink:r=44100:a=0.3:seed=5" \
        -ac 1 -c:a libmp3lame -b:a 64k "$work/ton.mp3" || { echo "ffmpeg failed"; exit 1; }
    "$mp3towav" "$work/ton.mp3" "$work/ref.wav" || { echo "mp3towav failed"; exit 1; }
    samples=$(python3 -c "import wave; w = wave.open('$work/ref.wav'); print(w.getnframes() if w.getframerate() == 44100 and w.getnchannels() == 1 else 0)")
    frames=$((samples / 1152))
    [ $((frames % 32)) -ge 4 ] && [ $((samples % 1152)) = 0 ] && break
    frames=0
done
[ "$frames" -gt 0 ] || { echo "no MP3 of a suitable length made"; exit 1; }
padded=$(( (frames + 31) / 32 * 32 * 1152 ))

sound_book ende Ende ton.mp3

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
QMV_AUDIO="file:$out/rec.wav" QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
win=$(shown_window '^Ende$')
until_is 822 614 "#C0C0C0"
[ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key alt+s
until_is 822 614 "#4080C0" && echo turned > "$out/turned"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/ende.zqv" "$work"

expect_eq "the page turns after the play" "$(cat "$work/turned" 2>/dev/null)" "turned"
# The recording: its length, whether it starts with the decoding and whether the rest is silence.
got=$(python3 - "$work/rec.wav" "$work/ref.wav" <<'PY'
import array, sys, wave
rec = array.array('h', wave.open(sys.argv[1]).readframes(1 << 30))
ref = array.array('h', wave.open(sys.argv[2]).readframes(1 << 30))
print(len(rec), rec[:len(ref)] == ref, not any(rec[len(ref):]))
PY
)
expect_eq "the recording: the $frames frames decoded, then silence to $((padded / 1152)) frames" "$got" "$padded True True"
# The page changes once the padded sound has played (the trace's times in ms).
play=$(sed -n 's/^\([0-9]*\) run .* code=0 .*/\1/p' "$work/trace" | head -1)
turn=$(sed -n 's/^\([0-9]*\) run .* code=11 .*/\1/p' "$work/trace" | head -1)
expect_eq "the page turns only after the silence has played" \
    "$([ -n "$play" ] && [ -n "$turn" ] && [ $((turn - play)) -ge $((padded * 1000 / 44100 - 20)) ] && echo yes)" "yes"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || { cat "$work/trace"; cat "$work/log"; }
exit $fail
