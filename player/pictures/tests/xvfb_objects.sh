#!/bin/bash
# The player shows the objects' demo book under Xvfb: text, picture and
# buttons at probed points; a click on "Weiter" jumps to the second page, and
# Alt+Z (the hot key of "&Zurück") back to the first. Then the picture loader
# on a book of its own: pictures chosen by the extension in their file name.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; book="$2"; out="$3"
unset QT_QPA_PLATFORM
"$program" "$book" & pid=$!
for i in $(seq 1 50); do
    xdotool search --name '^Texte, Bilder, Schalter$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1.5
import -window root "$out/p1.png"
# The centre of "Weiter" (page 500..620 x 400..440; the page stands at 192, 144).
xdotool mousemove 752 564 click 1
sleep 1.5
import -window root "$out/p2.png"
xdotool key alt+z
sleep 1.5
import -window root "$out/p3.png"
kill $pid 2>/dev/null; wait $pid 2>/dev/null
echo done > "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 90 1024x768x24 "$work/inner.sh" "$program" "$book" "$work" >"$work/log" 2>&1
if [ ! -f "$work/done" ]; then
    echo "run failed"; cat "$work/log"; exit 1
fi
[ -n "${QMVRUN_SHOTS:-}" ] && cp "$work"/*.png "$QMVRUN_SHOTS"/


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
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/loader/book.zqv" "$work"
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
expect_eq "loader: Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
