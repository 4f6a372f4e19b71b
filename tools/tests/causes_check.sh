#!/bin/bash
# Every tool names the system's cause (before its own message, where it has
# one) when an input or output is a loop of links, the disk is full or the
# file-size limit is reached: one line on stderr, an exit status of its own
# (never a signal's), everything below the work folder as before. An output
# that is a link is written through it, a link to a name not made yet too.
# Usage: causes_check.sh ANIMDUMP DBFDUMP IMGCONV LZEXPAND MKSETUP MP3TOWAV QMVUNZIP QXEVAL ZQVDUMP ZQVMAKE
# Exits 77 without python3.
set -u
animdump="$1"; dbfdump="$2"; imgconv="$3"; lzexpand="$4"; mksetup="$5"; mp3towav="$6"; qmvunzip="$7"
qxeval="$8"; zqvdump="$9"; zqvmake="${10}"
source "$(dirname "$0")/../../scripts/tool-check-common.sh"
command -v python3 >/dev/null || { echo "skip: python3 missing"; exit 77; }
tool_setup
cd "$work"
loop="Too many levels of symbolic links"; full="No space left on device"; big="File too large"
# qmvunzip speaks German as the player's ZIP action does.
loop_de="Zu viele Verknüpfungen im Pfad"; big_de="Die Datei überschreitet die zulässige Dateigröße"

# cause_case NAME CAUSE COMMAND...: COMMAND (standard output into $out/stdout
# unless it names its own) fails with one line ending in ": CAUSE".
cause_case() {
    local name="$1" cause="$2" before after got
    shift 2
    case_failed=0
    before=$(tool_state)
    "$@" </dev/null 2>"$out/stderr"
    got=$?
    after=$(tool_state)
    if [ "$got" = 0 ] || [ "$got" -gt 125 ]; then
        tool_fail "$name" "exit $got; stderr: $(head -c 300 "$out/stderr")"
    elif [ "$(wc -l <"$out/stderr")" != 1 ] || ! grep -Eq -- ": $cause($|: )" "$out/stderr"; then
        tool_fail "$name" "stderr is not one line ending in '$cause': $(head -c 300 "$out/stderr")"
    fi
    [ "$before" = "$after" ] || tool_fail "$name" "the work folder changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
    [ "$case_failed" = 1 ] || echo "ok $name"
}
# to FILE COMMAND...: COMMAND with standard output into FILE.
to() { local f="$1"; shift; "$@" >"$f"; }
limited() { tool_limited 1 "$@"; }

