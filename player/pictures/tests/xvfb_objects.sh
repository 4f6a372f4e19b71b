#!/bin/bash
# The player shows the objects' demo book under Xvfb: text, picture and
# buttons at probed points; a click on "Weiter" jumps to the second page, and
# Alt+Z (the hot key of "&Zurück") back to the first.
# Then a book of its own with picture objects (pictures made here): natural
# size, stretched, fitted with the proportions kept, transparent (always
# stretched), without a file name, stored in the book (kept when its file
# exists too: reading a page does not reload pictures); double clicks open the picture viewer, windowed (centred, of
# the picture's size, scrolled when wider than the screen) or covering the screen
# in the viewer colour (a wider picture scrolled by the window's own bar at
# its bottom edge), and a click, Enter or Esc closes it; an object without
# the viewer flag opens none; a record step gives the bound picture a new file
# and its natural size; hiding and showing a transparent picture repaints the
# page behind it.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
until_window '^Texte, Bilder, Schalter$'
until_is 232 244 "#E02020"
screen_still
import -window root "$out/p1.png"
# The centre of "Weiter" (page 500..620 x 400..440; the page stands at 192, 144).
xdotool mousemove 752 564 click 1
until_is 232 244 "#C0C0C0"
screen_still
import -window root "$out/p2.png"
xdotool key alt+z
until_is 232 244 "#E02020"
screen_still
import -window root "$out/p3.png"
qmvrun_quit $pid "$out/exit1"
INNER
xvfb_run_inner exit1 "$program" "$book" "$work"

expect_gt "page 1 title text" "$(colours "$work/p1.png" 392 164 240 50)" 2
expect_eq "picture, top left" "$(pixel "$work/p1.png" 232 244)" "224,32,32"
expect_eq "picture, top right" "$(pixel "$work/p1.png" 392 244)" "32,160,32"
expect_eq "picture, bottom left" "$(pixel "$work/p1.png" 232 324)" "32,32,224"
expect_eq "picture, bottom right" "$(pixel "$work/p1.png" 392 324)" "224,224,32"
expect_eq "button Weiter, raised corner" "$(pixel "$work/p1.png" 692 544)" "255,255,255"
expect_gt "button Weiter, caption" "$(colours "$work/p1.png" 712 552 80 24)" 2
expect_eq "page 2: no picture" "$(pixel "$work/p2.png" 232 244)" "192,192,192"
expect_eq "page 2: button Zurück, raised corner" "$(pixel "$work/p2.png" 212 544)" "255,255,255"
expect_gt "page 2: system icon" "$(colours "$work/p2.png" 508 540 32 32)" 3
expect_eq "Alt+Z: back on page 1" "$(pixel "$work/p3.png" 232 244)" "224,32,32"
expect_eq "QMVRUN exit status (demo book)" "$(cat "$work/exit1")" "0"
[ $fail -eq 0 ] || cat "$work/log"

