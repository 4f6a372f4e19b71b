#!/bin/bash
# The first book of docs/zqvmake.md with its second page, as a newcomer makes
# it from the documentation (its JSON, the two objects the "A second page"
# section adds, and the commands that make the picture, the sound and the
# book, all taken from the file), shown by QMVRUN under Xvfb: its page colour
# (written 0x00BBGGRR), the picture beside the book, the list on its database
# and the text of the entry chosen in it (the region against a rendering of
# the entry's column), the jump to the second page and back (its colour and
# title against a rendering), the sound its button plays (QMV_AUDIO=file:),
# and the button that quits.
# Usage: xvfb_first_book.sh QMVRUN ZQVMAKE. Exits 77 (skipped) without Xvfb.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
for t in python3 sox; do command -v $t >/dev/null 2>&1 || { echo "skip: $t missing"; exit 77; }; done
docs="$(dirname "$0")/../../../docs/zqvmake.md"

# The description as the documentation builds it up, and its shell commands.
python3 - "$docs" "$work" <<'PY' || { echo "the documentation's book cannot be taken from $docs"; exit 1; }
import json, sys
doc = open(sys.argv[1], encoding="utf-8").read()
def block(fence, section):
    start = doc.index(fence + "\n", doc.index(section)) + len(fence) + 1
    return doc[start:doc.index("```\n", start)]
book = json.loads(block("```json", "## A first book"))
book["pages"][0]["objects"].append(json.loads(block("```json first-page-object", "## A second page")))
book["pages"].append(json.loads(block("```json second-page", "## A second page")))
json.dump(book, open(sys.argv[2] + "/tiere.json", "w", encoding="utf-8"), ensure_ascii=False, indent=1)
open(sys.argv[2] + "/commands.sh", "w", encoding="utf-8").write(block("```sh", "## A first book"))
PY
grep -q '^zqvmake tiere.json tiere.zqv$' "$work/commands.sh" || { echo "no zqvmake command in the documentation"; exit 1; }
( cd "$work" && PATH="$(cd "$(dirname "$zqvmake")" && pwd):$PATH" QT_QPA_PLATFORM=offscreen \
    bash -e commands.sh ) >"$work/commands.log" 2>&1 || { echo "the documentation's commands failed:"; cat "$work/commands.log"; exit 1; }
[ -f "$work/tiere.zqv" ] || { echo "the documentation's commands wrote no tiere.zqv"; exit 1; }
# The entries' descriptions as the text object draws them, on the page colour.
for n in 1 2; do
    text=$( [ $n = 1 ] && echo "Lauert zwischen Wasserpflanzen." || echo "Gründelt im Schlamm.")
    expected_book "$zqvmake" "0xF0E8E0" "$work/eintrag$n.zqv" <<JSON
{"Kind": "Text", "Id": 1, "Rect": [210, 90, 390, 240],
 "data": {"Flags": 1, "Text": "$text", "Font": {"Face": "Arial", "Height": 18}}}
JSON
done

# The second page's title as the text object draws it, on its colour.
expected_book "$zqvmake" "0xC0F0C0" "$work/seite2.zqv" <<JSON
{"Kind": "Text", "Id": 1, "Rect": [20, 20, 620, 70],
 "data": {"Text": "Am Teich", "Alignment": 1, "Font": {"Face": "Arial", "Height": 32, "Color": "0x004000"}}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The regions judged, as W H X Y: the entry's description and the second page's title.
entry="180 150 402 234"
title="600 50 212 164"
for n in 1 2; do
    qmvrun_reference "$out/eintrag$n.zqv" "#E0E8F0" "$out/eintrag$n.png" keep
    "$py" "$XWAIT" region $entry > "$out/eintrag$n.hash"
    qmvrun_quit $pid
done
qmvrun_reference "$out/seite2.zqv" "#C0F0C0" "$out/seite2-erwartet.png" keep
"$py" "$XWAIT" region $title > "$out/seite2.hash"
qmvrun_quit $pid
QMV_AUDIO="file:$out/ton.wav" "$program" "$out/tiere.zqv" & pid=$!
until_window '^Tiere$'
until_is 822 444 "#E0E8F0"
# The first entry's text shows once the list has chosen it.
"$py" "$XWAIT" match "$wait_seconds" $entry "$(cat "$out/eintrag1.hash")" >/dev/null
probe 822 444 > "$out/page"
probe 692 309 > "$out/picture"
import -window root "$out/first.png"
# The list's second entry: one row down from the first, chosen by key.
xdotool mousemove 232 244 click 1
xdotool key Down
"$py" "$XWAIT" match "$wait_seconds" $entry "$(cat "$out/eintrag2.hash")" >/dev/null
import -window root "$out/second.png"
# "Weiter" shows the second page, "Zurück" the first again.
xdotool key alt+w
until_is 822 444 "#C0F0C0"
probe 822 444 > "$out/page2"
"$py" "$XWAIT" match "$wait_seconds" $title "$(cat "$out/seite2.hash")" >/dev/null
import -window root "$out/page2.png"
xdotool key alt+z
until_is 822 444 "#E0E8F0"
probe 822 444 > "$out/back"
probe 692 309 > "$out/picture-back"
# The sound button: until the recording holds the whole tone (0.5 s, 22050 Hz,
# 16-bit mono, after the 44-byte header).
xdotool key alt+a
end=$((SECONDS + wait_seconds))
until [ "$(stat -c %s "$out/ton.wav" 2>/dev/null || echo 0)" -ge 22094 ] || [ $SECONDS -ge $end ]; do sleep 0.1; done
xdotool key alt+e
( sleep "$wait_seconds"; kill $pid 2>/dev/null ) & guard=$!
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
expect_eq "Weiter shows the second page" "$(cat "$work/page2")" "#C0F0C0"
same_region "the second page's title" "$work/page2.png" 212 164 "$work/seite2-erwartet.png" 212 164 600 50
expect_eq "Zurück shows the first page again" "$(cat "$work/back")" "#E0E8F0"
expect_eq "the picture on the first page again" "$(cat "$work/picture-back")" "#FF0000"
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
