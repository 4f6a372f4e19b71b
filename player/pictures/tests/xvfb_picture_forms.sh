#!/bin/bash
# QMVRUN under Xvfb, once without and once with a window manager (openbox), on a
# page of pictures in the forms the loader takes but our writers never make: BMP
# with a 56-byte header holding its masks, top-down, RLE8 and OS/2 1.x; an
# interlaced GIF with its image at column 3 and a GIF whose local table is larger
# than its global one; Targa run-length top-first; PCX; big-endian PackBits TIFF;
# a placeable metafile; names that differ in case from the files and a folder
# named like a picture. Each is drawn stretched to its rectangle (probed at its
# centre). Refused: a BMP with a 124-byte header, a cut OS/2 1.x BMP and a GIF
# named .BMP.GIF draw nothing and are named on standard error with their causes.
# Exits 77 (skipped) when Xvfb, openbox or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v openbox >/dev/null && command -v xprop >/dev/null || { echo "skip: openbox or xprop missing"; exit 77; }
xvfb_setup "$program"
mkdir -p "$work/bilder.gif"
(cd "$work" && python3 - <<'PY'
import struct
def bmp(hs, bc, rows, w, h, pal=b'', comp=0, masks=None, top=False):
    if hs == 12:
        info = struct.pack('<IHHHH', 12, w, h, 1, bc)
    else:
        info = struct.pack('<IiiHHIIiiII', hs, w, -h if top else h, 1, bc, comp, 0, 0, 0, 0, 0) + bytes(max(0, hs - 40))
        if masks and hs >= 52: info = info[:40] + struct.pack('<III', *masks) + info[52:]
    off = 14 + len(info) + len(pal)
    return b'BM' + struct.pack('<IHHI', off + len(rows), 0, 0, off) + info + pal + rows
W, H = 8, 6
def fill24(c): return (bytes((c[2], c[1], c[0])) * W) * H
open('v5.bmp', 'wb').write(bmp(124, 24, fill24((200, 40, 40)), W, H))
open('oben.bmp', 'wb').write(bmp(40, 24, fill24((40, 120, 200)), W, H, top=True))
c565 = (0x03 << 5) | 0x03   # (0, 12, 24) however 5-6-5 is widened to 8 bits
open('masken.bmp', 'wb').write(bmp(56, 16, struct.pack('<H', c565) * W * H, W, H, comp=3, masks=(0xF800, 0x07E0, 0x001F)))
pal8 = bytes((60, 160, 100, 0)) + bytes(1020)
open('rle8.bmp', 'wb').write(bmp(40, 8, (bytes((W, 0)) + b'\0\0') * H + b'\0\1', W, H, pal=pal8, comp=1))
core = bmp(12, 24, fill24((160, 100, 220)), W, H)
open('os2.bmp', 'wb').write(core)
open('os2kurz.bmp', 'wb').write(core[:len(core) - 30])
def lzw(px, s):
    clear = 1 << s; lim = (1 << (s + 1)) - clear - 2; codes = []; n = 0
    for p in px:
        if n == 0: codes.append(clear)
        codes.append(p); n = (n + 1) % lim
    codes.append(clear + 1)
    bits = nb = 0; out = bytearray()
    for c in codes:
        bits |= c << nb; nb += s + 1
        while nb >= 8: out.append(bits & 255); bits >>= 8; nb -= 8
    if nb: out.append(bits)
    d = bytearray([s])
    for i in range(0, len(out), 255): d += bytes([len(out[i:i + 255])]) + out[i:i + 255]
    return bytes(d + b'\0')
def gif(gtable, gbits, img):
    return b'GIF89a' + struct.pack('<HHBBB', W, H, 0x80 | (gbits - 1), 0, 0) + gtable + img + b';'
# the screen in index 0 (white), an interlaced image at column 3 in index 1
gt = bytes((255, 255, 255, 220, 120, 0)) + bytes(6)
open('BILD.GIF', 'wb').write(gif(gt, 2, b',' + struct.pack('<HHHHB', 3, 0, 5, H, 0x40) + lzw([1] * 5 * H, 2)))
lt = bytes(3 * 200) + bytes((0, 140, 140)) + bytes(3 * 55)
open('lokal.gif', 'wb').write(gif(gt, 2, b',' + struct.pack('<HHHHB', 0, 0, W, H, 0x87) + lt + lzw([200] * W * H, 8)))
open('falsch.bmp.gif', 'wb').write(open('lokal.gif', 'rb').read())
tga = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, W, H, 24, 0x20)
tga += (bytes((0x80 | (W - 1),)) + bytes((30, 200, 230))) * H
open('bild.tga', 'wb').write(tga)
pcx = struct.pack('<BBBBHHHHHH', 10, 5, 1, 8, 0, 0, W - 1, H - 1, 72, 72) + bytes(48) + b'\0\1' + struct.pack('<HH', W, 1)
pcx += bytes(128 - len(pcx)) + (bytes((0xC0 | W, 3))) * H + b'\x0c' + bytes(9) + bytes((90, 30, 120)) + bytes(756)
open('bild.pcx', 'wb').write(pcx)
# big-endian RGB, PackBits, one strip, no RowsPerStrip
strip = (bytes((257 - 3 * W,)) + bytes((100,))) * H   # grey 100 runs of 3 * W bytes
ents = [(256, 3, 1, W), (257, 3, 1, H), (258, 3, 3, 8 + len(strip) + 2), (259, 3, 1, 32773), (262, 3, 1, 2),
        (273, 4, 1, 8), (277, 3, 1, 3), (279, 4, 1, len(strip))]
