#!/bin/bash
# QMVRUN under Xvfb plays sound objects whose WAV files are in the forms the
# wave mapper plays besides 8- and 16-bit PCM: A-law, mu-law, PCM of 24 bits and
# floats of 32 bits. A button plays the four one after the other, waiting for
# each, then turns the page; the recording (QMV_AUDIO=file:) holds each as sox
# reads it to 16 bits, and no "MCI" box comes although the objects report errors.
# Usage: xvfb_wave_forms.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb, sox
# or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v sox >/dev/null 2>&1 || { echo "skip: sox missing"; exit 77; }

# Half a second each at 8000 Hz mono, in four forms; ref.raw is what the
# recording must hold: each file read by sox to 16 bits, one after the other.
forms=("alaw:-e a-law -b 8" "ulaw:-e mu-law -b 8" "pcm24:-e signed -b 24" "float:-e floating-point -b 32")
: > "$work/ref.raw"
n=0
for f in "${forms[@]}"; do
    name=${f%%:*}; n=$((n + 1))
    sox -n -r 8000 -c 1 ${f#*:} "$work/$name.wav" synth 0.5 sine $((300 * n)) gain -6 || { echo "sox failed"; exit 1; }
    sox "$work/$name.wav" -D -t raw -e signed -b 16 - >> "$work/ref.raw" || { echo "sox failed"; exit 1; }
done

cat > "$work/formen.json" <<'JSON'
{"options": {"Title": "Formen", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "objects": [
    {"Kind": "Sound", "Id": 1, "Rect": [20, 100, 60, 140], "data": {"Flags": "0x1005", "FileName": "E:\\alaw.wav"}},
    {"Kind": "Sound", "Id": 2, "Rect": [80, 100, 120, 140], "data": {"Flags": "0x1005", "FileName": "E:\\ulaw.wav"}},
    {"Kind": "Sound", "Id": 3, "Rect": [140, 100, 180, 140], "data": {"Flags": "0x1005", "FileName": "E:\\pcm24.wav"}},
    {"Kind": "Sound", "Id": 4, "Rect": [200, 100, 240, 140], "data": {"Flags": "0x1005", "FileName": "E:\\float.wav"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 20, 200, 60],
     "data": {"Caption": "&Spielen", "actions": [
       {"Code": 0, "TargetId": 1, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 2, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 3, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 4, "WaitForPrevious": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [220, 20, 400, 60],
     "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"}, "objects": []}]}
JSON
xvfb_book "$zqvmake" formen

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
QMV_AUDIO="file:$out/rec.wav" QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
win=$(shown_window '^Formen$')
until_is 822 614 "#C0C0C0"
screen_still
# A file the device refuses shows a box: noted and closed.
for i in 1 2 3 4; do
    box=$(xdotool search --onlyvisible --name '^MCI$' 2>/dev/null | head -1)
    [ -n "$box" ] || break
    echo box >> "$out/box"
    xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key Return; screen_still
done
[ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key alt+s
# The four plays, each after the one before it has ended; then the page.
end=$((SECONDS + wait_seconds))
until [ "$(grep -c ' run .* code=0 ' "$out/trace" 2>/dev/null)" -ge 4 ]; do
    [ $SECONDS -lt $end ] || break; sleep 0.1
done
sleep "$(scaled 1)"
xdotool key alt+w
until_is 822 614 "#4080C0"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/formen.zqv" "$work"

expect_eq "no MCI box" "$(cat "$work/box" 2>/dev/null | tr '\n' ' ')" ""
# The recording against sox's reading: each sound in turn found in it (silence
# may stand between them), each sample within 1.
got=$(python3 - "$work/rec.wav" "$work/ref.raw" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1])
rec = array.array('h', w.readframes(1 << 30))
if w.getnchannels() == 2: rec = rec[::2]
ref = array.array('h', open(sys.argv[2], 'rb').read())
found, at = 0, 0
for k in range(4):
    piece = ref[k * 4000:(k + 1) * 4000]
    head = piece[1:41]
    i = at
    while i + len(piece) <= len(rec) and any(abs(a - b) > 1 for a, b in zip(rec[i + 1:i + 41], head)): i += 1
    if i + len(piece) > len(rec): break
    if all(abs(a - b) <= 1 for a, b in zip(rec[i:i + len(piece)], piece)): found += 1
    at = i + len(piece)
print(w.getframerate(), found)
PY
)
expect_eq "the recording holds the four sounds as sox reads them" "$got" "8000 4"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || { cat "$work/trace"; cat "$work/log"; }
exit $fail
