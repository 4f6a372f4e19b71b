#!/bin/bash
# A camera picture on a page through QMVRUN under Xvfb: page 1's button goes
# to page 2, whose 640 x 480 picture object (stretched) shows a JPEG or a BMP
# of 3000 x 2000 or 6000 x 4000 pixels. Prints, for each file, the player's
# own span from the action's run to the picture's first paint (its trace,
# QMV_TRACE: "run ... code=11" to "picture shown"), median of RUNS (default 5),
# and how much of it went before the page was built ("page 2": the picture loaded).
# Usage: picture_page_qmvrun.sh QMVRUN ZQVMAKE [RUNS]
set -u
program="$1"
zqvmake="$2"
runs="${3:-5}"
source "$(dirname "$0")/../../scripts/xvfb-common.sh"
xvfb_setup "$program"
for tool in cjpeg ppmtobmp python3; do command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done

# A photo-like picture: a grainy pattern that shifts from row to row.
photo() {
    python3 - "$1" "$2" "$3" <<'PY'
import random, sys
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
random.seed(3)
row = 3 * w
base = bytes(min(255, max(0, 120 + (i // 3 * 150 // w) + random.randint(-20, 20) + (40 if i % 3 == 1 else 0))) for i in range(2 * row))
with open(out, 'wb') as f:
    f.write(b'P6 %d %d 255\n' % (w, h))
    for y in range(h):
        at = (y * 3 * 7) % row
        f.write(base[at:at + row])
PY
}
for size in 3000x2000 6000x4000; do
    photo ${size%x*} ${size#*x} "$work/p$size.ppm"
    cjpeg -quality 92 "$work/p$size.ppm" > "$work/p$size.jpg" && ppmtobmp -bpp=24 "$work/p$size.ppm" > "$work/p$size.bmp" 2>/dev/null ||
        { echo "pictures failed"; exit 1; }
    rm "$work/p$size.ppm"
done

for file in p3000x2000.jpg p6000x4000.jpg p3000x2000.bmp p6000x4000.bmp; do
    cat > "$work/page.json" <<JSON
{"options": {"Title": "Foto", "Flags": "0x108A", "Rect": [0, 0, 800, 600]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "objects": [
   {"Kind": "Schalter", "Id": 1, "Rect": [20, 540, 200, 576],
    "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "objects": [
   {"Kind": "Grafik", "Id": 2, "Rect": [80, 20, 720, 500], "data": {"Flags": "0x1000", "FileName": "E:\\\\$file"}},
   {"Kind": "Schalter", "Id": 3, "Rect": [20, 540, 200, 576],
    "data": {"Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
    xvfb_book "$zqvmake" page
    cat > "$work/inner.sh" <<INNER
#!/bin/bash
source "\$QMVRUN_INNER" "\$@"
start_traced '^Foto\$'
until_traced "\$out/trace" '^[0-9]* page 1 ' 1
for i in \$(seq 1 $runs); do
    xdotool key alt+w
    until_traced "\$out/trace" 'picture shown' \$i || exit 1
    xdotool key alt+z
    until_traced "\$out/trace" '^[0-9]* page 1 ' \$((i + 1)) || exit 1
done
qmvrun_quit \$pid "\$out/exit"
INNER
    rm -f "$work/trace"
    xvfb_run_inner exit "$program" "$work/page.zqv" "$work"
    # Each run: the action to page 2, the page built (its picture loaded), then the picture's first paint.
    spans=$(awk '/ page 1 / { start = 0 } / run .*code=11/ && !start { start = $1 }
                 / page 2 / && start { built = $1 - start }
                 / picture shown/ && start { print $1 - start, built; start = 0 }' "$work/trace" | sort -n)
    median=$(echo "$spans" | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }')
    echo "$file: action to picture shown, ms: $(echo "$spans" | cut -d' ' -f1 | tr '\n' ' ')(median ${median% *}, of it ${median#* } to the page built)"
done
