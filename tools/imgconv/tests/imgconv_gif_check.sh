#!/bin/bash
# imgconv on GIF files cut at each point of their end: a file whose image data
# reach the end code (the block terminator or the trailer missing) is written
# as giftopnm decodes the whole file; one cut before the end code is refused.
# Exits 77 (skipped) without netpbm.
set -u
imgconv="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
for tool in pnmquant pamtogif giftopnm bmptopnm convert python3; do
    command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
tool_setup
cd "$work"
python3 "$here/noise_checker.py" 37 23 5 src.ppm
{ pnmquant 200 src.ppm | pamtogif >plain.gif && pnmquant 16 src.ppm | pamtogif -interlace >interlaced.gif &&
    convert src.ppm -colors 64 \( src.ppm -flop -colors 64 \) -loop 0 animated.gif; } 2>/dev/null ||
    { echo "fixtures failed"; exit 1; }
rm src.ppm
# Each file ends with its last data byte (holding the end code), the block terminator 0 and the trailer.
for f in plain interlaced animated; do
    giftopnm $f.gif 2>/dev/null >$f.ppm
    size=$(stat -c %s $f.gif)
    for cut in 1 2; do
        head -c $((size - cut)) $f.gif >$f-$cut.gif
        tool_case "$f without its last $cut bytes" 0 '' "$imgconv" $f-$cut.gif out.bmp
        bmptopnm out.bmp 2>/dev/null | cmp -s - $f.ppm || tool_fail "$f without its last $cut bytes" "pixels differ from giftopnm's"
        rm -f out.bmp $f-$cut.gif
    done
    [ $f = animated ] && continue
    head -c $((size - 3)) $f.gif >$f-3.gif
    head -c $((size / 2)) $f.gif >$f-half.gif
done
# (The animated file's first image, the one loaded, is whole whatever its end lacks.)
for f in plain-3 plain-half interlaced-3 interlaced-half; do
    tool_case "$f" 1 "^imgconv: $f\.gif: the file ends early\$" "$imgconv" $f.gif out.bmp
done
tool_done