# --- Picture objects and the picture viewer: a book of its own. ---
pictures="$work/bilder"
mkdir -p "$pictures"
python3 - "$pictures" <<'PY'
import struct, sys
def bmp(path, w, h, colour):
    stride = (w * 3 + 3) // 4 * 4
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = colour(x, y)
            row += bytes((b, g, r))
        bits += row + bytes(stride - len(row))
    head = struct.pack("<2sIHHI", b"BM", 54 + len(bits), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    open(path, "wb").write(head + info + bits)
d = sys.argv[1]
bmp(d + "/breit.bmp", 200, 100, lambda x, y: (0xD0, 0x20, 0x20))
bmp(d + "/klein.bmp", 40, 30, lambda x, y: (0x20, 0x40, 0xD0))
bmp(d + "/schluessel.bmp", 40, 30, lambda x, y: (0, 255, 0) if x < 20 else (0xA0, 0xA0, 0))
bmp(d + "/mittel.bmp", 300, 200, lambda x, y: (0x30, 0xA0, 0x30))
bmp(d + "/deckend.bmp", 320, 240, lambda x, y: (0xC0, 0xC0, 0x30))
bmp(d + "/lang.bmp", 1600, 500, lambda x, y: (0x90, 0x30, 0x90) if x < 1590 else (0x10, 0x10, 0x10))
PY
# Page #E0E0E0 at (192, 144) on the screen; rectangles in page coordinates.
cat > "$pictures/bilder.json" <<'JSON'
{"options": {"Title": "Bildprobe", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "databases": [
  {"Name": "bilder.dbd",
   "categories": [{"Name": "Alle", "Id": 1, "subcategories": [{"Name": "Bilder", "Id": 2, "entries": [
     {"Name": "Breit", "Id": 3, "Row": ["E:\\breit.bmp"]},
     {"Name": "Klein", "Id": 4, "Row": ["E:\\klein.bmp"]}]}]}]}],
 "pages": [
  {"PageId": 1, "Name": "Bilder", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "database": {"Name": "bilder.dbd", "Flags": 1},
   "objects": [
    {"Kind": "Grafik", "Id": 1, "Rect": [20, 20, 120, 120], "StyleFlags": "0x80184", "data": {"FileName": "E:\\breit.bmp"}},
    {"Kind": "Grafik", "Id": 2, "Rect": [140, 20, 260, 110], "StyleFlags": "0x104", "data": {"FileName": "E:\\klein.bmp"}},
    {"Kind": "Grafik", "Id": 3, "Rect": [280, 20, 400, 110], "data": {"FileName": "E:\\klein.bmp"}},
    {"Kind": "Grafik", "Id": 4, "Rect": [420, 20, 540, 110], "StyleFlags": "0x104",
     "data": {"FileName": "E:\\schluessel.bmp", "Transparent": 1, "KeyColor": "0x00FF00"}},
    {"Kind": "Grafik", "Id": 5, "Rect": [20, 140, 120, 240], "data": {"FileName": ""}},
    {"Kind": "Grafik", "Id": 6, "Rect": [140, 140, 240, 240],
     "data": {"Embed": {"Width": 100, "Height": 100, "Colors": ["0x2020E0", "0x20A020", "0xE02020", "0x20E0E0"]}}},
    {"Kind": "Grafik", "Id": 7, "Rect": [260, 140, 300, 170], "data": {"Flags": "0x1001", "FileName": "E:\\mittel.bmp"}},
    {"Kind": "Grafik", "Id": 8, "Rect": [320, 140, 360, 170],
     "data": {"Flags": "0x1003", "FileName": "E:\\deckend.bmp", "ViewerColor": "0x804020"}},
    {"Kind": "Grafik", "Id": 9, "Rect": [380, 140, 420, 170], "data": {"Flags": "0x1000", "FileName": "E:\\mittel.bmp"}},
    {"Kind": "Grafik", "Id": 10, "Rect": [440, 140, 480, 170], "data": {"Flags": "0x1001", "FileName": "E:\\lang.bmp"}},
    {"Kind": "Grafik", "Id": 11, "Rect": [20, 260, 220, 360], "StyleFlags": "0x104", "DataFieldName": "Feld01",
     "data": {"FileName": "E:\\breit.bmp"}},
    {"Kind": "Grafik", "Id": 12, "Rect": [500, 140, 540, 170],
     "data": {"FileName": "E:\\klein.bmp", "Embed": {"Width": 10, "Height": 10, "Colors": ["0x404040", "0x404040", "0x404040", "0x404040"]}}},
    {"Kind": "Grafik", "Id": 13, "Rect": [560, 140, 600, 170],
     "data": {"FileName": "E:\\fehlt.bmp",
              "Embed": {"Width": 100, "Height": 100, "Colors": ["0x2020E0", "0x20A020", "0xE02020", "0x20E0E0"]}}},
    {"Kind": "Grafik", "Id": 14, "Rect": [440, 200, 480, 230],
     "data": {"Flags": "0x1003", "FileName": "E:\\lang.bmp", "ViewerColor": "0x804020"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [460, 400, 620, 440],
     "data": {"Style": 0, "Caption": "&Nächstes", "actions": [{"Code": 24, "Flags": "0x40", "Param": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [280, 400, 440, 440],
     "data": {"Style": 0, "Caption": "&Verbergen", "actions": [{"Code": 17, "TargetId": 4, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [280, 340, 440, 380],
     "data": {"Style": 0, "Caption": "&Zeigen", "actions": [{"Code": 18, "TargetId": 4, "Enabled": true}]}}]}]}
JSON
make_book "$zqvmake" "$pictures/bilder.json" "$pictures/bilder.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
page="#E0E0E0"
# probes NAME X Y ...: the colours at the points, as the line "NAME c1 c2 ..." of $out/probes.
probes() {
    local name="$1" line=""
    shift
    while [ $# -ge 2 ]; do line="$line $(probe "$1" "$2")"; shift 2; done
    echo "$name$line" >> "$out/probes"
}
# viewers: how many picture viewers are shown.
viewers() { xdotool search --onlyvisible --name '^QMVRUN$' 2>/dev/null | wc -l; }
# open_viewer X Y COLOUR PX PY: a double click on the object at (X, Y), until the
# viewer's picture COLOUR shows at (PX, PY).
open_viewer() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; until_is "$4" "$5" "$3"; }
# Keys go to the window under the pointer (no window manager): the pointer stays on the page.
"$program" "$book" & pid=$!
until_window '^Bildprobe$'
until_is 213 405 "#D02020"
screen_still
probes fitted 262 188 262 190 262 238 262 240 213 214 311 214
probes natural 333 165 371 193 373 165 333 195
probes stretched 473 165 591 253 593 253
probes transparent 640 200 700 200 731 253
probes no-file 262 334
probes stored 340 290 425 290 340 378 425 378
probes stored-file 700 290 730 312
probes stored-missing 755 287 789 311
probes bound 213 405 410 502
# Object 7 (page 260, 140): a 300 x 200 viewer at (362, 284); Enter, Esc and a click close it.
open_viewer 472 299 "#30A030" 512 384
probes windowed 362 284 361 283 661 483 662 484
xdotool mousemove 500 450 key Return
until_is 512 384 "$page" && echo Enter >> "$out/closed"
open_viewer 472 299 "#30A030" 512 384
xdotool mousemove 500 450 key Escape
until_is 512 384 "$page" && echo Esc >> "$out/closed"
open_viewer 472 299 "#30A030" 512 384
xdotool mousemove 600 450 click 1
until_is 512 384 "$page" && echo click >> "$out/closed"
# Object 8: covering the screen in #204080, the 320 x 240 picture at (352, 264).
open_viewer 532 299 "#C0C030" 512 384
until_is 5 5 "#204080"
probes covering 5 5 1020 765 352 264 351 263 671 503 672 504
xdotool mousemove 300 600 click 1
until_is 512 384 "$page" && echo covering >> "$out/closed"
# Object 9 has no viewer flag: a double click opens nothing.
xdotool mousemove 592 299 click --repeat 2 --delay 80 1
screen_still 1000
echo "$(viewers) $(probe 512 384)" > "$out/no-viewer"
# Object 10: 1600 x 500, a 1024 x 500 window at (0, 134) with a horizontal scroll
# bar only; 30 clicks on its right arrow bring the dark right edge to x 1014.
open_viewer 652 299 "#903090" 5 140
probes wide 5 134 5 133 1020 300 512 627 512 634
xdotool mousemove 1017 627 click --repeat 30 --delay 30 1
until_is 1014 300 "#101010"
probes scrolled 1013 300 1014 300
xdotool mousemove 500 450 key Escape
until_is 512 384 "$page" && echo wide >> "$out/closed"
# Object 14: lang.bmp covering the screen: at (0, 134), the colour above and
# below it, the window's scroll bar along the bottom edge; 30 clicks on its
# right arrow bring the dark right edge to x 1014.
open_viewer 652 359 "#903090" 5 140
until_is 5 5 "#204080"
probes covering-wide 5 133 5 134 512 640 1020 300
echo "$(probe 512 760)" > "$out/covering-bar"
xdotool mousemove 1017 760 click --repeat 30 --delay 30 1
until_is 1014 300 "#101010"
probes covering-scrolled 1013 300 1014 300
xdotool mousemove 500 300 click 1
until_is 512 384 "$page" && echo covering-wide >> "$out/closed"
xdotool mousemove 500 450
# Alt+N: the next record gives object 11 klein.bmp at its natural 40 x 30.
xdotool key alt+n
until_is 213 405 "#2040D0"
screen_still
probes next 213 405 251 433 252 404 213 435 410 502
# Alt+V hides the transparent object 4, Alt+Z shows it again.
xdotool key alt+v
until_is 700 200 "$page"
probes hidden 640 200 700 200
xdotool key alt+z
until_is 700 200 "#A0A000"
screen_still
probes shown 640 200 700 200
qmvrun_quit $pid "$out/exit"
INNER
XVFB_SECONDS=150 xvfb_run_inner exit "$program" "$pictures/bilder.zqv" "$work"

# want NAME COLOURS...: the probes named NAME show COLOURS.
want() {
    local name="$1"
    shift
    expect_eq "$name" "$(grep "^$name " "$work/probes" | cut -d' ' -f2-)" "$*"
}
p="#E0E0E0"; red="#D02020"; blue="#2040D0"
want fitted "$p" "$red" "$red" "$p" "$red" "$red"
want natural "$blue" "$blue" "$p" "$p"
want stretched "$blue" "$blue" "$p"
want transparent "$p" "#A0A000" "#A0A000"
want no-file "$p"
want stored "#E02020" "#20A020" "#2020E0" "#E0E020"
want stored-file "#404040" "#404040"
want stored-missing "#E02020" "#E0E020"
want bound "$red" "$red"
want windowed "#30A030" "$p" "#30A030" "$p"
expect_eq "the viewer closes by Enter, Esc and a click" "$(tr '\n' ' ' < "$work/closed")" "Enter Esc click covering wide covering-wide "
want covering "#204080" "#204080" "#C0C030" "#204080" "#C0C030" "#204080"
expect_eq "no viewer without its flag" "$(cat "$work/no-viewer")" "0 $p"
bar=$(grep '^wide ' "$work/probes" | cut -d' ' -f5)
want wide "#903090" "#000000" "#903090" "$bar" "#000000"
expect_ne "a horizontal scroll bar under the wide picture" "$bar" "#903090"
want scrolled "#903090" "#101010"
want covering-wide "#204080" "#903090" "#204080" "#903090"
expect_ne "covering a wide picture: the scroll bar along the window's bottom edge" "$(cat "$work/covering-bar")" "#204080"
want covering-scrolled "#903090" "#101010"
want next "$blue" "$blue" "$p" "$p" "$p"
want hidden "$p" "$p"
want shown "$p" "#A0A000"
expect_eq "QMVRUN exit status" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
