#!/bin/bash
# QMVRUN under Xvfb plays sound objects whose WAV files are in the forms the
# wave mapper plays besides 8- and 16-bit PCM: A-law, mu-law, PCM of 24 bits and
# floats of 32 bits. A button plays the four one after the other, waiting for
# each; a second one plays three sound objects that cannot play (an MP3 and an
# unknown extension, which have no device, and a CD without a drive) and then a
# MIDI song, each play waiting for the one before: a wait for media that cannot
# play ends at once. The recording (QMV_AUDIO=file:) holds each WAV as sox reads
# it to 16 bits and the song after them. The objects report errors, and media
# bars are linked to the first WAV, the song and the CD; one "MCI" box comes,
# the missing drive's at the start: wave and sequencer devices are not asked for
# the time format "frames" they refuse, the CD that did not open is not polled,
# and a video object holding a WAV is not asked to paint it. The next page's text objects hold "A<tab>B", left and centred:
# B stands at the tab stop, 8 average character widths on.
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

# A MIDI song of one note, a quarter of a second.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\17\0\300\0\0\220\74\144\60\200\74\100\0\377\57\0' > "$work/lied.mid"

cat > "$work/formen.json" <<'JSON'
{"options": {"Title": "Formen", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "objects": [
    {"Kind": "Sound", "Id": 1, "Rect": [20, 100, 60, 140], "data": {"Flags": "0x1005", "FileName": "E:\\alaw.wav"}},
    {"Kind": "Sound", "Id": 2, "Rect": [80, 100, 120, 140], "data": {"Flags": "0x1005", "FileName": "E:\\ulaw.wav"}},
    {"Kind": "Sound", "Id": 3, "Rect": [140, 100, 180, 140], "data": {"Flags": "0x1005", "FileName": "E:\\pcm24.wav"}},
    {"Kind": "Sound", "Id": 4, "Rect": [200, 100, 240, 140], "data": {"Flags": "0x1005", "FileName": "E:\\float.wav"}},
    {"Kind": "Sound", "Id": 5, "Rect": [260, 100, 300, 140], "data": {"Flags": "0x1005", "FileName": "E:\\lied.mid"}},
    {"Kind": "Sound", "Id": 6, "Rect": [320, 100, 360, 140], "data": {"Flags": "0x1005", "FileName": "E:\\lied.mp3"}},
    {"Kind": "Sound", "Id": 7, "Rect": [380, 100, 420, 140], "data": {"Flags": "0x1005", "FileName": "E:\\ton.xyz"}},
    {"Kind": "CD-Audio", "Id": 8, "Rect": [440, 100, 480, 140], "data": {"Flags": "0x1005", "DeviceType": 6, "Tracks": [1]}},
    {"Kind": "Video", "Id": 9, "Rect": [500, 100, 560, 140], "data": {"Flags": "0x1005", "FileName": "E:\\alaw.wav"}},
    {"Kind": "MCI-Leiste", "Id": 40, "Rect": [20, 200, 320, 240],
     "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 1, "PositionBarShown": 1}},
    {"Kind": "MCI-Leiste", "Id": 41, "Rect": [20, 260, 320, 300],
     "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 5, "PositionBarShown": 1}},
    {"Kind": "MCI-Leiste", "Id": 42, "Rect": [20, 320, 320, 360],
     "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 8, "PositionBarShown": 1}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 20, 200, 60],
     "data": {"Caption": "&Spielen", "actions": [
       {"Code": 0, "TargetId": 1, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 2, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 3, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 4, "WaitForPrevious": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [220, 20, 400, 60],
     "data": {"Caption": "&Ohne", "actions": [
       {"Code": 0, "TargetId": 6, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 7, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 8, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 0, "TargetId": 5, "WaitForPrevious": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [420, 20, 600, 60],
     "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [
    {"Kind": "Text", "Id": 30, "Rect": [20, 20, 420, 60],
     "data": {"Text": "A\tB", "Font": {"Face": "Arial", "Height": -20, "Color": "0x000000"}}},
    {"Kind": "Text", "Id": 31, "Rect": [20, 80, 420, 120],
     "data": {"Text": "A\tB", "Alignment": 1, "Font": {"Face": "Arial", "Height": -20, "Color": "0x000000"}}}]}]}
JSON
xvfb_book "$zqvmake" formen

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# A CD drive that is not there, whatever drives this machine has.
QMV_CDAUDIO="$out/kein-laufwerk" QMV_AUDIO="file:$out/rec.wav" QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
win=$(shown_window '^Formen$')
until_is 822 614 "#C0C0C0"
screen_still
# A file the device refuses shows a box: noted and closed. The missing drive's
# comes once the frame shows, maybe after its first paint: wait for it.
until_traced "$out/trace" ' box MCI' 1
timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^MCI$' >/dev/null 2>&1
for i in 1 2 3 4 5 6; do
    box=$(xdotool search --onlyvisible --name '^MCI$' 2>/dev/null | head -1)
    [ -n "$box" ] || break
    echo box >> "$out/box"
    xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key Return; screen_still
done
[ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key alt+s
# The four plays, each after the one before it has ended; then the three that
# cannot sound and the song, each after the one before; then the page, whose
# texts are read off the screen.
until_traced "$out/trace" ' run .* code=0 ' 4
sleep "$(scaled 1)"
# The recording so far: the song widens it to its own rate.
cp "$out/rec.wav" "$out/waves.wav"
xdotool key alt+o
until_traced "$out/trace" ' run .* code=0 .*target=5 ' 1
sleep "$(scaled 1)"
xdotool key alt+w
"$py" "$XWAIT" shot "$wait_seconds" "$out/texts.ppm" 822 614 "#4080C0" -- 400 100 212 164 >/dev/null
grep -c 'box MCI' "$out/trace" > "$out/traced_boxes"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/formen.zqv" "$work"

expect_eq "one MCI box: the missing drive's" "$(cat "$work/box" 2>/dev/null | tr '\n' ' ')" "box "
# The recording against sox's reading: each sound in turn found in it (silence
# may stand between them), each sample within 1.
got=$(python3 - "$work/waves.wav" "$work/ref.raw" "$work/rec.wav" <<'PY'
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
# The song: loud, after the sounds.
whole = wave.open(sys.argv[3])
after = int(w.getnframes() / w.getframerate() * whole.getframerate()) * whole.getnchannels()
tail = array.array('h', whole.readframes(1 << 30))[after:]
print(w.getframerate(), found, "song" if max((abs(v) for v in tail), default=0) > 1000 else "no song")
PY
)
expect_eq "the recording holds the four sounds as sox reads them, then the song" "$got" "8000 4 song"
expect_eq "one MCI box in the trace" "$(cat "$work/traced_boxes" 2>/dev/null)" "1"
# Each play that cannot sound ended at once: the next action ran, the song last.
runs=$(grep -o ' run .* code=0 .*target=[5-8] ' "$work/trace" | grep -o 'target=[0-9]*' | paste -sd ' ')
expect_eq "the MP3, the unknown file, the CD and the song played in turn" "$runs" "target=6 target=7 target=8 target=5"
# The texts: the columns holding ink in each line; B stands at the tab stop, 72
# pixels on (8 average widths of Arial at 20 pixels, 9 each: 904/2048 of the
# em), and the centred line is centred as a whole.
texts=$(python3 - "$work/texts.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
head = data.split(b"\n", 3)
width, height = map(int, head[1].split())
pix = head[3]
def ink(x, y):
    at = 3 * (y * width + x)
    return sum(pix[at:at + 3]) < 200
out = []
for top in (164, 224):
    cols = [x for x in range(212, 612) if any(ink(x, y) for y in range(top, top + 40))]
    runs = [c for i, c in enumerate(cols) if i == 0 or cols[i - 1] != c - 1]
    if len(runs) != 2:
        out.append("runs=%d" % len(runs))
        continue
    gap = runs[1] - runs[0]
    out.append("stop" if abs(gap - 73) <= 2 else "gap=%d" % gap)
    if top == 224:
        middle = (runs[0] + cols[-1]) / 2
        out.append("centred" if abs(middle - 412) <= 3 else "middle=%g" % middle)
print(" ".join(out))
PY
)
expect_eq "A<tab>B: B at the tab stop, left and centred" "$texts" "stop stop centred"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || { cat "$work/trace"; cat "$work/log"; }
exit $fail
