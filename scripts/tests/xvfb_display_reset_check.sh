#!/bin/bash
# Starts right after the last client of an X server started without -noreset
# (as xvfb-run starts it) left it: the server resets then and drops, unanswered,
# a connection it took just before. Made certain here: the server is stopped
# while its last client (xprop) leaves and the program connects, and goes on
# then. The display check tries again and the program reaches the display: on
# an 8-bit screen each program exits 3 with its line about the screen (which
# only a made QApplication sees), never 4 ("dort antwortet kein X-Server").
# Usage: xvfb_display_reset_check.sh ZQVMAKE LANG:NAME=PROGRAM... (QMVRUN
# three times, any other once; LANG de or en).
set -u
zqvmake="$1"
shift
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
# the programs reach the X display whatever the caller set (ctest: offscreen)
unset QT_QPA_PLATFORM
xvfb_setup "${1#*=}"
game_need xprop
echo '{"version": "3.9", "options": {"Title": "Neu", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "objects": []}]}' > "$work/book.json"
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

Xvfb -displayfd 3 -screen 0 640x480x8 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
trap 'kill -CONT $xpid 2>/dev/null; kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
until_ok -- test -s "$work/display" || { echo "Xvfb gave no display"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

_socket_open() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'socket:'; }
# start RUN PROGRAM [BOOK]: the exit code into $work/RUN.exit, stderr into $work/RUN.err.
start() {
    local holder pid
    rm -f "$work/holder"
    xprop -root -spy > "$work/holder" 2>/dev/null &
    holder=$!
    until_ok -- test -s "$work/holder" || echo "$1: the holder did not connect" >> "$work/log"
    kill -STOP $xpid
    kill $holder; wait $holder 2>/dev/null
    "${@:2}" 2>"$work/$1.err" &
    pid=$!
    # the program's check is waiting for the stopped server's answer
    until_ok -- _socket_open $pid || echo "$1: no connection made" >> "$work/log"
    kill -CONT $xpid
    wait_exit $pid "$work/$1.exit"
}

runs=()
for entry in "$@"; do
    lang=${entry%%:*}; rest=${entry#*:}; name=${rest%%=*}; program=${rest#*=}
    if [ "$name" = QMVRUN ]; then times=3; else times=1; fi
    for i in $(seq $times); do
        run="$(basename "$program")-$i"
        if [ "$name" = QMVRUN ]; then start "$run" "$program" "$work/book.zqv"; else start "$run" "$program"; fi
        runs+=("$run|$lang|$name")
    done
done

for r in "${runs[@]}"; do
    IFS='|' read -r run lang name <<< "$r"
    if [ "$lang" = en ]; then screen="$name: cannot draw on a screen of 8 bits per pixel"
    else screen="$name: kann nicht auf einem Bildschirm mit 8 Bit je Pixel zeichnen"; fi
    expect_eq "$run: the display reached (exit 3)" "$(cat "$work/$run.exit" 2>/dev/null)" 3
    expect_eq "$run: the line about the screen" "$(grep -cF -- "$screen" "$work/$run.err")" 1
done
[ $fail = 0 ] || { cat "$work/log" 2>/dev/null; tail -n 3 "$work"/*.err; }
exit $fail
