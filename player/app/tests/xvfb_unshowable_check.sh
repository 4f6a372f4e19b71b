#!/bin/bash
# QMVRUN under Xvfb on books it cannot show and a start without a media back end:
# - a book whose page rectangle is empty (0, 0, 0, 0), inverted (100, 100, 50, 50)
#   or, in a 2.4 book, read as zeros from its 16-bit values: the box "Kann Datei
#   nicht laden!" with the path and the cause, one line on standard error, exit 2
#   (not a process that never maps a window);
# - action 21 to a file the book refuses (no runtime-file marker, cut short, a page
#   without area): the current book stays shown, a box names the file and the cause,
#   and Esc ends the player with 0;
# - QMVRUN32.INI beside a copy of the program and no media back end Qt can make
#   (QT_MEDIA_BACKEND=bogus, no QMV_AUDIO): the ini's boxes NOWAVE, NOAVI and
#   NODXSHOW in turn, then the book; Esc ends it with 0 (not an abort in the toolkit).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"

page() { printf '{"PageId": 1, "background": {"Kind": 2, "Color1": "%s"}%s}' "$1" "${2:+, $2}"; }
book() {
    printf '{"version": "%s", "options": %s, "pages": [%s]}\n' "$2" "$3" "$4" > "$work/$1.json"
    xvfb_book "$zqvmake" "$1"
}
book Leer 3.9 '{"Title": "Leer", "Rect": [0, 0, 0, 0]}' "$(page 0x0000FF)"
book Verkehrt 3.9 '{"Title": "Verkehrt", "Rect": [100, 100, 50, 50]}' "$(page 0x0000FF)"
book Null24 2.4 '{"Title": "Null24", "Rect": [0, 0, 0, 0]}' "$(page 0x0000FF)"
# Action 21 (Alt+W) from a red page to each refused file, then Esc.
switch() {
    printf '"objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 150, 110, 190],
      "data": {"Caption": "&Weiter", "actions": [{"Code": 21, "Enabled": true, "Text1": "E:\\\\%s.zqv"}]}}]' "$1"
}
for target in ohne kurz Leer; do
    book "von$target" 3.9 '{"Title": "Wechsel", "Rect": [0, 0, 300, 200]}' "$(page 0x0000FF "$(switch $target)")"
done
book ohne 3.9 '{"Title": "Ohne", "Rect": [0, 0, 300, 200]}' "$(page 0x00FF00)"
cp "$work/ohne.zqv" "$work/kurz.zqv"
"$XVFB_PY" - "$work/ohne.zqv" "$work/kurz.zqv" <<'PY'
import struct, sys
# The options' flag word lies behind the 16-byte header and the options' length; 0x2 marks a runtime file.
FLAGS_AT, RUNTIME_FILE = 20, 0x2
b = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<i', b, FLAGS_AT, struct.unpack_from('<i', b, FLAGS_AT)[0] & ~RUNTIME_FILE)
open(sys.argv[1], 'wb').write(b)
# Cut one byte into the page table.
k = open(sys.argv[2], 'rb').read()
open(sys.argv[2], 'wb').write(k[:-1])
PY

