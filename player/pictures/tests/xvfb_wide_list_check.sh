#!/bin/bash
# An ABP list of 5000 x 40 pixels (wider than 4096), packed here from the
# format's tables, played by an animated-bitmap object under Xvfb: its three
# whole-area frames (red, green, blue, 200 ms each, looping) show in turn at
# two probed points of the page, twice over, as the player's trace
# (QMV_TRACE) names them; the player's peak memory (VmHWM) grows no more than
# the composing budget (256 MiB), the two bitmaps of the area that showing a
# frame needs and an allowance of 64 MiB.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
skip_sanitized "$program"

python3 - "$work/breit.abp" <<'PY'
import struct, sys
W, H = 5000, 40
stride = (3 * W + 3) // 4 * 4
d = b"ABP\0" + bytes([1, 0]) + struct.pack("<ih", -1, 3) + b"\0" + struct.pack("<hhI", W, H, 0)
d += b"\0" + struct.pack("<II", 0, 0xFFFFFF)
for r, g, b in ((0xC0, 0x30, 0x30), (0x30, 0xC0, 0x30), (0x30, 0x30, 0xC0)):
    row = bytes((b, g, r)) * W
    block = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, stride * H, 2953, 2953, 0, 0)
    block += (row + bytes(stride - len(row))) * H
    d += struct.pack("<Iiiiii", 0, 0, 0, 0, 0, 200) + bytes([0, 0, 3, 0, 1]) + struct.pack("<I", 0) + bytes(39)
    d += struct.pack("<I", 18 + len(block)) + b"BM" + struct.pack("<I", len(block) + 40) + bytes(8) + block
open(sys.argv[1], "wb").write(d)
PY
# the list at page (20, 100), reaching far past the page's right edge, played when shown (style 0x1000)
cat > "$work/book.json" <<'JSON'
{"options": {"Title": "Breit", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
   {"Kind": 10, "Id": 30, "Rect": [20, 100, 5020, 140], "StyleFlags": "0x1184", "data": {"FileName": "E:\\breit.abp", "Flags": "0x3000"}}]}]}
JSON
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
start_traced '^Breit$'
until_is $((X + 300)) $((Y + 300)) "#F0F0E0" || { echo "no page"; exit 1; }
peak_memory $pid > "$out/before"
# each colour in turn at page (40, 120) and (600, 120), two passes
for colour in "#C03030" "#30C030" "#3030C0" "#C03030" "#30C030" "#3030C0"; do
    until_is $((X + 40)) $((Y + 120)) "$colour" && until_is $((X + 600)) $((Y + 120)) "$colour" &&
        echo "$colour" >> "$out/seen"
done
peak_memory $pid > "$out/after"
kill $pid; wait $pid
touch "$out/done"
INNER
xvfb_run_inner done "$program" "$work/book.zqv" "$work"

expect_eq "the frames in turn at both points, twice" "$(paste -sd ' ' "$work/seen" 2>/dev/null)" \
    "#C03030 #30C030 #3030C0 #C03030 #30C030 #3030C0"
expect_eq "the player traced frames 0, 1 and 2" \
    "$(sed -n 's/^[0-9]* anim abp id=30 frame=\([0-9]*\)$/\1/p' "$work/trace" | sort -u | paste -sd ' ')" "0 1 2"
before=$(cat "$work/before") after=$(cat "$work/after")
allowed=$(( 256 * 1024 + 2 * 5000 * 40 * 4 / 1024 + 64 * 1024 ))
echo "peak memory: $before kB, then $after kB (allowed growth $allowed kB)"
expect_eq "memory within the budget" "$([ $((after - before)) -le "$allowed" ] && echo yes)" yes
[ $fail = 0 ] || { cat "$work/log" "$work/stderr"; tail -5 "$work/trace"; }
exit $fail