# Inputs of some KiB each, so that every output passes the 1 KiB limit.
python3 - <<'PY'
import json, struct, zipfile
w, h = 64, 48
rows = b"".join(bytes(sum(([x * 4 % 256, y * 5 % 256, 128] for x in range(w)), [])) for y in range(h))
open("bild.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
                             + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
head = struct.pack("<B3sIHH20s", 3, bytes([96, 1, 1]), 200, 65, 21, bytes(20))
field = struct.pack("<11sc4sBB14s", b"NAME", b"C", bytes(4), 20, 0, bytes(14))
open("tabelle.dbf", "wb").write(head + field + b"\r" + b"".join(b" " + (b"Zeile %d" % i).ljust(20) for i in range(200)) + b"\x1a")
with zipfile.ZipFile("archiv.zip", "w") as z:
    z.writestr("gross.txt", "".join("Zeile %d\n" % i for i in range(2000)))
json.dump({"folders": [{"name": "", "files": [{"name": "GROSS.TXT", "text": "".join("Zeile %d\n" % i for i in range(2000))}]}]},
          open("setup.json", "w"))
json.dump({"options": {"Title": "Gross"}, "pages": [{"Name": "Seite %d" % i} for i in range(100)]}, open("buch.json", "w"))
PY
python3 "$tool_scripts/anim-gif.py" anim.gif 40 40 40
"$zqvmake" buch.json buch.zqv || { echo "zqvmake failed"; exit 1; }
"$lzexpand" --compress bild.bmp bild.bm_ || { echo "lzexpand failed"; exit 1; }
have_mp3=0
if command -v sox >/dev/null && command -v lame >/dev/null; then
    sox -n -r 22050 -c 1 ton.wav synth 0.5 sine 440 && lame --quiet ton.wav ton.mp3 && rm ton.wav && have_mp3=1
fi
long=$(python3 -c 'print(" & ".join(["\"" + "x" * 200 + "\""] * 8) + ";")')
ln -s schleife schleife
ln -s /dev/full voll
mkdir ziel

# A loop of links as the input.
cause_case "animdump, input a loop" "$loop" "$animdump" schleife frames
cause_case "dbfdump, input a loop" "$loop" "$dbfdump" schleife
cause_case "imgconv, input a loop" "$loop" "$imgconv" schleife neu.bmp
cause_case "lzexpand, input a loop" "$loop" "$lzexpand" schleife neu.bmp
cause_case "mksetup, description a loop" "$loop" "$mksetup" schleife neu
cause_case "mp3towav, input a loop" "$loop" "$mp3towav" schleife neu.wav
cause_case "qmvunzip, archive a loop" "$loop_de" "$qmvunzip" schleife neu
cause_case "qxeval, record a loop" "$loop" "$qxeval" --record schleife '1;'
cause_case "zqvdump, book a loop" "$loop" to "$out/stdout" "$zqvdump" schleife
cause_case "zqvmake, description a loop" "$loop" "$zqvmake" schleife neu.zqv
# A loop of links as the output: refused, the link stays.
cause_case "imgconv, output a loop" "$loop" "$imgconv" bild.bmp schleife
cause_case "lzexpand, output a loop" "$loop" "$lzexpand" bild.bm_ schleife
[ "$have_mp3" = 1 ] && cause_case "mp3towav, output a loop" "$loop" "$mp3towav" ton.mp3 schleife
cause_case "zqvmake, output a loop" "$loop" "$zqvmake" buch.json schleife

# A full disk.
cause_case "animdump, list on a full disk" "$full" to /dev/full "$animdump" anim.gif "$out/frames"
cause_case "dbfdump, on a full disk" "$full" to /dev/full "$dbfdump" tabelle.dbf
cause_case "lzexpand, on a full disk" "$full" "$lzexpand" bild.bm_ voll
[ "$have_mp3" = 1 ] && cause_case "mp3towav, on a full disk" "$full" "$mp3towav" ton.mp3 voll
cause_case "qxeval, on a full disk" "$full" to /dev/full "$qxeval" "$long"
cause_case "zqvdump, on a full disk" "$full" to /dev/full "$zqvdump" buch.zqv

# The file-size limit (1 KiB).
cause_case "animdump, frames past the size limit" "$big" to "$out/stdout" limited "$animdump" anim.gif "$out/frames2"
cause_case "dbfdump, past the size limit" "$big" to "$out/stdout" limited "$dbfdump" tabelle.dbf
cause_case "imgconv, past the size limit" "$big" limited "$imgconv" bild.bmp neu.bmp
cause_case "lzexpand, past the size limit" "$big" limited "$lzexpand" bild.bm_ neu.bmp
cause_case "mksetup, past the size limit" "$big" limited "$mksetup" setup.json neu
[ "$have_mp3" = 1 ] && cause_case "mp3towav, past the size limit" "$big" limited "$mp3towav" ton.mp3 neu.wav
cause_case "qmvunzip, past the size limit" "$big_de" limited "$qmvunzip" archiv.zip ziel
cause_case "qxeval, past the size limit" "$big" to "$out/stdout" limited "$qxeval" "$long"
cause_case "zqvdump, past the size limit" "$big" to "$out/stdout" limited "$zqvdump" buch.zqv
cause_case "zqvmake, past the size limit" "$big" limited "$zqvmake" buch.json neu.zqv

# link_case NAME COMMAND...: COMMAND writes through the link "zeiger" to the
# name "gezeigt" not made yet: the link stays, the file is made.
link_case() {
    local name="$1"
    shift
    case_failed=0
    rm -f gezeigt zeiger && ln -s gezeigt zeiger
    "$@" </dev/null >/dev/null 2>"$out/stderr" || tool_fail "$name" "failed: $(head -c 300 "$out/stderr")"
    [ -L zeiger ] || tool_fail "$name" "the link was replaced"
    [ -f gezeigt ] && [ -s gezeigt ] || tool_fail "$name" "nothing written through the link"
    rm -f gezeigt zeiger
    [ "$case_failed" = 1 ] || echo "ok $name"
}
link_case "imgconv, output a link to a new name" "$imgconv" bild.bmp zeiger
link_case "lzexpand, output a link to a new name" "$lzexpand" bild.bm_ zeiger
[ "$have_mp3" = 1 ] && link_case "mp3towav, output a link to a new name" "$mp3towav" ton.mp3 zeiger
link_case "zqvmake, output a link to a new name" "$zqvmake" buch.json zeiger
tool_done
