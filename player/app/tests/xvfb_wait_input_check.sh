#!/bin/bash
# Keys and a close of the frame that come while QMVRUN waits for its media
# (a page with videos being built, media opened and closed) are kept and come
# after the wait, in order; checked on QMVRUN under Xvfb.
# A: five times, page 3 (green) -> Alt+1, then Alt+2 as soon as the player
#    runs the page change (its trace says so), while page 1 (grey) opens
#    three videos as it is built: the page reached after both keys is page 2
#    (blue) and it stays; Esc ends with 0.
# B: five runs of a book whose pages advance by themselves every 0.1 s and
#    open and play videos and decode an MP3: one close of the frame (WM_DELETE_WINDOW, what a
#    window manager's close button sends) ends the program with 0 in time.
# C: keys typed while a page's transition runs (1.5 s, page 1 to 2) come to
#    the new page: five times Alt+2, then Alt+3 once the page change runs,
#    reaches page 3 (green) and it stays; Alt+2, then Esc once the page change
#    runs, ends the program with 0.
# D: three runs of a book whose page 2 holds the first HTML window of the run
#    (whose web view's engine starts then): Alt+2, then Alt+3 once the page
#    change runs, from page 1 (leaving it takes a transition of 1.5 s)
#    reaches page 3.
# The four run side by side, each on a screen of its own.
# The second key waits for the player's trace to show the first one's page
# change running: a button's actions run on the book's next timer tick, so
# two keys that reach a slow player together both meet the old page.
# Exits 77 (skipped) when Xvfb, ffmpeg or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
# 3 s of a moving test picture.
ffmpeg -y -loglevel error -f lavfi -i "testsrc=s=96x72:r=10:d=3" -c:v mjpeg -q:v 4 -pix_fmt yuvj420p \
    "$work/film.avi" || { echo "ffmpeg failed"; exit 1; }
# 5 s of a tone, decoded when a page of book B is built.
ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=440:duration=5" -c:a libmp3lame -b:a 64k \
    "$work/ton.mp3" || { echo "ffmpeg failed"; exit 1; }

# videos FIRST-ID: three videos of film.avi, played when shown.
videos() {
    local id=$1
    for x in 20 140 260; do
        printf '{"Kind": "Video", "Id": %d, "Rect": [%d, 20, %d, 110], "StyleFlags": "0x1184",\n' $id $x $((x + 100))
        printf ' "data": {"FileName": "E:\\\\film.avi", "DeviceType": -1, "MediaFlags": "0x10"}},\n'
        id=$((id + 1))
    done
}
# button ID PAGE X: "&PAGE" goes to that page.
button() {
    printf '{"Kind": "Schalter", "Id": %d, "Rect": [%d, 300, %d, 336],\n' $1 $3 $(($3 + 120))
    printf ' "data": {"Caption": "&%d", "actions": [{"Code": 11, "Param": %d, "Enabled": true}]}}' $2 $2
}

# A: page 1 grey with the videos, page 2 blue, page 3 green; each page has
# buttons &1, &2 and &3.
{
    printf '{"options": {"Title": "Tasten", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},\n "pages": [\n'
    printf '  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},\n   "objects": [\n'
    videos 10; button 20 1 20; echo ,; button 21 2 160; echo ,; button 22 3 300; printf ']},\n'
    printf '  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},\n   "objects": [\n'
    button 30 1 20; echo ,; button 31 2 160; echo ,; button 32 3 300; printf ']},\n'
    printf '  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x40A040"},\n   "objects": [\n'
    button 40 1 20; echo ,; button 41 2 160; echo ,; button 42 3 300; printf ']}]}\n'
} > "$work/tasten.json"
xvfb_book "$zqvmake" tasten

# B: two pages of 0.1 s, each opening and playing its videos and decoding
# the MP3 (internal decoder, flag 0x4); the book loops.
{
    printf '{"options": {"Title": "Zeit", "Flags": "0x130A", "Rect": [0, 0, 640, 480]},\n "pages": [\n'
    for p in 1 2; do
        colour=$([ $p -eq 1 ] && echo 0xC0C0C0 || echo 0xC08040)
        printf '  {"PageId": %d, "Name": "S%d", "background": {"Kind": 2, "Color1": "%s"},\n' $p $p $colour
        printf '   "info": {"Timing": {"TimeBase": 100, "Phases": [1, 0, 0, 0]}},\n   "objects": [\n'
        videos $((p * 10))
        printf '{"Kind": "DirectShow", "Id": %d, "Rect": [400, 20, 500, 60], "StyleFlags": "0x1184",\n' $((p * 10 + 5))
        printf ' "data": {"Flags": "0x3004", "Path": "E:\\\\ton.mp3"}}\n'
        printf ']}%s\n' "$([ $p -eq 1 ] && echo ,)"
    done
    printf ']}\n'
} > "$work/zeit.json"
xvfb_book "$zqvmake" zeit

