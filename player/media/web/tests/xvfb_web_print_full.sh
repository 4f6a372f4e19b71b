#!/bin/bash
# A print of an HTML window (action 69) into the PDF that QMV_PRINT_TO names,
# over an old file, checked on QMVRUN under Xvfb:
# - with room: the PDF is whole (poppler reads it) and replaces the old file;
# - past the file-size limit (ulimit -f 1024: the PDF is cut; ulimit -f 8:
#   the limit ends the page's render process as the engine sizes its shared
#   memory, while the page loads, and the engine hears of it late; the print
#   asked for once the page area shows, and as soon as the frame shows, when
#   it mostly waits for the load), with the page's render process killed before the
#   print, under ulimit -f 2560 with a page that shows within it but whose print
#   data exceed it (the print made in a process of its own, whose render
#   process the limit ends), and on a full disk (a full 2 MB tmpfs, where mounting is allowed):
#   the old file stays byte-equal, no temporary file is left beside it,
#   standard error names the file and the cause ("QMVRUN: FILE: File too
#   large", "...: the page's render process ended: File size limit exceeded",
#   "...: the page's render process ended: Killed", "...: No space left on
#   device"), nothing the run made is left in /dev/shm (the engine's shared
#   memory of a killed render process), and the player runs on and ends with 0 on Esc;
# - under a limit the print fits in (ulimit -f 1048576): the PDF is whole.
# Exits 77 (skipped) when Xvfb, the X tools or poppler's pdfinfo are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
export WEB_PRINT_COMMON="$(cd "$(dirname "$0")" && pwd)/print_common.sh"
source "$WEB_PRINT_COMMON"
web_print_setup "$program"

long_page "$work/lang.html"
# A page that shows within a limit of 2.5 MiB (the engine's largest shared
# memory as it loads and shows it is 2 MiB) but whose print data are some
# 4 MiB: a blue band over a drawing of 800,000 lines its script makes.
cat > "$work/gross.html" <<'HTML'
<html><body style='margin:0;background:#4080C0'><div style='height:60px'></div>
<svg width='600' height='800' viewBox='0 0 600 800'><path id='p' fill='none' stroke='#C04080' stroke-width='0.2'/></svg>
<script>
let s = 7, d = ['M300,400'];
const next = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
for (let i = 0; i < 800000; i++) d.push('L' + (next() * 600).toFixed(1) + ',' + (next() * 800).toFixed(1));
document.getElementById('p').setAttribute('d', d.join(''));
</script></body></html>
HTML
# book NAME PAGE: the book $work/NAME.zqv, its HTML window showing PAGE.
book() {
    cat > "$work/$1.json" <<JSON
{"options": {"Title": "Voll", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "HTML-Fenster", "Id": 2, "Rect": [20, 100, 320, 400], "data": {"Flags": "0x1000", "Address": "E:\\\\$2"}},
    $(button 20 20 '&D' '{"Code": 69, "TargetId": 2, "Enabled": true}')]}]}
JSON
    xvfb_book "$zqvmake" "$1"
}
book voll lang.html
book gross gross.html

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$WEB_PRINT_COMMON"
pdf="$PDF"
if [ "${MODE#limit}" != "$MODE" ]; then
    ( ulimit -f "${MODE#limit}"; exec "$program" "$book" ) 2> "$out/stderr" & pid=$!
else
    "$program" "$book" 2> "$out/stderr" & pid=$!
fi
focus_window '^Voll$'
# EARLY: asked for as soon as the frame shows, mostly while the page loads (it waits for the load).
[ -n "$EARLY" ] || { until_is 822 614 "#E0E0E0" && until_not 300 300 "#E0E0E0"; }
# The large page: its blue band shows before the print is asked for.
[ "$BOOK" != gross ] || { until_is 300 260 "#4080C0" && touch "$out/shown"; }
if [ "$MODE" = killed ]; then
    # The engine's processes are the player's children; the render processes their children.
    for z in $(ps -o pid= --ppid $pid); do
        for r in $(ps -o pid= --ppid $z); do kill -KILL $r; done
    done
    screen_still