# The ini beside a copy of the program: its book and its messages.
mkdir -p "$work/prog"
cp "$program" "$(dirname "$program")"/*.so "$work/prog/" 2>/dev/null
book Eins 3.9 '{"Title": "Eins", "Rect": [0, 0, 300, 200]}' "$(page 0x00FF00)"
cp "$work/Eins.zqv" "$work/prog/eins.zqv"
printf '[AUTOSTART]\r\nFILE=\\eins.zqv\r\nTASKNAME=Probe\r\n[MESSAGES]\r\nNOWAVE=Kein Ton\r\nNOAVI=Kein Video\r\nNOMIDI=\r\nNODXSHOW=Kein DirectShow\r\n' \
    > "$work/prog/QMVRUN32.INI"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# refused NAME FILE: QMVRUN given FILE; its box's text to $out/NAME.box, Return,
# its exit status to $out/NAME.exit, its standard error to $out/NAME.err.
refused() {
    "$program" "$2" 2>"$out/$1.err" & pid=$!
    local win
    until_window '^KAVEL F'
    win=$(xdotool search --onlyvisible --name '^KAVEL F' 2>/dev/null | head -1)
    [ -n "$win" ] && box_copy "$win" | awk '/^---/ {n++; next} n == 2' | paste -sd '|' > "$out/$1.box"
    xdotool key Return
    ( sleep "$wait_seconds"; kill $pid 2>/dev/null ) & guard=$!
    wait $pid; echo $? > "$out/$1.exit"
    kill $guard 2>/dev/null
}
for name in Leer Verkehrt Null24; do refused "$name" "$out/$name.zqv"; done

# Action 21 to a refused file: the box over the page, then the page as before.
for target in ohne kurz Leer; do
    "$program" "$out/von$target.zqv" 2>"$out/von$target.err" & pid=$!
    until_window '^Wechsel$'
    until_is 512 384 "#FF0000"
    xdotool mousemove 512 384 key alt+w
    if until_window '^KAVEL F'; then
        win=$(xdotool search --onlyvisible --name '^KAVEL F' 2>/dev/null | head -1)
        box_copy "$win" | awk '/^---/ {n++; next} n == 2' | paste -sd '|' > "$out/von$target.box"
        xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key Return
        until_gone '^KAVEL F'
    else
        echo "no box" > "$out/von$target.box"
    fi
    screen_still
    echo "$(xdotool search --onlyvisible --name '^Wechsel$' >/dev/null 2>&1 && echo Wechsel) $(probe 512 384)" > "$out/von$target.seen"
    qmvrun_quit $pid "$out/von$target.exit"
done

# No media back end: the ini's boxes, then the book.
env -u QMV_AUDIO QT_MEDIA_BACKEND=bogus "$out/prog/QMVRUN" 2>"$out/bogus.err" & pid=$!
: > "$out/boxes"
for n in 1 2 3; do box "" Probe; done
until_window '^Eins$' && until_is 512 384 "#00FF00" && echo shown > "$out/bogus.seen"
qmvrun_quit $pid "$out/bogus.exit"
echo done > "$out/done"
INNER
XVFB_SECONDS=300 xvfb_run_inner done "$program" "" "$work"

for c in "Leer:Leer" "Verkehrt:Verkehrt" "Null24:Null24"; do
    name=${c%%:*}
    expect_eq "$name: the box names the file and the cause" "$(cat "$work/$name.box" 2>/dev/null)" \
        "Kann Datei nicht laden!|$work/$name.zqv|Die Laufzeitdatei ist beschädigt: ihre Seite hat keine Fläche (Breite oder Höhe 0 oder kleiner)."
    expect_eq "$name: one line on standard error" "$(grep -c '^QMVRUN: ' "$work/$name.err" 2>/dev/null)" "1"
    expect_eq "$name: exit 2" "$(cat "$work/$name.exit" 2>/dev/null)" "2"
done
cause_ohne="Die Datei ist keine ZQV-Laufzeitdatei."
cause_kurz="Die Laufzeitdatei ist beschädigt: die Seitentabelle passt nicht in die Datei."
cause_Leer="Die Laufzeitdatei ist beschädigt: ihre Seite hat keine Fläche (Breite oder Höhe 0 oder kleiner)."
for target in ohne kurz Leer; do
    cause="cause_$target"
    expect_eq "action 21 to $target: the box names the file and the cause" "$(cat "$work/von$target.box" 2>/dev/null)" \
        "Kann Datei nicht laden!|$work/$target.zqv|${!cause}"
    expect_eq "action 21 to $target: the book stays shown" "$(cat "$work/von$target.seen" 2>/dev/null)" "Wechsel #FF0000"
    expect_eq "action 21 to $target: Esc ends with 0" "$(cat "$work/von$target.exit" 2>/dev/null)" "0"
done
expect_eq "no media back end: the ini's boxes in turn" "$(cat "$work/boxes" 2>/dev/null | tr '\n' '#')" \
    "Probe: Kein Ton#Probe: Kein Video#Probe: Kein DirectShow#"
expect_eq "no media back end: then the book" "$(cat "$work/bogus.seen" 2>/dev/null)" "shown"
expect_eq "no media back end: Esc ends with 0" "$(cat "$work/bogus.exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || { cat "$work/log"; cat "$work/bogus.err"; }
exit $fail