# C: page 1 grey leaves with a transition (effect 2) of 1.5 s, page 2 blue,
# page 3 green; each page has buttons &1, &2 and &3.
{
    printf '{"options": {"Title": "Wechsel", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},\n "pages": [\n'
    printf '  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},\n'
    printf '   "info": {"Transition": 2, "Timing": {"TimeBase": 100, "Phases": [0, 0, 0, 15]}},\n   "objects": [\n'
    button 20 1 20; echo ,; button 21 2 160; echo ,; button 22 3 300; printf ']},\n'
    printf '  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},\n   "objects": [\n'
    button 30 1 20; echo ,; button 31 2 160; echo ,; button 32 3 300; printf ']},\n'
    printf '  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x40A040"},\n   "objects": [\n'
    button 40 1 20; echo ,; button 41 2 160; echo ,; button 42 3 300; printf ']}]}\n'
} > "$work/wechsel.json"
xvfb_book "$zqvmake" wechsel

# D: page 1 grey leaves with a transition of 1.5 s, page 2 blue holds an HTML
# window, page 3 green; each page has buttons &1, &2 and &3.
printf '<html><body style="background:#FFFFFF">Eine Seite</body></html>\n' > "$work/seite.html"
{
    printf '{"options": {"Title": "Netz", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},\n "pages": [\n'
    printf '  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},\n'
    printf '   "info": {"Transition": 2, "Timing": {"TimeBase": 100, "Phases": [0, 0, 0, 15]}},\n   "objects": [\n'
    button 20 1 20; echo ,; button 21 2 160; echo ,; button 22 3 300; printf ']},\n'
    printf '  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},\n   "objects": [\n'
    printf '{"Kind": "HTML-Fenster", "Id": 33, "Rect": [20, 20, 320, 220], "data": {"Flags": "0x1000", "Address": "E:\\\\seite.html"}},\n'
    button 30 1 20; echo ,; button 31 2 160; echo ,; button 32 3 300; printf ']},\n'
    printf '  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x40A040"},\n   "objects": [\n'
    button 40 1 20; echo ,; button 41 2 160; echo ,; button 42 3 300; printf ']}]}\n'
} > "$work/netz.json"
xvfb_book "$zqvmake" netz

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh PROGRAM BOOKS OUT a|b|c|d: the part, the books in the folder BOOKS.
source "$QMVRUN_INNER" "$@"
books="$2" part="$4"
# The 640 x 480 page lies at (192, 144): its background at page (630, 470).
grey="#C0C0C0"; blue="#4080C0"; green="#40A040"
page() { probe 822 614; }
# start BOOK TITLE: the player on BOOK ($pid), its frame ($win) focused, page 1 shown.
start() {
    QMV_TRACE="$out/trace" "$program" "$1" & pid=$!
    focus_window "^$2\$"
    until_is 822 614 "$grey"
}
# give_up NAME: the player ($pid) has not ended in time: the stacks of its
# threads (gdb, where installed) into $out/NAME.stacks, for the log, then it is
# killed (a player stuck in its media back end takes no SIGTERM).
give_up() {
    if command -v gdb >/dev/null 2>&1; then
        timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 30" > "$out/$1.stacks" 2>&1
    fi
    kill -KILL "$pid" 2>/dev/null
}
# stays SECONDS COLOUR: the page shows COLOUR for SECONDS on end.
stays() { ! "$py" "$XWAIT" not "$1" 822 614 "$2" >/dev/null; }
# key_then KEY PAGE NEXT: presses KEY, and NEXT once the trace shows the page
# change to PAGE running (at once when it never does).
key_then() {
    local runs end=$((SECONDS + wait_seconds))
    runs=$(grep -c " code=11 .* param=$2\$" "$out/trace" 2>/dev/null)
    xdotool key "$1"
    while [ "$(grep -c " code=11 .* param=$2\$" "$out/trace" 2>/dev/null)" -le "${runs:-0}" ] &&
        [ $SECONDS -lt $end ]; do sleep 0.02; done
    xdotool key "$3"
}

