#!/bin/bash
# End-to-end check of QMVRUN under Xvfb: the demo book's title, each page's
# background at probed points as the timed actions advance the pages, the
# objects page and a button click to the documents page, Esc
# ends with 0; without a book, and with a missing one, the file dialog shows
# (a missing one named first in a German line on stderr, as all the player's); a
# folder given as the book, the demo book cut by one byte, without the
# runtime-file marker or with a wrong page-table magic give the box with the
# path and cause and exit code 2;
# --help prints the usage without a window system.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
qmvrun_wait_title
xdotool search --name '^QMV Demo$' >/dev/null 2>&1 && echo title-ok > "$out/title"
# The timed actions turn the page every 2 s: each page's judged pixels are read
# as soon as it shows (a screenshot taken after it could show the next).
shot() { "$py" "$XWAIT" shot "$wait_seconds" "$@" >/dev/null; }
shot "$out/p1.ppm" 512 146 "#103060" -- 1 1 100 100 1 1 512 600
shot "$out/p2.ppm" 800 610 "#E0E0E0" -- 1 1 900 700
shot "$out/p3.ppm" 800 610 '!#E0E0E0' -- 8 8 600 300
shot "$out/p4.ppm" 352 264 "#20A020" -- 1 1 672 264 1 1 352 504 1 1 672 504
shot "$out/p5.ppm" 262 278 "#E02020" -- 280 30 372 185
xdotool mousemove 730 583 click 1
until_is 400 300 "#F0F0F0"
# The document's text is drawn after its background.
end=$((SECONDS + wait_seconds))
until import -window root "$out/p6.png" &&
    [ "$(convert "$out/p6.png" -crop 350x40+218+190 +repage -unique-colors -format %w info:)" -gt 2 ]; do
    [ $SECONDS -lt $end ] || break
    sleep 0.1
done
qmvrun_quit $pid "$out/exit"

# No book and no ini beside the program: the file dialog shows, in German ("Öffnen").
"$program" & pid=$!
end=$((SECONDS + wait_seconds))
until xdotool search --onlyvisible --name '^Öffnen$' >/dev/null 2>&1 || [ $SECONDS -ge $end ]; do sleep 0.1; done
xdotool search --onlyvisible --name '^Öffnen$' >/dev/null 2>&1 && echo shown > "$out/dialog"
import -window root "$out/dialog.png"
kill $pid 2>/dev/null; wait $pid 2>/dev/null

# A missing file: as without one, the file dialog asks (no ini beside the program).
"$program" "$out/fehlt.zqv" 2>"$out/missing.err" & pid=$!
end=$((SECONDS + wait_seconds))
until xdotool search --onlyvisible --name '^Öffnen$' >/dev/null 2>&1 || [ $SECONDS -ge $end ]; do sleep 0.1; done
focus_window '^Öffnen$' && echo shown > "$out/missingdialog"
# Esc, once more to the dialog when the first came before it took keys.
qmvrun_quit $pid "$out/missing"

# refused NAME FILE WORD: QMVRUN given FILE shows its box, whose text (copied
# with Ctrl+C until it holds WORD) goes to $out/NAMEbox; Return, then its exit
# status in $out/NAME and its stderr in $out/NAME.err.
refused() {
    "$program" "$2" 2>"$out/$1.err" & pid=$!
    local end=$((SECONDS + wait_seconds))
    until xdotool search --onlyvisible --name '^KAVEL F' >/dev/null 2>&1 || [ $SECONDS -ge $end ]; do sleep 0.1; done
    end=$((SECONDS + wait_seconds))
    while [ $SECONDS -lt $end ]; do
        xdotool key ctrl+c
        xclip -selection clipboard -o > "$out/${1}box" 2>/dev/null && grep -q "$3" "$out/${1}box" && break
        sleep 0.1
    done
    xdotool key Return
    ( sleep "$wait_seconds"; kill $pid 2>/dev/null ) & guard=$!
    wait $pid; echo $? > "$out/$1"
    kill $guard 2>/dev/null
}

# A folder given as the book: the box names it and the cause, then exit 2.
mkdir -p "$out/Ordner.zqv"
refused folder "$out/Ordner.zqv" laden

# The demo book one byte short cuts its page table: refused as damaged, with
# the box naming it and the cause, then exit 2 (not a window without a page).
head -c -1 "$book" > "$out/Kaputt.zqv"
refused cut "$out/Kaputt.zqv" Kaputt

# The demo book without the runtime-file marker (option flag 0x2 cleared), and
# with a wrong magic at its page table: refused, not shown.
"$py" - "$book" "$out/OhneMarke.zqv" "$out/Magie.zqv" <<'PY'
import struct, sys
book = open(sys.argv[1], 'rb').read()
marker = bytearray(book)
flags = struct.unpack_from('<i', marker, 20)[0]
struct.pack_into('<i', marker, 20, flags & ~0x2)
open(sys.argv[2], 'wb').write(marker)
magic = bytearray(book)
table = struct.unpack_from('<i', magic, 0)[0]
struct.pack_into('<i', magic, table, 0x79EE9541)
open(sys.argv[3], 'wb').write(magic)
PY
refused marker "$out/OhneMarke.zqv" Laufzeitdatei
refused magic "$out/Magie.zqv" Laufzeitdatei
INNER
XVFB_SECONDS=150 xvfb_run_inner missing "$program" "$book" "$work"


