#!/bin/bash
# Films whose name a FIFO takes the moment the player first opens them, checked
# on QMVRUN under Xvfb and strace: an MCI video (AVI) and a DirectShow window
# (MPEG). strace stops the player at the first open of the film's name; the
# FIFO is renamed over it and the player goes on. The film's first frame shows
# (it is read from the file that was opened), no reader ever waits on the
# FIFO, every open of the name is one that cannot wait (O_NONBLOCK), and Esc
# ends the player with 0. On a book of both films and an empty page, 100 page
# changes leave no descriptor open on either film.
# With SHIM preloaded, the first seek a film's new pipeline gets when its file
# is given never comes back (as when it meets the pipeline's own thread, which
# then waits for it): the player gives that pipeline up (its trace says so),
# shows the film from a new one and ends with 0 on Esc.
# Exits 77 (skipped) when Xvfb, the X tools, ffmpeg or strace are missing, or
# strace may not trace here.
set -u
program="$1"
zqvmake="$2"
shim="$3"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
command -v strace >/dev/null 2>&1 || { echo "skip: strace missing"; exit 77; }
strace -qq -o /dev/null true 2>/dev/null || { echo "skip: strace may not trace here"; exit 77; }
# A desktop session has its runtime folder; without one Qt says so on every start.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A blue AVI (MJPEG, 64 x 48, two seconds) and a red MPEG-1 program stream (160 x 120, three).
mkdir "$work/src"
ffmpeg -y -loglevel error -f lavfi -i color=c=blue:s=64x48:r=10:d=2 -c:v mjpeg -q:v 2 -pix_fmt yuvj420p \
    "$work/src/film.avi" || { echo "ffmpeg failed"; exit 1; }
ffmpeg -y -loglevel error -f lavfi -i color=c=red:s=160x120:r=25:d=3 -c:v mpeg1video -b:v 800k -f mpeg \
    "$work/src/dxfilm.mpg" || { echo "ffmpeg failed"; exit 1; }
films() { rm -f "$work/film.avi" "$work/dxfilm.mpg"; cp "$work/src/film.avi" "$work/src/dxfilm.mpg" "$work/"; }
# The 640 x 480 page lies at (192, 144): the MCI video's picture at screen
# (312, 314), the DirectShow window (its film's own 160 x 120) at (232, 254).
video='{"Kind": "Video", "Id": 2, "Rect": [40, 110, 200, 230],
        "data": {"FileName": "E:\\film.avi", "DeviceType": -1, "MediaFlags": "0x10"}}'
window='{"Kind": "DirectShow", "Id": 3, "StyleFlags": "0x104", "Rect": [40, 110, 240, 210],
         "data": {"Flags": "0x3002", "Path": "E:\\dxfilm.mpg"}}'
page() { echo "{\"PageId\": $1, \"Name\": \"S$1\", \"background\": {\"Kind\": 2, \"Color1\": \"$2\"}, \"objects\": [$3]}"; }
button() { echo "{\"Kind\": \"Schalter\", \"Id\": $1, \"Rect\": [400, 20, 560, 60], \"data\": {\"Style\": 0, \"Caption\": \"&$2\", \"actions\": [{\"Code\": 11, \"Param\": $3, \"Enabled\": true}]}}"; }
book() { echo "{\"options\": {\"Title\": \"Tausch\", \"Flags\": \"0x0A\", \"Rect\": [0, 0, 640, 480]}, \"pages\": [$1]}"; }
book "$(page 1 0xE0E0E0 "$video")" > "$work/avi.json"
book "$(page 1 0xE0E0E0 "$window")" > "$work/mpg.json"
# Both films on page 1 (the window at screen (492, 254)), page 2 empty.
window2=${window/\"Id\": 3/\"Id\": 4}
window2=${window2/40, 110, 240, 210/300, 110, 500, 210}
book "$(page 1 0xE0E0E0 "$video, $window2, $(button 5 W 2)"), $(page 2 0xC08040 "$(button 6 Z 1)")" > "$work/both.json"
for b in avi mpg both; do xvfb_book "$zqvmake" $b; done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh PROGRAM BOOK OUT swap FILM X Y COLOUR: the FILM's name taken by a FIFO
# at its first open; its frame awaited at (X, Y).
# inner.sh PROGRAM BOOK OUT pages: 101 page changes, the descriptors on the films counted.
source "$QMVRUN_INNER" "$@"
# colour X Y: "red", "blue" or "other" at a pixel (one channel well above both others).
colour() { red_or_blue "$(probe "$1" "$2")"; }
# until_colour X Y COLOUR: until the pixel shows COLOUR.
until_colour() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(colour "$1" "$2")" = "$3" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}
if [ "$4" = race ]; then
    # A sanitized player needs its runtime first in the preloaded list.
    asan=$(ldd "$program" 2>/dev/null | awk '/libasan\.so/ {print $3}')
    QMV_TRACE="$out/trace" LD_PRELOAD="${asan:+$asan:}$5" "$program" "$book" 2>"$out/stderr" & pid=$!
    result=none
    # The player gives a pipeline 20 s of its own clock to come back.
    wait_seconds=$((wait_seconds + 20))
    until_colour "$6" "$7" "$8" && result="$8"
    echo "$result" > "$out/race.result"
    traced "$out/trace" "never came back from its source" > "$out/race.lost"
    focus_window '^Tausch$'
    qmvrun_quit $pid "$out/race.exit"
    echo done > "$out/race.done"
    exit 0
fi
if [ "$4" = pages ]; then
    # held: the player's descriptors open on either film.
    held() { ls -l /proc/$pid/fd 2>/dev/null | grep -c -e '/film\.avi$' -e '/dxfilm\.mpg$'; }
    "$program" "$book" & pid=$!
    focus_window '^Tausch$'
    until_colour 312 314 blue && until_colour 512 274 red
    held > "$out/held_shown"
    for i in $(seq 1 50); do
        qmvrun_key_from alt+w 250 600 "#E0E0E0" "#4080C0"
        qmvrun_key_from alt+z 250 600 "#4080C0" "#E0E0E0"
    done
    qmvrun_key_from alt+w 250 600 "#E0E0E0" "#4080C0"
    screen_still
    held > "$out/held_left"
    qmvrun_quit $pid "$out/exit"
    exit 0
fi
film="$out/$5"
# reader: whether a reader waits in (or holds) an open of the FIFO in the film's
# place; a writer's open that cannot wait succeeds only then, and lets it go.
reader() {
    "$py" -c 'import os, sys
try: os.close(os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK))
except OSError: sys.exit(1)' "$film"
}
mkfifo "$film.fifo"
# The leak check cannot run under a tracer: a sanitized player leaves it out here.
opts="${ASAN_OPTIONS:-}"
ldd "$program" 2>/dev/null | grep -q 'libasan\.so' && opts="${opts:+$opts:}detect_leaks=0"
ASAN_OPTIONS="$opts" strace -f -qq -o "$out/$5.strace" -P "$film" -e trace=openat -e inject=openat:signal=SIGSTOP:when=1 \
    "$program" "$book" 2> "$out/$5.stderr" & pid=$!
