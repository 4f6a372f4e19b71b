#!/bin/bash
# imgconv's bad calls and bad inputs: exit code, one line naming the file and
# the cause, nothing left behind and the previous output intact.
set -u
imgconv="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"  # scaled
tool_setup
cd "$work"
# A 64 x 64 24-bit bitmap (12 KiB of pixels) and a picture of a kind not read.
python3 - <<'PY'
import struct
w = h = 64
pixels = bytes([40, 80, 160]) * w * h
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
open('good.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 14 + 40 + len(pixels), 0, 0, 54) + info + pixels)
open('noise.bmp', 'wb').write(bytes(range(256)) * 4)
open('short.bmp', 'wb').write(open('good.bmp', 'rb').read()[:60])
open('photo.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + bytes(64))
open('old.bmp', 'wb').write(b'the previous output')
# GIFs of three 1 x 1 frames on logical screens past the reader's limit:
# 20000 x 20000 with a 256-entry table (an 8-bit screen) and 65535 x 65535 with two entries.
def gif(w, h, bits):
    b = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80 | (bits - 1), 0, 0) + bytes(3 << bits)
    frame = b'\x21\xf9\x04\x00\x0a\x00\x00\x00' + b'\x2c' + struct.pack('<HHHHB', 0, 0, 1, 1, 0) + b'\x02\x02\x44\x01\x00'
    return b + frame * 3 + b'\x3b'
open('screen20000.gif', 'wb').write(gif(20000, 20000, 8))
# TIFFs of one 8-bit pixel: 16-bit grey samples (a layout not read, 16), no byte-order mark (19).
def tif(order, bits):
    tags = [(256, 1), (257, 1), (258, bits), (259, 1), (262, 1), (273, 8 + 2 + 7 * 12 + 4), (279, 2)]
    ifd = struct.pack('<H', len(tags)) + b''.join(struct.pack('<HHIHH', t, 3, 1, v, 0) for t, v in tags)
    return order + struct.pack('<HI', 42, 8) + ifd + struct.pack('<I', 0) + bytes(2)
open('grey16.tif', 'wb').write(tif(b'II', 16))
open('nomark.tif', 'wb').write(tif(b'XY', 8))
# A colour-mapped Targa with 16-bit map entries (14); PCX files of 2 bits a pixel (14) and of
# 8 bits without the 256-colour palette's marker byte 12 (15).
open('map16.tga', 'wb').write(struct.pack('<BBBHHBHHHHBB', 0, 1, 1, 0, 2, 16, 0, 0, 2, 1, 8, 0) + bytes(4) + bytes(2))
def pcx(bits, tail):
    head = struct.pack('<BBBBhhhhhh', 10, 5, 1, bits, 0, 0, 1, 0, 72, 72) + bytes(49) + bytes([1]) + struct.pack('<H', 2)
    return head + bytes(128 - len(head)) + bytes([3, 7]) + tail
open('bits2.pcx', 'wb').write(pcx(2, b''))
open('nopal.pcx', 'wb').write(pcx(8, bytes([11]) + bytes(768)))
open('screen65535.gif', 'wb').write(gif(65535, 65535, 1))
PY
: > empty.bmp
# TIFF files packed by methods the reader lacks, made by ImageMagick and libtiff's tiffcp: ImageMagick's
# default for a PNG source (Deflate), Deflate with the predictor, JPEG, CCITT group 4; tiffcp's Deflate,
# JPEG (YCbCr) and Zstandard.
convert -size 40x30 gradient:red-blue -depth 8 src.ppm && convert src.ppm src.png &&
    convert src.png default.tif && convert src.ppm -compress Zip zip.tif &&
    convert src.ppm -compress JPEG jpeg.tif && convert src.ppm -monochrome -compress Group4 g4.tif &&
    convert src.ppm -compress None raw.tif && tiffcp -c zip raw.tif tiffcp-zip.tif &&
    tiffcp -c jpeg raw.tif tiffcp-jpeg.tif && tiffcp -c zstd raw.tif tiffcp-zstd.tif ||
    tool_fail "TIFF fixtures" "convert or tiffcp failed"
rm -f src.ppm src.png
# Special files through links of our own: a tool that replaced them replaces only the links.
ln -s /dev/stdout stdout
mkdir folder.bmp

tool_help "$imgconv"
tool_case "one argument" 2 '^imgconv: too few operands; ' "$imgconv" good.bmp
tool_case "missing input" 1 '^imgconv: nope\.bmp: No such file or directory$' "$imgconv" nope.bmp old.bmp
tool_case "empty input" 1 '^imgconv: empty\.bmp: empty file$' "$imgconv" empty.bmp old.bmp
tool_case "random bytes" 1 '^imgconv: noise\.bmp: not a picture of the kind its extension names$' "$imgconv" noise.bmp old.bmp
# Refused at once (10 s at most on an idle machine).
for screen in 20000 65535; do
    tool_case "GIF screen $screen x $screen" 1 "^imgconv: screen$screen\.gif: the picture is too large\$" \
        timeout "$(scaled 10)" "$imgconv" screen$screen.gif old.bmp
done
tool_case "file ends early" 1 '^imgconv: short\.bmp: the file ends early$' "$imgconv" short.bmp old.bmp
# Every refusal exits 1, also the reader's "not supported" (its code 2, the exit code of a wrong call).
for tif in default zip jpeg g4 tiffcp-zip tiffcp-jpeg tiffcp-zstd; do
    case_failed=0
    before=$(tool_state)
    "$imgconv" "$tif.tif" old.bmp </dev/null >"$out/stdout" 2>"$out/stderr"
    code=$?
    [ "$code" = 1 ] || tool_fail "TIFF $tif" "exit $code, want 1: $(cat "$out/stderr")"
    [ "$(cat "$out/stderr")" = "imgconv: $tif.tif: a picture variant that is not read" ] ||
        tool_fail "TIFF $tif" "stderr: $(cat "$out/stderr")"
    [ "$before" = "$(tool_state)" ] || tool_fail "TIFF $tif" "the work folder changed"
    [ "$case_failed" = 1 ] || echo "ok TIFF $tif"
done
# The TIFF reader's refusals: a sample layout not read, no byte-order mark.
tool_case "TIFF 16-bit grey" 1 '^imgconv: grey16\.tif: a picture variant that is not read$' "$imgconv" grey16.tif old.bmp
tool_case "TIFF without byte order" 1 '^imgconv: nomark\.tif: not a picture of the kind its extension names$' \
    "$imgconv" nomark.tif old.bmp
# Layouts the Targa and PCX readers do not read; a PCX whose palette is missing.
tool_case "Targa 16-bit colour map" 1 '^imgconv: map16\.tga: a picture variant that is not read$' "$imgconv" map16.tga old.bmp
tool_case "PCX 2 bits" 1 '^imgconv: bits2\.pcx: a picture variant that is not read$' "$imgconv" bits2.pcx old.bmp
tool_case "PCX without palette" 1 '^imgconv: nopal\.pcx: damaged picture data$' "$imgconv" nopal.pcx old.bmp
# JPEG failures: one line each, as for every kind.
cp good.bmp bmp.jpg
tool_case "JPEG that is a bitmap" 1 '^imgconv: bmp\.jpg: not a readable picture of the kind its extension names$' \
    "$imgconv" bmp.jpg old.bmp
tool_case "missing JPEG" 1 '^imgconv: nope\.jpg: No such file or directory$' "$imgconv" nope.jpg old.bmp
tool_case "TIFF raw" 0 '' "$imgconv" raw.tif out.bmp
rm -f out.bmp
tool_case "kind not read" 1 '^imgconv: photo\.png: unknown picture kind' "$imgconv" photo.png old.bmp
tool_case "folder as input" 1 '^imgconv: folder\.bmp: is a folder$' "$imgconv" folder.bmp old.bmp
tool_case "folder as output" 1 '^imgconv: folder\.bmp: Is a directory$' "$imgconv" good.bmp folder.bmp
tool_case "output in a missing folder" 1 '^imgconv: fehlt/out\.bmp: No such file or directory$' \
    "$imgconv" good.bmp fehlt/out.bmp
tool_case "file-size limit" 1 '^imgconv: old\.bmp: File too large$' tool_limited 4 "$imgconv" good.bmp old.bmp
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    tool_case "unwritable folder" 1 '^imgconv: locked/out\.bmp: Permission denied$' "$imgconv" good.bmp locked/out.bmp
fi
tool_case "good picture" 0 '' "$imgconv" good.bmp old.bmp
cmp -s <(tail -c 12288 good.bmp) <(tail -c 12288 old.bmp) || tool_fail "good picture" "pixels differ"
tool_case "to standard output" 0 '' "$imgconv" good.bmp stdout
[ "$(wc -c <"$out/stdout")" = 12342 ] || tool_fail "to standard output" "$(wc -c <"$out/stdout") bytes"
tool_done
