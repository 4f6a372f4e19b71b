#!/bin/bash
# imgconv on JPEG files made by cjpeg and then cut or damaged: a file whose
# pixels the library could not all decode (it only warns and fills them with
# grey) is refused with its cause; one whose warnings lose no pixel
# (extraneous bytes before a marker, a missing end marker of baseline and
# progressive files, an arithmetic-coded file that lost only the end marker's
# last byte) is written as djpeg decodes the whole file. An arithmetic-coded
# scan that needs bytes past the end of the file is refused: a whole scan
# without its end marker and one cut by a byte or more read the same zeros
# there. Exits 77 (skipped) without cjpeg and djpeg.
set -u
imgconv="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
for tool in cjpeg djpeg jpegtran python3; do command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done
here=$(cd "$(dirname "$0")" && pwd)
tool_setup
cd "$work"
python3 "$here/noise_checker.py" 96 64 3 src.ppm
cjpeg -quality 90 src.ppm > whole.jpg && cjpeg -progressive src.ppm > prog.jpg &&
    cjpeg -arithmetic src.ppm > arith.jpg && jpegtran -arithmetic -progressive whole.jpg > arithprog.jpg ||
    { echo "cjpeg failed"; exit 1; }
python3 - <<'PY'
d = open('whole.jpg', 'rb').read()
sos = d.find(b'\xff\xda')
middle = (sos + len(d)) // 2
open('kurz.jpg', 'wb').write(d[:middle])
open('kaputt.jpg', 'wb').write(d[:middle] + b'\xff\xd0' + d[middle + 2:])
dqt = d.find(b'\xff\xdb')
open('kamera.jpg', 'wb').write(d[:dqt] + b'\x00\x12\x34' + d[dqt:])
open('ohne_ende.jpg', 'wb').write(d[:-2])
p = open('prog.jpg', 'rb').read()
last = p.rfind(b'\xff\xda')
open('stufen.jpg', 'wb').write(p[:p.rfind(b'\xff\xda', 0, last)])
# Each kind without its end marker (or its last byte) and cut inside its last scan.
for kind in ('whole', 'prog', 'arith', 'arithprog'):
    k = open(kind + '.jpg', 'rb').read()
    open(kind + '-1.jpg', 'wb').write(k[:-1])
    open(kind + '-2.jpg', 'wb').write(k[:-2])
    open(kind + '-3.jpg', 'wb').write(k[:-3])
    open(kind + '-5.jpg', 'wb').write(k[:-5])
    open(kind + '-mitte.jpg', 'wb').write(k[:(k.rfind(b'\xff\xda') + len(k)) // 2])
PY
rm src.ppm
tool_case "cut inside its scan" 1 '^imgconv: kurz\.jpg: the file ends early$' "$imgconv" kurz.jpg out.bmp
tool_case "a stray marker in its scan" 1 '^imgconv: kaputt\.jpg: damaged picture data$' "$imgconv" kaputt.jpg out.bmp
tool_case "progressive, its last scans missing" 1 '^imgconv: stufen\.jpg: the file ends early$' \
    "$imgconv" stufen.jpg out.bmp
for kind in whole prog arith arithprog; do
    cuts="5 mitte"
    case $kind in arith*) cuts="2 3 $cuts" ;; esac
    for cut in $cuts; do
        tool_case "$kind cut inside its last scan ($cut)" 1 "^imgconv: $kind-$cut\.jpg: the file ends early\$" \
            "$imgconv" $kind-$cut.jpg out.bmp
    done
done
# Those that lost no pixel decode as djpeg decodes the whole file; one python
# run compares them all.
decoded=(whole kamera ohne_ende prog arith arithprog {whole,prog}-{1,2} {arith,arithprog}-1)
for f in "${decoded[@]}"; do
    tool_case "$f" 0 '' "$imgconv" $f.jpg $f.bmp
    djpeg -pnm ${f%-[12]}.jpg > $f.want 2>/dev/null
done
while read -r f; do tool_fail "$f" "pixels differ from djpeg's"; done < <(python3 - "${decoded[@]}" <<'PY'
import struct, sys
# The BMP's rows, bottom up, turned into djpeg's top-down RGB.
def pixels(name):
    b = open(name, "rb").read()
    off, w, h = struct.unpack_from("<I", b, 10)[0], *struct.unpack_from("<ii", b, 18)
    row = (w * 3 + 3) // 4 * 4
    out = bytearray()
    for y in reversed(range(h)):
        r = b[off + y * row:off + y * row + w * 3]
        px = bytearray(len(r))
        px[0::3], px[1::3], px[2::3] = r[2::3], r[1::3], r[0::3]
        out += px
    return bytes(out)
for f in sys.argv[1:]:
    try:
        same = pixels(f + ".bmp") == open(f + ".want", "rb").read().split(b"\n", 3)[3]
    except Exception:
        same = False
    if not same:
        print(f)
PY
)
tool_done
