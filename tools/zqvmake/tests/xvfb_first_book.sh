#!/bin/bash
# The first book of docs/zqvmake.md as a newcomer copies it, shown by QMVRUN
# under Xvfb: its page colour (written 0x00BBGGRR), the picture beside the
# book, the list on its database and the text of the entry chosen in it (the
# region against a rendering of the entry's column), the sound its button
# plays (QMV_AUDIO=file:), and the button that quits.
# Usage: xvfb_first_book.sh QMVRUN ZQVMAKE. Exits 77 (skipped) without Xvfb.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }
docs="$(dirname "$0")/../../../docs/zqvmake.md"

# The book's JSON as the documentation gives it, its picture (200 x 150, red)
# and its sound (0.5 s of 440 Hz).
python3 - "$docs" "$work" <<'PY'
import math, struct, sys, wave
doc = open(sys.argv[1], encoding="utf-8").read()
start = doc.index("```json\n", doc.index("## A first book")) + 8
open(sys.argv[2] + "/tiere.json", "w", encoding="utf-8").write(doc[start:doc.index("```\n", start)])
w, h = 200, 150
row = b"\x00\x00\xff" * w
with open(sys.argv[2] + "/teich.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + len(row) * h, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0))
    f.write(row * h)
with wave.open(sys.argv[2] + "/platsch.wav", "wb") as s:
    s.setnchannels(1); s.setsampwidth(2); s.setframerate(22050)
    s.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * i / 22050)))
                           for i in range(11025)))
PY
make_book "$zqvmake" "$work/tiere.json" "$work/tiere.zqv"
# The entries' descriptions as the text object draws them, on the page colour.
for n in 1 2; do
    text=$( [ $n = 1 ] && echo "Lauert zwischen Wasserpflanzen." || echo "Gründelt im Schlamm.")
    expected_book "$zqvmake" "0xF0E8E0" "$work/eintrag$n.zqv" <<JSON
{"Kind": "Text", "Id": 1, "Rect": [210, 90, 390, 240],
 "data": {"Flags": 1, "Text": "$text", "Font": {"Face": "Arial", "Height": 18}}}
JSON
done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
for n in 1 2; do
    "$program" "$out/eintrag$n.zqv" & pid=$!
    until_is 822 444 "#E0E8F0"
    sleep 0.5
    import -window root "$out/eintrag$n.png"
    qmvrun_quit $pid
done
QMV_AUDIO="file:$out/ton.wav" "$program" "$out/tiere.zqv" & pid=$!
for i in $(seq 1 50); do xdotool search --name '^Tiere$' >/dev/null 2>&1 && break; sleep 0.1; done
until_is 822 444 "#E0E8F0"
sleep 0.5
probe 822 444 > "$out/page"
probe 692 309 > "$out/picture"
import -window root "$out/first.png"
# The list's second entry: one row down from the first, chosen by key.
xdotool mousemove 232 244 click 1
sleep 0.3
xdotool key Down
sleep 1
import -window root "$out/second.png"
xdotool key alt+a
sleep 2
xdotool key alt+e
( sleep 5; kill $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"
kill $guard 2>/dev/null
echo done > "$out/done"
INNER
XVFB_SECONDS=120 xvfb_run_inner done "$program" "$work/tiere.zqv" "$work"

expect_eq "page colour 0xF0E8E0 is #E0E8F0" "$(cat "$work/page")" "#E0E8F0"
expect_eq "the picture beside the book" "$(cat "$work/picture")" "#FF0000"
# The text of the chosen entry: the first on entering the page, then the second.
same_region "first entry's description" "$work/first.png" 402 234 "$work/eintrag1.png" 402 234 180 150
same_region "second entry's description" "$work/second.png" 402 234 "$work/eintrag2.png" 402 234 180 150
peak=$(python3 - "$work/ton.wav" <<'PY'
import array, sys, wave
try:
    w = wave.open(sys.argv[1]); s = array.array('h', w.readframes(1 << 30))[::w.getnchannels()]
    print(max((abs(v) for v in s), default=0))
except Exception:
    print(0)
PY
)
expect_gt "the button plays the sound" "$peak" 1000
expect_eq "the Ende button quits" "$(cat "$work/exit")" "0"
exit $fail
