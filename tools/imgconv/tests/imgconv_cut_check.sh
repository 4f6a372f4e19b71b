#!/bin/bash
# imgconv on picture files cut in half, in every kind and compression the
# readers take: each is refused with one line naming the file and the cause,
# as a cut uncompressed BMP is; the whole files convert, and the BMP written is
# the same whatever the fresh memory behind the picture held.
# Exits 77 (skipped) without ImageMagick or netpbm.
set -u
imgconv="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
for tool in convert ppmtobmp ppmtopcx ppmtotga pnmquant cjpeg python3; do
    command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
tool_setup
cd "$work"
python3 "$here/noise_checker.py" 37 23 7 src.ppm
{
    ppmtobmp -bpp=24 src.ppm >plain24.bmp &&
    pnmquant 200 src.ppm >q200.ppm && pnmquant 16 src.ppm >q16.ppm &&
    convert q200.ppm -type Palette -compress RLE BMP3:rle8.bmp &&
    convert q16.ppm -type Palette -colors 16 -compress RLE BMP3:rle4.bmp &&
    ppmtobmp -bpp=8 q200.ppm >plain8.bmp &&
    ppmtopcx -24bit src.ppm >rgb24.pcx &&
    convert src.ppm -monochrome mono1.pcx &&
    ppmtopcx -planes=4 q16.ppm >planar4.pcx &&
    ppmtopcx -packed q16.ppm >packed4.pcx &&
    ppmtotga -rgb src.ppm >rle24.tga &&
    ppmtotga -rgb -norle src.ppm >raw24.tga &&
    cjpeg -quality 90 src.ppm >colour.jpg &&
    convert src.ppm -compress LZW lzw.tif &&
    convert q200.ppm plain.gif
} 2>/dev/null || { echo "fixtures failed"; exit 1; }
# What ImageMagick chose must be what each name says: the compression field of the BMPs.
compression() { od -An -tu4 -j30 -N4 "$1" | tr -d ' '; }
[ "$(compression rle8.bmp)" = 1 ] || { echo "rle8.bmp is not RLE8"; exit 1; }
rle4=$([ "$(compression rle4.bmp)" = 2 ] && echo rle4 || echo)
[ -n "$rle4" ] || echo "note: ImageMagick wrote no RLE4 file; the unit test covers RLE4"
rm src.ppm q200.ppm q16.ppm
files="plain24.bmp plain8.bmp rle8.bmp ${rle4:+rle4.bmp} rgb24.pcx mono1.pcx planar4.pcx packed4.pcx rle24.tga raw24.tga colour.jpg lzw.tif plain.gif"
for f in $files; do
    # Whole: converted, and the same bytes however fresh memory is filled.
    QMV_UNDEFINED_FILL=0 tool_case "$f whole" 0 '' "$imgconv" "$f" zero.bmp
    QMV_UNDEFINED_FILL=165 tool_case "$f whole, memory filled" 0 '' "$imgconv" "$f" filled.bmp
    cmp -s zero.bmp filled.bmp || tool_fail "$f whole" "the BMP written depends on what fresh memory held"
    rm -f zero.bmp filled.bmp
    size=$(stat -c %s "$f")
    head -c $((size / 2)) "$f" >"cut-$f"
    rm "$f"
done
for f in $files; do
    tool_case "$f cut in half" 1 "^imgconv: cut-${f//./\\.}: the file ends early\$" "$imgconv" "cut-$f" out.bmp
done
tool_done