body = strip + b'\0\0' + struct.pack('>3H', 8, 8, 8)
ifd = struct.pack('>H', len(ents))
for t, ty, n, v in ents:
    ifd += struct.pack('>HHI', t, ty, n) + (struct.pack('>HH', v, 0) if ty == 3 and n == 1 else struct.pack('>I', v))
open('bild.tif', 'wb').write(b'MM' + struct.pack('>HI', 42, 8 + len(body)) + body + ifd + bytes(4))
def rec(fn, *p): return struct.pack('<IH', 3 + len(p), fn) + b''.join(struct.pack('<h', x) for x in p)
recs = rec(0x020B, 0, 0) + rec(0x020C, 720, 1440) + struct.pack('<IHHIH', 7, 0x02FC, 0, 0x00A000, 0)
recs += rec(0x012D, 0) + rec(0x02FA, 5, 0, 0, 0, 0) + rec(0x012D, 1) + rec(0x041B, 720, 1440, 0, 0) + rec(0)
wmf = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(recs)) // 2, 2, 7, 0) + recs
ph = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0)
cs = 0
for i in range(10): cs ^= struct.unpack_from('<H', ph, 2 * i)[0]
open('zeichnung.wmf', 'wb').write(ph + struct.pack('<H', cs ^ 0x5555) + wmf)   # a wrong checksum loads too
open('bilder.gif/foto.bmp', 'wb').write(bmp(40, 24, fill24((250, 200, 0)), W, H))
PY
) || { echo "fixtures failed"; exit 1; }
# name (as the book writes it), expected colour at the centre ("-" for nothing drawn)
cases=(
  "MASKEN.BMP #000C18" "oben.bmp #2878C8" "Rle8.Bmp #64A03C" "os2.bmp #A064DC"
  "bild.gif #DC7800" "LOKAL.GIF #008C8C" "bild.TGA #E6C81E" "BILD.PCX #5A1E78"
  "bild.tif #646464" "Zeichnung.WMF #00A000" "BILDER.GIF\\foto.bmp #FAC800"
  "v5.bmp -" "os2kurz.bmp -" "falsch.bmp.gif -")
objs=""; i=0
for c in "${cases[@]}"; do
  n=${c% *}; x=$((20 + 90 * (i % 6))); y=$((20 + 80 * (i / 6)))
  objs+="{\"Kind\": \"Grafik\", \"Id\": $((i + 1)), \"Rect\": [$x, $y, $((x + 70)), $((y + 50))], \"StyleFlags\": \"0x80\", \"data\": {\"FileName\": \"E:\\\\${n//\\/\\\\}\"}},"
  i=$((i + 1))
done
cat > "$work/formen.json" <<JSON
{"options": {"Title": "Bildformen", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xF0E8E0"}, "objects": [${objs%,}]}]}
JSON
xvfb_book "$zqvmake" formen
printf '%s\n' "${cases[@]}" > "$work/cases"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4"
qmvrun_window_manager "$wm"
"$program" "$book" 2>"$out/$wm.stderr" & pid=$!
until_window '^Bildformen$'
focus_window '^Bildformen$' >/dev/null 2>&1 || true
# the page at (192, 144); the last picture drawn is the first in the book
until_not $((192 + 20 + 35)) $((144 + 20 + 25)) "#E0E8F0"
screen_still
i=0
while read -r n want; do
  echo "$n $(probe $((192 + 20 + 90 * (i % 6) + 35)) $((144 + 20 + 80 * (i / 6) + 25)))" >> "$out/$wm.probes"
  i=$((i + 1))
done < "$out/cases"
qmvrun_quit $pid "$out/$wm.exit"
echo done > "$out/$wm.done"
INNER
for wm in none openbox; do
    XVFB_SECONDS=120 xvfb_run_inner "$wm.done" "$program" "$work/formen.zqv" "$work" "$wm"
    i=0
    while read -r n want; do
        [ "$want" = - ] && want="#E0E8F0"
        expect_eq "$wm: $n" "$(sed -n "$((i + 1))p" "$work/$wm.probes" | cut -d' ' -f2)" "$want"
        i=$((i + 1))
    done < "$work/cases"
    expect_eq "$wm: the 124-byte header is named with its cause" \
        "$(grep -c "^QMVRUN: $work/v5\.bmp: a picture variant that is not read$" "$work/$wm.stderr")" 1
    expect_eq "$wm: the cut OS/2 bitmap is named with its cause" \
        "$(grep -c "^QMVRUN: $work/os2kurz\.bmp: the file ends early$" "$work/$wm.stderr")" 1
    expect_eq "$wm: the GIF named .bmp.gif is read as a BMP and refused" \
        "$(grep -c "^QMVRUN: $work/falsch\.bmp\.gif: not a picture of the kind its extension names$" "$work/$wm.stderr")" 1
    expect_eq "$wm: no other picture is named" "$(grep -c '^QMVRUN: ' "$work/$wm.stderr")" 3
    expect_eq "$wm: Esc ends with 0" "$(cat "$work/$wm.exit")" "0"
done
[ $fail = 0 ] || cat "$work"/*.stderr
exit $fail
