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
# page behind it. Then the picture loader on a book of its own: pictures
# chosen by the extension in their file name.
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

# --- The loader by extension, on a book of its own: pictures linked by file
# name (drive E: is the book's folder), each drawn at its natural size at the
# top-left of its cell (style without stretching) (page place 20 + 120 i, 90 [+ 120]); a name the loader
# does not read, or a reader that refuses the file, leaves the background.
mkdir -p "$work/loader/BILDER.GIF"
(
cd "$work/loader" || exit 1
convert -size 40x30 xc:'#FF0000' BMP3:klein.bmp &&
    convert -size 40x30 xc:'#00FF00' -depth 8 -compress None TIFF:BILD.TIFF &&
    convert -size 40x30 xc:'#0000FF' BMP3:BILDER.GIF/A.BMP &&
    convert -size 40x30 xc:'#FFFF00' -quality 100 JPEG:BILDER.GIF/B.JPG &&
    convert -size 40x30 xc:'#FF00FF' GIF:X.BMP.GIF &&
    convert -size 40x30 xc:'#00FFFF' -quality 100 JPEG:FOTO.JPEG &&
    convert -size 40x30 xc:'#FF00FF' GIF:x.gif.bak &&
    convert -size 40x30 xc:'#808000' BMP3:bild.Dib &&
    convert -size 40x30 xc:'#008080' PCX:bild.pcx &&
    convert -size 40x30 xc:'#800080' TGA:bild.tga
) || { echo "FAIL picture fixtures: convert failed"; exit 1; }
# A placeable metafile (box 1440 x 720 at 1440 units an inch: 96 x 48 pixels) with a
# wrong checksum, and an enhanced one (frame 25 x 12.5 mm at 4 pixels a mm: 100 x 50),
# each filling the top-left quarter of its frame with red or green.
python3 - "$work/loader" <<'PY'
import struct, sys
folder = sys.argv[1]
def rec(func, *words):
    return struct.pack('<IH', 3 + len(words), func) + struct.pack('<%dh' % len(words), *words)
body = struct.pack('<IHHIH', 7, 0x02FC, 0, 0x0000FF, 0) + rec(0x012D, 0) + rec(0x041B, 360, 720, 0, 0) + rec(0)
meta = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(body)) // 2, 1, 7, 0) + body
head = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0)
open(folder + '/bild.wmf', 'wb').write(head + struct.pack('<H', 0x1234) + meta)
recs = (struct.pack('<6I', 39, 24, 1, 0, 0x00FF00, 0) + struct.pack('<3I', 37, 12, 1) +
        struct.pack('<II4i', 43, 24, 0, 0, 50, 25) + struct.pack('<5I', 14, 20, 0, 0, 20))
