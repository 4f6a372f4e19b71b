#!/bin/bash
# Animated GIFs of 400 frames on a 1000 x 1000 screen played by animated-bitmap
# objects (style 0x1184) under Xvfb: one of one-pixel frames (10 KB), whose
# composed frames are the memory, and one of whole one-colour frames (740 KB),
# whose pictures are. The player's peak memory (VmHWM) after both pages have run
# through their frames stays within what the composing budget keeps (256 MiB),
# the two bitmaps of the area that showing a frame needs and an allowance of
# 64 MiB, above its peak on the page before; the player's trace (QMV_TRACE)
# shows every frame in turn, from 0 to 399 and again from 0; and after "Stopp"
# the screen shows the frame traced last: its pixel in its colour and no other
# frame's, or its colour.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
skip_sanitized "$program"

gifs="$(dirname "$0")/../../../scripts/anim-gif.py"
python3 "$gifs" "$work/punkte.gif" 1000 1000 400 --dots --delay 1 &&
    python3 "$gifs" "$work/flaechen.gif" 1000 1000 400 --lzw --delay 1 || { echo "cannot make the GIFs"; exit 1; }
# page 1 (#F0F0E0) leads by Alt+W to page 2 and 3: a GIF at (0, 0), "Stopp" below it
cat > "$work/book.json" <<'JSON'
{"options": {"Title": "Punkte", "Flags": "0x108A", "Rect": [0, 0, 1000, 1060]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
   {"Kind": "Schalter", "Id": 20, "Rect": [40, 1010, 200, 1046],
    "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
   {"Kind": 10, "Id": 30, "Rect": [0, 0, 1000, 1000], "StyleFlags": "0x1184",
    "data": {"FileName": "E:\\punkte.gif", "Flags": "0x3000"}},
   {"Kind": "Schalter", "Id": 31, "Rect": [40, 1010, 200, 1046],
    "data": {"Style": 0, "Caption": "S&topp", "actions": [{"Code": 1, "TargetId": 30, "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 32, "Rect": [240, 1010, 400, 1046],
    "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Param": 3, "Enabled": true}]}}]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
   {"Kind": 10, "Id": 40, "Rect": [0, 0, 1000, 1000], "StyleFlags": "0x1184",
    "data": {"FileName": "E:\\flaechen.gif", "Flags": "0x3000"}},
   {"Kind": "Schalter", "Id": 41, "Rect": [40, 1010, 200, 1046],
    "data": {"Style": 0, "Caption": "S&topp", "actions": [{"Code": 1, "TargetId": 40, "Enabled": true}]}}]}]}
JSON
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
start_traced '^Punkte$'
echo "$X $Y" > "$out/origin"
until_is $((X + 500)) $((Y + 500)) "#F0F0E0" || { echo "no page"; exit 1; }
screen_still
peak_memory $pid > "$out/before"
xdotool key alt+w
# the whole first pass and a quarter of the second (a loaded machine takes longer than 4 s a pass)
wait_seconds=$(scaled 120)
until_traced "$out/trace" "anim abp id=30 frame=399$" 1 || { echo "no frame 399"; exit 1; }
until_traced "$out/trace" "anim abp id=30 frame=100$" 2 || { echo "no second pass"; exit 1; }
xdotool key alt+t
# the stop removes the next frame's message: the frame traced last stays
until_traced "$out/trace" "run key=[0-9]* code=1 sender=31 target=30" 1 || { echo "no stop"; exit 1; }
screen_still
import -window root -depth 8 "ppm:$out/stopped.ppm"
xdotool key alt+w
until_traced "$out/trace" "anim abp id=40 frame=399$" 1 || { echo "no frame 399 of page 3"; exit 1; }
until_traced "$out/trace" "anim abp id=40 frame=100$" 2 || { echo "no second pass of page 3"; exit 1; }
peak_memory $pid > "$out/after"
xdotool key alt+t
until_traced "$out/trace" "run key=[0-9]* code=1 sender=41 target=40" 1 || { echo "no stop on page 3"; exit 1; }
screen_still
probe $((X + 500)) $((Y + 500)) > "$out/stopped3"
kill $pid; wait $pid
touch "$out/done"
INNER
XVFB_SCREEN=1100x1100x24 XVFB_SECONDS=300 xvfb_run_inner done "$program" "$work/book.zqv" "$work"

before=$(cat "$work/before") after=$(cat "$work/after")
allowed=$(( 256 * 1024 + 2 * 1000 * 1000 * 4 / 1024 + 64 * 1024 ))
grown=$((after - before))
echo "peak memory: $before kB on page 1, $after kB after the GIFs' frames (grown $grown kB, allowed $allowed kB)"
if [ "$grown" -le "$allowed" ]; then echo "ok memory within the budget"; else echo "FAIL memory grew $grown kB"; fail=1; fi

# in_turn ID: the frames the object ID traced, from 0 to 399 and again from 0
in_turn() {
    sed -n "s/^[0-9]* anim abp id=$1 frame=\([0-9]*\)\$/\1/p" "$work/trace" | awk '
        NR == 1 && $1 != 0 { bad = 1 } NR > 1 && $1 != (prev + 1) % 400 { bad = 1 } { prev = $1 }
        END { if (bad) print "out of turn"; else if (NR >= 501) print "in turn"; else print "too few: " NR }'
}
expect_eq "one-pixel frames: every frame in turn" "$(in_turn 30)" "in turn"
expect_eq "whole frames: every frame in turn" "$(in_turn 40)" "in turn"
frames=$(sed -n 's/^[0-9]* anim abp id=30 frame=\([0-9]*\)$/\1/p' "$work/trace")

# the one-pixel frames lie 50 pixels apart in rows 35 pixels apart (anim-gif.py --dots)
last=$(echo "$frames" | tail -1)
read -r ox oy < "$work/origin"
lit=$(python3 - "$work/stopped.ppm" "$ox" "$oy" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
ox, oy = int(sys.argv[2]), int(sys.argv[3])
# P6, width, height, 255, one whitespace byte, then the pixels
fields, at = [], 0
while len(fields) < 4:
    while data[at] in b" \t\r\n":
        at += 1
    start = at
    while data[at] not in b" \t\r\n":
        at += 1
    fields.append(data[start:at])
w = int(fields[1])
pixels = data[at + 1:]
lit = []
for f in range(400):
    x, y = ox + 50 * (f % 20), oy + 35 * (f // 20)
    r, g, b = pixels[3 * (y * w + x): 3 * (y * w + x) + 3]
    if (r, g, b) != (0xF0, 0xF0, 0xE0):
        lit.append(f"{f}:{'ok' if (r, g, b) == (f % 256, 0, 255 - f % 256) else 'colour'}")
print(" ".join(lit) or "none")
PY
)
expect_eq "one-pixel frames: only the last traced frame shows, in its colour" "$lit" "$last:ok"
last=$(sed -n 's/^[0-9]* anim abp id=40 frame=\([0-9]*\)$/\1/p' "$work/trace" | tail -1)
expect_eq "whole frames: the last traced frame shows" "$(cat "$work/stopped3")" \
    "$(printf '#%02X00%02X' $((last % 256)) $((255 - last % 256)))"
[ $fail = 0 ] || { cat "$work/log" "$work/stderr"; tail -5 "$work/trace"; }
exit $fail