# The first open of the film's name stops the player; the FIFO takes the name; on.
stopped=""
end=$((SECONDS + wait_seconds))
until [ -n "$stopped" ] || [ $SECONDS -ge $end ]; do
    stopped=$(sed -n 's/^\([0-9]*\) *--- stopped by SIGSTOP.*/\1/p' "$out/$5.strace" 2>/dev/null | head -1)
    [ -n "$stopped" ] || sleep 0.05
done
[ -n "$stopped" ] || { echo "never stopped"; kill $pid; exit 1; }
mv "$film.fifo" "$film"
kill -CONT "$stopped"
# Until the film's first frame shows, or a reader waits on the FIFO.
result=none
end=$((SECONDS + wait_seconds))
while [ $SECONDS -lt $end ]; do
    if reader; then result="a reader waited"; break; fi
    [ "$(colour "$6" "$7")" = "$8" ] && { result="$8"; break; }
    sleep 0.1
done
# One that came later still waits once the screen keeps still.
[ "$result" = "$8" ] && screen_still 1000 && reader && result="a reader waited"
echo "$result" > "$out/$5.result"
if [ "$result" = "$8" ]; then
    focus_window '^Tausch$'
    qmvrun_quit $pid "$out/$5.exit"
else
    # The player waits in the FIFO's open: ended here.
    kill -KILL "$stopped"
    wait $pid
    echo "killed" > "$out/$5.exit"
fi
echo done > "$out/$5.done"
INNER
# The three runs side by side, each on an Xvfb and in a folder of its own.
# in_part BOOK: the films and BOOK into the part's folder.
in_part() { cp -r "$work/../src" "$work/../$1.zqv" "$work/"; films; }
swap() {
    in_part "$1"
    XVFB_SECONDS=120 xvfb_run_inner "$2.done" "$program" "$work/$1.zqv" "$work" swap "$2" "$3" "$4" "$5"
    expect_eq "$2: its first frame shows, no reader waits on the FIFO in its place" \
        "$(cat "$work/$2.result")" "$5"
    expect_eq "$2: opens of its name that could wait" \
        "$(grep "openat(.*\"$work/$2\"" "$work/$2.strace" | grep -vc O_NONBLOCK)" "0"
    expect_eq "$2: Esc ends with 0" "$(cat "$work/$2.exit")" "0"
    [ $fail -eq 0 ] || cat "$work/log"
}
race() {
    in_part "$1"
    XVFB_SECONDS=180 xvfb_run_inner race.done "$program" "$work/$1.zqv" "$work" race "$shim" "$2" "$3" "$4"
    expect_eq "$1: the film shows from a new pipeline" "$(cat "$work/race.result")" "$4"
    expect_eq "$1: the pipeline stuck in its seek is given up" "$(cat "$work/race.lost")" "1"
    expect_eq "$1: Esc ends with 0" "$(cat "$work/race.exit")" "0"
    [ $fail -eq 0 ] || cat "$work/log"
}
race_avi() { race avi 312 314 blue; }
race_mpg() { race mpg 252 274 red; }
swap_avi() { swap avi film.avi 312 314 blue; }
swap_mpg() { swap mpg dxfilm.mpg 252 274 red; }
page_changes() {
    in_part both
    XVFB_SECONDS=400 xvfb_run_inner exit "$program" "$work/both.zqv" "$work" pages
    expect_gt "descriptors on the films while their page shows" "$(cat "$work/held_shown")" "0"
    expect_eq "descriptors on the films after 101 page changes, on the empty page" "$(cat "$work/held_left")" "0"
    expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
    [ $fail -eq 0 ] || cat "$work/log"
}
xvfb_side_by_side swap_avi swap_mpg race_avi race_mpg page_changes
exit $fail