# The 640 x 480 page is centred at (192, 144) on black.
expect_eq "title" "$(cat "$work/title" 2>/dev/null)" "title-ok"
expect_eq "black around the frame" "$(pixel "$work/p1.ppm" 100 100)" "0,0,0"
expect_eq "page 1 gradient, first band" "$(pixel "$work/p1.ppm" 512 146)" "16,48,96"
expect_gt "page 1 gradient, lower bands lighter" "$(convert "$work/p1.ppm" -format "%[fx:int(255*p{512,600}.b)]" info:)" 150
expect_eq "page 2 colour" "$(pixel "$work/p2.ppm" 900 700)" "0,0,0"
expect_eq "page 2 colour inside" "$(pixel "$work/p2.ppm" 800 610)" "224,224,224"
expect_gt "page 3 pattern" "$(colours "$work/p3.ppm" 600 300 8 8)" 1
expect_eq "page 4 picture, top left" "$(pixel "$work/p4.ppm" 352 264)" "32,160,32"
expect_eq "page 4 picture, top right" "$(pixel "$work/p4.ppm" 672 264)" "224,224,32"
expect_eq "page 4 picture, bottom left" "$(pixel "$work/p4.ppm" 352 504)" "32,32,224"
expect_eq "page 4 picture, bottom right" "$(pixel "$work/p4.ppm" 672 504)" "224,32,224"
expect_eq "page 5 picture object" "$(pixel "$work/p5.ppm" 262 278)" "224,32,32"
expect_gt "page 5 text objects" "$(colours "$work/p5.ppm" 372 185 280 30)" 2
expect_eq "page 6 document after the button" "$(pixel "$work/p6.png" 400 300)" "240,240,240"
expect_gt "page 6 document text" "$(colours "$work/p6.png" 218 190 350 40)" 2
# pages 1 to 5 built in turn, each 2 s (1.9 at least) after the one before, by the player's clock
expect_eq "the timed pages 2 s apart" "$(awk '$2 == "page" && $3 == n + 1 && n < 5 { if (n && $1 - t < 1900) bad = bad " " $3 ":" $1 - t; n = $3; t = $1 }
    END { print n == 5 && !bad ? "ok" : "pages " n bad }' "$work/trace")" "ok"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
expect_eq "without a book the file dialog shows" "$(cat "$work/dialog" 2>/dev/null)" "shown"
expect_eq "a missing file leads to the file dialog" "$(cat "$work/missingdialog" 2>/dev/null)" "shown"
expect_eq "the dialog cancelled exits with 0" "$(cat "$work/missing")" "0"
expect_eq "the missing book's line on stderr, in German" "$(grep '^QMVRUN: ' "$work/missing.err")" \
    "QMVRUN: $work/fehlt.zqv existiert nicht; weiter mit dem AUTOSTART-Eintrag, sonst der Dateiauswahl"
expect_eq "the folder's box: text, native path, cause" "$(grep -v -e '^-*$' -e '^KAVEL' -e '^OK *$' "$work/folderbox" | tr -d '\r' | tr '\n' '|')" \
    "Kann Datei nicht laden!|$work/Ordner.zqv|Das ist ein Ordner, keine Datei.|"
expect_eq "a folder as the book exits with 2" "$(cat "$work/folder")" "2"
expect_eq "the cut book's box: text, native path, cause" "$(grep -v -e '^-*$' -e '^KAVEL' -e '^OK *$' "$work/cutbox" | tr -d '\r' | tr '\n' '|')" \
    "Kann Datei nicht laden!|$work/Kaputt.zqv|Die Laufzeitdatei ist beschädigt: die Seitentabelle passt nicht in die Datei.|"
expect_eq "a cut book exits with 2" "$(cat "$work/cut")" "2"
expect_eq "the cut book's line on stderr" "$(grep '^QMVRUN: ' "$work/cut.err")" \
    "QMVRUN: $work/Kaputt.zqv: Die Laufzeitdatei ist beschädigt: die Seitentabelle passt nicht in die Datei."
for c in "marker:OhneMarke" "magic:Magie"; do
    expect_eq "$c: the box names the file and the cause" \
        "$(grep -v -e '^-*$' -e '^KAVEL' -e '^OK *$' "$work/${c%%:*}box" 2>/dev/null | tr -d '\r' | tr '\n' '|')" \
        "Kann Datei nicht laden!|$work/${c#*:}.zqv|Die Datei ist keine ZQV-Laufzeitdatei.|"
    expect_eq "$c: exits with 2" "$(cat "$work/${c%%:*}" 2>/dev/null)" "2"
done
expect_eq "--help prints the usage" "$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$program" --help | head -1)" "Aufruf: QMVRUN [--help | --version] [--] [DATEI.zqv]"
expect_eq "--help exits with 0" "$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$program" --help >/dev/null; echo $?)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
