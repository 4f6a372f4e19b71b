#!/bin/bash
# QMVRUN under Xvfb on a page of three JPEG pictures made by cjpeg: one cut
# inside its scan data and one with a stray marker in it (the library decodes
# their tops and fills the rest with grey) draw nothing and are named on
# standard error with their cause; one with extraneous bytes before a marker
# (a warning that loses no pixel, common in camera files) shows as djpeg
# decodes it; a missing one gives the loader's "can't open PATH" line.
# Exits 77 (skipped) when Xvfb, the X tools or cjpeg are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
for tool in cjpeg djpeg python3; do command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done

# A 120 x 90 picture, red above and green below, of noise enough for a long scan.
(cd "$work" && python3 - <<'PY'
import random
random.seed(7)
w, h = 120, 90
px = bytearray()
for y in range(h):
    for x in range(w):
        base = (200, 40, 40) if y < h // 2 else (40, 180, 60)
        px += bytes(max(0, min(255, c + random.randint(-12, 12))) for c in base)
open('src.ppm', 'wb').write(b'P6 %d %d 255\n' % (w, h) + bytes(px))
PY
)
cjpeg -quality 90 "$work/src.ppm" > "$work/whole.jpg" || { echo "cjpeg failed"; exit 1; }
(cd "$work" && python3 - <<'PY'
d = open('whole.jpg', 'rb').read()
sos = d.find(b'\xff\xda')
scan = sos + 2 + int.from_bytes(d[sos + 2:sos + 4], 'big')
middle = (scan + len(d)) // 2
open('kurz.jpg', 'wb').write(d[:middle])
open('kaputt.jpg', 'wb').write(d[:middle] + b'\xff\xd0' + d[middle + 2:])
dqt = d.find(b'\xff\xdb')
open('kamera.jpg', 'wb').write(d[:dqt] + b'\x00\x12\x34' + d[dqt:])
PY
)
# The colour djpeg gives the extraneous-bytes file at picture (40, 70).
djpeg -pnm "$work/kamera.jpg" > "$work/kamera.ppm" 2>/dev/null
[ $? -le 2 ] || { echo "djpeg failed"; exit 1; }  # 2: decoded with a warning
want_kamera=$(python3 -c "
d = open('$work/kamera.ppm', 'rb').read()
head = d.split(b'\n', 3)
w = int(head[1].split()[0]); px = head[3]
i = (70 * w + 40) * 3
print('#%02X%02X%02X' % tuple(px[i:i + 3]))")

# The page at (192, 144); the pictures at page x 20, 170, 320 and 470, y 90,
# drawn at their size.
cat > "$work/jpeg.json" <<'JSON'
{"options": {"Title": "JPEG", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"},
   "objects": [
    {"Kind": "Grafik", "Id": 1, "Rect": [20, 90, 140, 180], "data": {"Flags": "0x1000", "FileName": "E:\\kurz.jpg"}},
    {"Kind": "Grafik", "Id": 2, "Rect": [170, 90, 290, 180], "data": {"Flags": "0x1000", "FileName": "E:\\kaputt.jpg"}},
    {"Kind": "Grafik", "Id": 3, "Rect": [320, 90, 440, 180], "data": {"Flags": "0x1000", "FileName": "E:\\kamera.jpg"}},
    {"Kind": "Grafik", "Id": 4, "Rect": [470, 90, 590, 180], "data": {"Flags": "0x1000", "FileName": "E:\\fehlt.jpg"}}]}]}
JSON
xvfb_book "$zqvmake" jpeg

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" 2>"$out/stderr" & pid=$!
until_window '^JPEG$'
until_is 200 500 "#F8F0E8"
# The picture that loads is drawn.
until_not 552 304 "#F8F0E8"
screen_still
# Each picture's top (red) and bottom (green or the library's grey).
for x in 232 382; do echo "$(probe $x 244) $(probe $x 314)"; done > "$out/damaged"
probe 552 304 > "$out/kamera"
probe 702 280 > "$out/missing"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/jpeg.zqv" "$work"

expect_eq "the JPEG cut inside its scan and the one with a stray marker draw nothing" \
    "$(cat "$work/damaged" | tr '\n' ' ')" "#F8F0E8 #F8F0E8 #F8F0E8 #F8F0E8 "
expect_eq "the JPEG with extraneous bytes before a marker shows as djpeg decodes it" "$(cat "$work/kamera")" "$want_kamera"
expect_eq "the missing JPEG draws nothing" "$(cat "$work/missing")" "#F8F0E8"
expect_eq "the cut JPEG is named with its cause" \
    "$(grep -c "^QMVRUN: $work/kurz\.jpg: the file ends early$" "$work/stderr")" 1
expect_eq "the JPEG with a stray marker is named with its cause" \
    "$(grep -c "^QMVRUN: $work/kaputt\.jpg: damaged picture data$" "$work/stderr")" 1
expect_gt "the library's message of the lost pixels is put out" \
    "$(grep -c "^Corrupt JPEG data: premature end of data segment$" "$work/stderr")" 0
expect_eq "the missing JPEG gives the loader's line" "$(grep -c "^can't open $work/fehlt\.jpg$" "$work/stderr")" 1
expect_eq "and the player's line with the cause" \
    "$(grep -c "^QMVRUN: $work/fehlt\.jpg: No such file or directory$" "$work/stderr")" 1
expect_eq "the picture that loads is not named" "$(grep -c "kamera" "$work/stderr")" 0
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail = 0 ] || cat "$work/stderr"
exit $fail