case $part in
a)
start "$books/tasten.zqv" Tasten
for round in 1 2 3 4 5; do
    qmvrun_key_from alt+3 822 614 "$(page)" "$green" || break
    key_then alt+1 1 alt+2
    if until_is 822 614 "$blue" && stays 2 "$blue"; then
        echo "$round" >> "$out/a_rounds"; echo "keys, round $round: page 2"
    else
        echo "keys, round $round: page shows $(page)"
    fi
done
qmvrun_quit $pid "$out/a_exit"
;;
b)
for run in 1 2 3 4 5; do
    start "$books/zeit.zqv" Zeit
    # Some pages come and go, then one close.
    until_is 822 614 "$blue" && until_is 822 614 "$grey" && until_is 822 614 "$blue"
    "$py" "$XWAIT" close "$win"
    ( sleep "$(scaled 15)"; give_up "b$run" ) & guard=$!
    wait "$pid"; code=$?
    if kill $guard 2>/dev/null; then
        echo "$code" >> "$out/b_exits"; echo "close, run $run: ended with $code"
    else
        echo "late" >> "$out/b_exits"; echo "close, run $run: still running 15 s after the close"
    fi
    wait $guard 2>/dev/null
done
;;
c)
start "$books/wechsel.zqv" Wechsel
for round in 1 2 3 4 5; do
    [ "$(page)" = "$grey" ] || qmvrun_key_from alt+1 822 614 "$(page)" "$grey" || break
    key_then alt+2 2 alt+3
    if until_is 822 614 "$green" && stays 2 "$green"; then
        echo "$round" >> "$out/c_rounds"; echo "transition, round $round: page 3"
    else
        echo "transition, round $round: page shows $(page)"
    fi
done
[ "$(page)" = "$grey" ] || qmvrun_key_from alt+1 822 614 "$(page)" "$grey"
key_then alt+2 2 Escape
( sleep "$(scaled 15)"; give_up c ) & guard=$!
wait "$pid"; code=$?
if kill $guard 2>/dev/null; then
    echo "$code" > "$out/c_exit"; echo "transition: Esc ended with $code"
else
    echo "late" > "$out/c_exit"; echo "transition: still running 15 s after the Esc"
fi
wait $guard 2>/dev/null
;;
d)
for run in 1 2 3; do
    start "$books/netz.zqv" Netz
    key_then alt+2 2 alt+3
    if until_is 822 614 "$green" && stays 2 "$green"; then
        echo "$run" >> "$out/d_runs"; echo "web, run $run: page 3"
    else
        echo "web, run $run: page shows $(page)"
    fi
    qmvrun_quit $pid "$out/d_exit"
    [ "$(cat "$out/d_exit")" = 0 ] && echo "$run" >> "$out/d_exits"
done
;;
esac
echo done > "$out/done"
INNER
books="$work"
# part LETTER: one part's run; its lines of the log, its threads' stacks when
# the player hung, the whole log when a verdict failed.
part() {
    XVFB_SECONDS=300 xvfb_run_inner done "$program" "$books" "$work" "$1"
    grep -E "^(keys|close|transition|web)," "$work/log"
}
part_end() {
    [ $fail -eq 0 ] || cat "$work/log"
    for f in "$work"/*.stacks; do [ -f "$f" ] && { echo "the player's threads, $(basename "$f" .stacks):"; cat "$f"; }; done
}
part_a() {
    part a
    expect_eq "keys: five times page 3 -> Alt+1, Alt+2 while page 1 is built, reaches page 2" "$(cat "$work/a_rounds" 2>/dev/null | wc -l)" "5"
    expect_eq "keys: Esc ends with 0" "$(cat "$work/a_exit" 2>/dev/null)" "0"
    part_end
}
part_b() {
    part b
    expect_eq "close: one close of the frame ends each of five runs with 0" \
        "$(tr '\n' ' ' < "$work/b_exits" 2>/dev/null)" "0 0 0 0 0 "
    part_end
}
part_c() {
    part c
    expect_eq "transition: five times Alt+2, Alt+3 during the transition, reaches page 3" \
        "$(cat "$work/c_rounds" 2>/dev/null | wc -l)" "5"
    expect_eq "transition: Esc during the transition ends with 0" "$(cat "$work/c_exit" 2>/dev/null)" "0"
    part_end
}
part_d() {
    part d
    expect_eq "web: Alt+2, Alt+3 while the run's first HTML page is built, reaches page 3, three runs" \
        "$(cat "$work/d_runs" 2>/dev/null | wc -l)" "3"
    expect_eq "web: Esc ends each run with 0" "$(cat "$work/d_exits" 2>/dev/null | wc -l)" "3"
    part_end
}
xvfb_side_by_side part_a part_b part_c part_d
exit $fail