fi
xdotool key alt+d
# QUIT: Esc a second into the print, which the player's wait then gives up.
if [ -n "${QUIT:-}" ]; then sleep 1; qmvrun_quit $pid "$out/exit"; exit 0; fi
# The print ends with the PDF whole or with a line on standard error (a
# print made apart starts an engine of its own first: three waits).
end=$((SECONDS + 3 * wait_seconds))
while [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do
    if [ "$MODE" = room ] || [ "$MODE" = limit1048576 ]; then whole && break; else [ -s "$out/stderr" ] && break; fi
    sleep 0.2
done
# A line the player would add to it comes at once.
screen_still
qmvrun_quit $pid "$out/exit"
INNER
export XVFB_SECONDS="${XVFB_SECONDS:-180}"
out_dir="$HOME/QMV_Out"
export PDF="$out_dir/seite.pdf" QMV_PRINT_TO="$out_dir/seite.pdf"
session_runtime_dir
mkdir -p "$out_dir"

BOOK=voll
# run MODE [early]: the print over the old file, "alt" (early: asked for as soon as the
# frame shows, mostly while the page loads), of the book BOOK.
run() {
    rm -f "$work/stderr" "$work/exit" "$work/shown"
    find "$out_dir" -mindepth 1 -delete
    printf 'alt\n' > "$PDF"
    shm_files > "$work/shm.before"
    export MODE="$1" EARLY="${2:-}" BOOK; xvfb_run_inner exit "$program" "$work/$BOOK.zqv" "$work"
    shm_files | comm -13 "$work/shm.before" - > "$work/shm.left"
}
# shm_files: the engine's shared-memory files in /dev/shm, sorted (a render
# process killed while it sizes one leaves it there).
shm_files() { find /dev/shm -maxdepth 1 -name '.org.chromium.Chromium.*' -printf '%f\n' 2>/dev/null | sort; }
# judge MODE CAUSE [OTHER]: the old file kept, nothing beside it, the line (with
# CAUSE, or OTHER), exit 0.
judge() {
    local line
    line=$(cat "$work/stderr")
    [ -n "${3:-}" ] && [ "$line" = "QMVRUN: $PDF: $3" ] && line="QMVRUN: $PDF: $2"
    expect_eq "$1: the old PDF kept" "$(cat "$PDF" 2>/dev/null)" "alt"
    expect_eq "$1: nothing beside it" "$(ls -A "$out_dir" | grep -v '^\.fuell$' | tr '\n' ' ')" "seite.pdf "
    expect_eq "$1: the failure on standard error" "$line" "QMVRUN: $PDF: $2"
    expect_eq "$1: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
    expect_eq "$1: nothing of the run left in /dev/shm" "$(cat "$work/shm.left" 2>/dev/null | tr '\n' ' ')" ""
}

run room
expect_eq "room: the PDF is whole and replaces the old one" "$(pdf="$PDF"; whole && echo whole)" "whole"
expect_eq "room: nothing beside it" "$(ls -A "$out_dir" | tr '\n' ' ')" "seite.pdf "
expect_eq "room: nothing on standard error" "$(cat "$work/stderr")" ""
expect_eq "room: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"

# The PDF passes the limit; on a busy machine the page's render process at times
# passes it first, while the print process loads the page.
run limit1024
judge "ulimit -f 1024" "File too large" "the page's render process ended: File size limit exceeded"
run limit8
judge "ulimit -f 8" "the page's render process ended: File size limit exceeded"
run limit8 early
judge "ulimit -f 8, asked for as the frame shows" "the page's render process ended: File size limit exceeded"
run killed
judge "render process killed" "the page's render process ended: Killed"
# Under a limit the page shows within, its print past it: the player runs on.
BOOK=gross; run limit2560; BOOK=voll
expect_eq "ulimit -f 2560, print data past it: the page showed" "$([ -f "$work/shown" ] && echo shown)" "shown"
judge "ulimit -f 2560, print data past it" "the page's render process ended: File size limit exceeded"
# The end of the player mid-print under a limit ends the print: nothing is left.
BOOK=gross; QUIT=1 QMV_PRINT_WAIT_MS=1500 run limit1048576; BOOK=voll
expect_eq "ulimit -f 1048576, Esc mid-print: the old PDF kept" "$(cat "$PDF" 2>/dev/null)" "alt"
expect_eq "ulimit -f 1048576, Esc mid-print: nothing beside it" "$(ls -A "$out_dir" | tr '\n' ' ')" "seite.pdf "
expect_eq "ulimit -f 1048576, Esc mid-print: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
expect_eq "ulimit -f 1048576, Esc mid-print: no print process left" "$(ps -eo args= | grep -F "$work/gross.html" | grep -v grep)" ""
# Under a limit the print fits in, the PDF is whole.
run limit1048576
expect_eq "ulimit -f 1048576: the PDF is whole and replaces the old one" "$(pdf="$PDF"; whole && echo whole)" "whole"
expect_eq "ulimit -f 1048576: nothing beside it" "$(ls -A "$out_dir" | tr '\n' ' ')" "seite.pdf "
expect_eq "ulimit -f 1048576: nothing on standard error" "$(cat "$work/stderr")" ""
expect_eq "ulimit -f 1048576: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"

if mount -t tmpfs -o size=2m tmpfs "$out_dir" 2>/dev/null; then
    trap 'umount "$out_dir" 2>/dev/null; rm -rf "$work"' EXIT
    printf 'alt\n' > "$PDF"
    dd if=/dev/zero of="$out_dir/.fuell" bs=4k 2>/dev/null
    export MODE=full EARLY="" BOOK=voll; rm -f "$work/stderr" "$work/exit"
    xvfb_run_inner exit "$program" "$work/voll.zqv" "$work"
    judge full "No space left on device"
    umount "$out_dir"
else
    echo "skip the full-disk row: no tmpfs can be mounted here"
fi
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