# A Photo CD pack of the three smallest steps (128 x 192 to 512 x 768), neutral chroma, luminance
# 100 in the upper and 50 in the lower half of each step.
pack = bytearray(196608 + 768 * 512 * 3 // 2)
pack[2048:2055] = b'PCD_IPI'
pos = 8192
for start, w, h in ((8192, 192, 128), (47104, 384, 256), (196608, 768, 512)):
    pos = start
    for row in range(0, h, 2):
        pack[pos:pos + 3 * w] = bytes([100 if row < h // 2 else 50]) * (2 * w) + bytes([156]) * (w // 2) + bytes([137]) * (w // 2)
        pos += 3 * w
open(folder + '/bild.pcd', 'wb').write(pack)
open(folder + '/bild.emf', 'wb').write(
    struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, 100, 50, 0, 0, 2500, 1250, 0x464D4520, 0x10000,
                88 + len(recs), 5, 2, 0, 0, 0, 0, 1280, 960, 320, 240) + recs)
PY
names=('klein.bmp' 'BILD.TIFF' 'BILDER.GIF\\A.BMP' 'BILDER.GIF\\B.JPG' 'X.BMP.GIF'
       'FOTO.JPEG' 'x.gif.bak' 'bild.Dib' 'bild.pcx' 'bild.tga' 'bild.wmf' 'bild.emf' 'bild.pcd')
# The record's own Photo CD settings: the smallest step (192 x 128), no palette.
extra=([12]=', "PcdResolution": 0, "PcdFormat": 2')
{
    printf '{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},\n'
    printf ' "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [\n'
    for i in "${!names[@]}"; do
        x=$((20 + 120 * (i % 5))); y=$((90 + 120 * (i / 5)))
        [ $i = 0 ] || printf ',\n'
        printf '  {"Kind": "Grafik", "Id": %d, "Rect": [%d, %d, %d, %d], "StyleFlags": "0x104", "data": {"Flags": "0x1000", "FileName": "E:\\\\%s"%s}}' \
            $((i + 1)) $x $y $((x + 110)) $((y + 110)) "${names[$i]}" "${extra[$i]:-}"
    done
    printf ']}]}\n'
} > "$work/loader/book.json"
make_book "$zqvmake" "$work/loader/book.json" "$work/loader/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" 2>"$out/stderr" & pid=$!
qmvrun_wait_title
until_is 200 500 "#F0F0E0"
screen_still
import -window root "$out/loader.png"
qmvrun_quit $pid "$out/exit3"
INNER
xvfb_run_inner exit3 "$program" "$work/loader/book.zqv" "$work"
# cell I's point (DX, DY) on the screen (the page stands at 192, 144)
cell() { local i=$1; pixel "$work/loader.png" $((192 + 20 + 120 * (i % 5) + $2)) $((144 + 90 + 120 * (i / 5) + $3)); }
# near NAME GOT WANT: each channel within 8 (a JPEG's solid colour)
near() {
    local IFS=, g w d i ok=1
    read -r -a g <<<"$2"; read -r -a w <<<"$3"
    for i in 0 1 2; do d=$((g[i] - w[i])); [ ${d#-} -le 8 ] || ok=0; done
    if [ $ok = 1 ]; then echo "ok $1"; else echo "FAIL $1: got $2, want about $3"; fail=1; fi
}
expect_eq "loader: .bmp in small letters" "$(cell 0 20 15)" "255,0,0"
expect_eq "loader: .bmp at its natural 40 x 30" "$(cell 0 45 15)$(cell 0 20 35)" "240,240,224240,240,224"
expect_eq "loader: .TIFF read as TIFF" "$(cell 1 20 15)" "0,255,0"
expect_eq "loader: BMP in a folder named .GIF" "$(cell 2 20 15)" "0,0,255"
near "loader: JPEG in a folder named .GIF" "$(cell 3 20 15)" "255,255,0"
expect_eq "loader: X.BMP.GIF tried as BMP, nothing" "$(cell 4 20 15)" "240,240,224"
expect_eq "loader: .JPEG not read, nothing" "$(cell 5 20 15)" "240,240,224"
expect_eq "loader: x.gif.bak read as GIF" "$(cell 6 20 15)" "255,0,255"
expect_eq "loader: .Dib" "$(cell 7 20 15)" "128,128,0"
expect_eq "loader: .pcx" "$(cell 8 20 15)" "0,128,128"
expect_eq "loader: .tga" "$(cell 9 20 15)" "128,0,128"
expect_eq "loader: WMF, its quarter red" "$(cell 10 20 10)" "255,0,0"
expect_eq "loader: WMF, white where it draws nothing" "$(cell 10 90 40)" "255,255,255"
expect_eq "loader: WMF, natural size 96 x 48" "$(cell 10 97 49)" "240,240,224"
expect_eq "loader: EMF, its quarter green" "$(cell 11 20 10)" "0,255,0"
expect_eq "loader: EMF, white where it draws nothing" "$(cell 11 95 45)" "255,255,255"
expect_eq "loader: EMF, natural size 100 x 50" "$(cell 11 101 51)" "240,240,224"
expect_eq "loader: Photo CD, the record's step, upper half" "$(cell 12 20 15)" "135,135,135"
expect_eq "loader: Photo CD, lower half" "$(cell 12 20 100)" "67,67,67"
expect_eq "loader: Photo CD, natural 192 x 128" "$(cell 12 195 15)$(cell 12 20 131)" "240,240,224240,240,224"
# The two refused files, one line each naming the native path and the cause.
expect_eq "loader: failures said" "$(grep '^QMVRUN: ' "$work/stderr" | sed "s|$work/loader/||" | sort)" \
    "QMVRUN: FOTO.JPEG: unknown picture kind (extensions read: .BMP .DIB .PCX .TGA .GIF .TIF .PCD .JPG .WMF .EMF)
QMVRUN: X.BMP.GIF: not a picture of the kind its extension names"
expect_eq "loader: Esc ends with 0" "$(cat "$work/exit3")" "0"
exit $fail
