#!/bin/bash
# A large rich document (1.1 MB of RTF written here: 17,000 short formatted
# paragraphs, a picture every 200 and a three-row table every 150) on a page
# of QMVRUN under Xvfb: its text shows, all its paragraphs are read and their
# lines counted after the first page shows ("document counted" in the
# player's own trace, QMV_TRACE), and the bar's thumb dragged to its end then
# shows the text's last page. Then 40 round trips to a second page while the
# document is read again and counted: the player stays up and ends with 0;
# the thumb dragged to the end while the lines are counted shows the same last page. The time from "document load" to "document loaded" (read, and
# laid out as far as it shows) is printed, not judged: the speed is make
# bench's (bench/richtext).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }

python3 - "$work/gross.rtf" <<'PY'
import struct, sys
# A 32 x 24 DIB of 24 bits.
dib = struct.pack('<IiiHHIIiiII', 40, 32, 24, 1, 24, 0, 0, 0, 0, 0, 0)
dib += bytes(v for y in range(24) for x in range(32) for v in (x * 8 % 256, y * 10 % 256, (x ^ y) * 8 % 256))
picture = dib.hex()
words = ['Seite', 'Bild', 'Ton', 'Archiv', 'Kapitel', 'Datei', 'Ordner', 'Text', 'und', "Gr\\'f6\\'dfe"]
out = ['{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}'
       '{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\n\\f0\\fs20 ']
size, n = len(out[0]), 0
while size < 1100 * 1024:
    n += 1
    if n % 200 == 0:
        s = '\\pard{\\pict\\dibitmap0\\picw32\\pich24\\picwgoal480\\pichgoal360 ' + picture + '}\\par\n'
    elif n % 150 == 0:
        s = ''.join('\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl Zelle %d\\cell {\\b B}\\cell C\\cell\\row\n' % r
                    for r in range(3)) + '\\pard '
    else:
        w = [words[(n * k * 7 + k) % 10] for k in (1, 2, 3)]
        s = '\\pard Absatz %d {\\b %s %s} {\\cf1 rot} {\\f1\\i %s}\\par\n' % (n, w[0], w[1], w[2])
    out.append(s)
    size += len(s)
out.append('}')
open(sys.argv[1], 'w').write(''.join(out))
PY
cat > "$work/gross.json" <<'JSON'
{"options": {"Title": "Gross", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 620, 400],
   "data": {"Flags": "0x1003", "FileName": "E:\\gross.rtf", "BackColor": "0xFFFFFF"}},
  {"Kind": "Schalter", "Id": 2, "Rect": [20, 420, 200, 456],
   "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xC08040"}, "objects": [
  {"Kind": "Schalter", "Id": 3, "Rect": [20, 420, 200, 456],
   "data": {"Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" gross

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
QMV_TRACE="$out/trace" "$program" "$out/gross.zqv" & pid=$!
until_window '^Gross$'
# The page's ground beside the document: page (630, 470) at screen (822, 614).
until_is 822 614 "#E0E0E0"
until_traced "$out/trace" "document loaded" 1
screen_still
import -window root "$out/gross.png"
until_traced "$out/trace" "document counted" 1
# The bar's thumb, at the top of the bar by the document's right edge, dragged to its bottom.
xdotool mousemove 806 190 mousedown 1 mousemove 806 400 mousemove 806 640 mouseup 1
screen_still
import -window root "$out/ende.png"
# Page changes while the document is read again and its lines are counted:
# 40 round trips 50 ms apart, then the document's page shows and is counted.
# Keys that come while a page changes may be dropped: Alt+Z again, once the
# screen keeps still, brings the document's page back from the second one.
for i in $(seq 1 40); do xdotool key alt+w; sleep 0.05; xdotool key alt+z; sleep 0.05; done
screen_still
xdotool key alt+z
until_is 822 614 "#E0E0E0"
last_counted() { grep -E ' document (loaded|counted)' "$out/trace" | tail -1 | grep -c ' document counted'; }
end=$((SECONDS + wait_seconds))
until [ "$(last_counted)" = 1 ] || [ $SECONDS -ge $end ]; do sleep 0.1; done
# Once more to the page, and the thumb dragged to the end at once, while the
# lines are (most likely) still counted: the same last page shows.
xdotool key alt+w
until_is 822 614 "#C08040"
xdotool key alt+z
until_is 822 614 "#E0E0E0"
xdotool mousemove 806 190 mousedown 1 mousemove 806 400 mousemove 806 640 mouseup 1
end=$((SECONDS + wait_seconds))
until [ "$(last_counted)" = 1 ] || [ $SECONDS -ge $end ]; do sleep 0.1; done
screen_still
import -window root "$out/ende2.png"
qmvrun_quit $pid "$out/exit"
echo done > "$out/gross.done"
INNER
XVFB_SECONDS=240 xvfb_run_inner gross.done "$program" "$work/gross.zqv" "$work"

trace="$work/trace"
start=$(awk '$2 == "document" && $3 == "load" { print $1; exit }' "$trace")
end=$(awk '$2 == "document" && $3 == "loaded" { print $1; exit }' "$trace")
expect_eq "the document's load is traced" "$([ -n "$start" ] && [ -n "$end" ] && echo both)" "both"
expect_eq "all paragraphs read" "$(sed -n 's/.* document loaded chars=\([0-9]*\)$/\1/p' "$trace" | head -1 | awk '{ print ($1 > 300000) }')" 1
expect_eq "all lines counted after the first page" "$(sed -n 's/.* document counted lines=\([0-9]*\)$/\1/p' "$trace" | head -1 | awk '{ print ($1 > 10000) }')" 1
expect_gt "the storm's round trips load the document again" "$(grep -c ' document loaded' "$trace")" 3
expect_eq "the document shown last is counted" "$(grep -E ' document (loaded|counted)' "$trace" | tail -1 | awk '{ print $3 }')" "counted"
echo "read and laid out as far as it shows in $(( ${end:-0} - ${start:-0} )) ms by the player's clock"
expect_gt "the document's text shows" "$(colours "$work/gross.png" 212 164 560 420)" 2
expect_eq "the thumb dragged to the end scrolls the text" "$(cmp -s "$work/gross.png" "$work/ende.png" && echo same || echo moved)" "moved"
expect_gt "the thumb at the end shows the last page's text" "$(colours "$work/ende.png" 212 164 560 360)" 2
expect_eq "the thumb dragged to the end while counting shows the same last page" \
    "$(compare -metric AE "$work/ende.png" "$work/ende2.png" null: 2>&1)" "0"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || { cat "$work/log"; cat "$trace"; }
exit $fail
