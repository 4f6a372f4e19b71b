#!/bin/bash
# Pictures stored in a book with the info headers current image programs
# write, shown by QMVRUN under Xvfb: a tiled background from a BMP of 124-byte
# header whose pixels start after a gap (PictureBmp) and picture objects holding bitmaps of 40-, 56-, 108-
# and 124-byte headers (24 bits, 8 bits with a palette, 16 bits with masks),
# stretched and at their size, each probed. zqvmake refuses an OS/2 BMP of
# 12-byte header, which the player would not draw, naming the file and the size.
# Usage: xvfb_stored_headers.sh QMVRUN ZQVMAKE. Exits 77 (skipped) without Xvfb.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v python3 >/dev/null || { echo "skip: python3 missing"; exit 77; }
xvfb_setup "$program"
(cd "$work" && python3 - <<'PY'
import json, struct
W, H = 8, 6
def dib(hs, bc, rows, pal=b'', comp=0, masks=None):
    if hs == 12:
        return struct.pack('<IHHHH', 12, W, H, 1, bc) + pal + rows
    info = struct.pack('<IiiHHIIiiII', hs, W, H, 1, bc, comp, 0, 0, 0, 0, 0) + bytes(hs - 40)
    if masks: info = info[:40] + struct.pack('<III', *masks) + info[52:]
    return info + pal + rows
def bmp(d): return b'BM' + struct.pack('<IHHI', 14 + len(d), 0, 0, 14 + len(d) - W * H * 3) + d
def fill24(r, g, b): return bytes((b, g, r)) * W * H
# white bytes between header and pixels, which the file header's offset skips
v5 = dib(124, 24, fill24(90, 200, 200))
gap = b'\xff' * (W * H * 3)
open('v5.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 14 + len(v5) + len(gap), 0, 0, 14 + 124 + len(gap)) + v5[:124] + gap + v5[124:])
open('os2.bmp', 'wb').write(bmp(dib(12, 24, fill24(90, 200, 200))))
c565 = (0x03 << 11) | (0x20 << 5) | 0x10   # (24, 130, 132) widened to 8 bits
pal = bytes((90, 160, 40, 0)) + bytes(1020)
cases = [(dib(40, 24, fill24(200, 40, 40)), "#C82828"), (dib(108, 24, fill24(200, 40, 40)), "#C82828"),
         (dib(124, 24, fill24(200, 40, 40)), "#C82828"), (dib(108, 8, bytes(W * H), pal), "#28A05A"),
         (dib(124, 8, bytes(W * H), pal), "#28A05A"),
         (dib(56, 16, struct.pack('<H', c565) * W * H, comp=3, masks=(0xF800, 0x07E0, 0x001F)), "#188284"),
         (dib(124, 16, struct.pack('<H', c565) * W * H, comp=3, masks=(0xF800, 0x07E0, 0x001F)), "#188284")]
objs = []
for i, (d, want) in enumerate(cases):
    x = 20 + 70 * i
    for row, style in ((0, "0x80"), (1, "0x0")):
        objs.append({"Kind": "Grafik", "Id": 1 + i + 20 * row, "Rect": [x, 20 + 80 * row, x + 50, 60 + 80 * row],
                     "StyleFlags": style, "data": {"Flags": 0, "PictureHex": d.hex()}})
open('cases', 'w').write(''.join(w + "\n" for d, w in cases))
def book(picture):
    return {"options": {"Title": "Gespeichert", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
            "pages": [{"PageId": 1, "background": {"Kind": 6, "PictureBmp": picture}, "objects": objs}]}
json.dump(book("v5.bmp"), open('bilder.json', 'w'))
json.dump(book("os2.bmp"), open('os2.json', 'w'))
PY
) || { echo "fixtures failed"; exit 1; }
xvfb_book "$zqvmake" bilder
(cd "$work" && "$zqvmake" os2.json os2.zqv) 2>"$work/os2.err"
expect_eq "the OS/2 BMP is refused" "$?" 1
expect_eq "the refusal names the file and its header" "$(cat "$work/os2.err")" \
    "zqvmake: os2.json: pages[0].background.PictureBmp: os2.bmp: a BMP core header of 12 bytes is not stored; write it with BMP3:"
expect_eq "no book of the refused description" "$(ls "$work"/os2.zqv* 2>/dev/null)" ""

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" 2>"$out/stderr" & pid=$!
until_window '^Gespeichert$'
focus_window '^Gespeichert$' >/dev/null 2>&1 || true
# the page at (192, 144); the background's colour away from the pictures
until_is $((192 + 600)) $((144 + 400)) "#5AC8C8"
until_not $((192 + 20 + 3)) $((144 + 100 + 3)) "#5AC8C8"
screen_still
probes background $((192 + 600)) $((144 + 400))
i=0
while read -r want; do
  probes "picture$i" $((192 + 20 + 70 * i + 25)) $((144 + 20 + 20)) $((192 + 20 + 70 * i + 3)) $((144 + 100 + 3))
  i=$((i + 1))
done < "$out/cases"
qmvrun_quit $pid "$out/exit"
echo done > "$out/done"
INNER
XVFB_SECONDS=120 xvfb_run_inner done "$program" "$work/bilder.zqv" "$work"
expect_eq "the tiled background of the 124-byte header" "$(grep '^background ' "$work/probes" | cut -d' ' -f2)" "#5AC8C8"
i=0
while read -r want; do
    expect_eq "picture $i, stretched and at its size" "$(grep "^picture$i " "$work/probes" | cut -d' ' -f2-)" "$want $want"
    i=$((i + 1))
done < "$work/cases"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" 0
[ $fail = 0 ] || cat "$work/stderr"
exit $fail
