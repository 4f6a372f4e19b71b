#!/bin/bash
# QMVRUN under Xvfb on a page of pictures cut in half: an uncompressed BMP, an
# RLE8 BMP made by ImageMagick, and 1-bit and 24-bit PCX files. Each draws
# nothing and is named on standard error with "the file ends early", the cut
# RLE8 file as the cut uncompressed one; the whole RLE8 file shows.
# Exits 77 (skipped) when Xvfb, the X tools or ImageMagick are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
for tool in convert python3; do command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done

# A 100 x 80 picture, red above and green below, with noise; cut files keep their first half.
(cd "$work" && python3 - <<'PY'
import random
random.seed(7)
w, h = 100, 80
px = bytearray()
for y in range(h):
    for x in range(w):
        base = (200, 40, 40) if y < h // 2 else (40, 180, 60)
        px += bytes(max(0, min(255, c + random.choice((-16, 0, 16)))) for c in base)
open('src.ppm', 'wb').write(b'P6 %d %d 255\n' % (w, h) + bytes(px))
PY
)
{ convert "$work/src.ppm" BMP3:"$work/plain.bmp" &&
    convert "$work/src.ppm" -type Palette -compress RLE BMP3:"$work/rle8.bmp" &&
    convert "$work/src.ppm" -monochrome "$work/mono.pcx" &&
    convert "$work/src.ppm" -type TrueColor "$work/rgb.pcx"; } 2>/dev/null || { echo "fixtures failed"; exit 1; }
[ "$(od -An -tu4 -j30 -N4 "$work/rle8.bmp" | tr -d ' ')" = 1 ] || { echo "rle8.bmp is not RLE8"; exit 1; }
cp "$work/rle8.bmp" "$work/ganz.bmp"
for f in plain.bmp rle8.bmp mono.pcx rgb.pcx; do
    size=$(stat -c %s "$work/$f")
    head -c $((size / 2)) "$work/$f" > "$work/cut-$f"
done

# The page at (192, 144); the pictures at page x 20, 140, 260, 380 and 500, y 90, drawn at their size.
cat > "$work/cut.json" <<'JSON'
{"options": {"Title": "Cut", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"},
   "objects": [
    {"Kind": "Grafik", "Id": 1, "Rect": [20, 90, 120, 170], "data": {"Flags": "0x1000", "FileName": "E:\\cut-plain.bmp"}},
    {"Kind": "Grafik", "Id": 2, "Rect": [140, 90, 240, 170], "data": {"Flags": "0x1000", "FileName": "E:\\cut-rle8.bmp"}},
    {"Kind": "Grafik", "Id": 3, "Rect": [260, 90, 360, 170], "data": {"Flags": "0x1000", "FileName": "E:\\cut-mono.pcx"}},
    {"Kind": "Grafik", "Id": 4, "Rect": [380, 90, 480, 170], "data": {"Flags": "0x1000", "FileName": "E:\\cut-rgb.pcx"}},
    {"Kind": "Grafik", "Id": 5, "Rect": [500, 90, 600, 170], "data": {"Flags": "0x1000", "FileName": "E:\\ganz.bmp"}}]}]}
JSON
xvfb_book "$zqvmake" cut

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" 2>"$out/stderr" & pid=$!
until_window '^Cut$'
until_is 200 500 "#F8F0E8"
# The whole picture is drawn.
until_not 742 294 "#F8F0E8"
screen_still
# Each cut picture's top and bottom quarter.
for x in 262 382 502 622; do echo "$(probe $x 254) $(probe $x 294)"; done > "$out/cut"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/cut.zqv" "$work"

expect_eq "the pictures cut in half draw nothing" \
    "$(cat "$work/cut" | tr '\n' ' ')" "#F8F0E8 #F8F0E8 #F8F0E8 #F8F0E8 #F8F0E8 #F8F0E8 #F8F0E8 #F8F0E8 "
for f in plain.bmp rle8.bmp mono.pcx rgb.pcx; do
    expect_eq "cut-$f is named with its cause" \
        "$(grep -c "^QMVRUN: $work/cut-${f//./\\.}: the file ends early$" "$work/stderr")" 1
done
expect_eq "the whole RLE8 picture is not named" "$(grep -c "ganz" "$work/stderr")" 0
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail = 0 ] || cat "$work/stderr"
exit $fail
