#!/bin/bash
# The plain document that shows liesmich.txt on the demo's "Drucken" page, in
# QMVRUN under Xvfb, printing into a PDF file (QMV_PRINT_TO): "Dokument
# drucken" (code 23) prints the document's file, "Pfad kopieren" (code 72)
# leaves the file's full path on the clipboard.
# With "--jobs ZQVMAKE" in place of the book: the text and picture jobs on a
# book of its own: every word of a text file in order over the pages, wrapped
# (code 22) or at 20 mm margins (code 23), the page setup's title and page
# number and their fonts (kept on Abbruch, stored on OK), code 28 from a page
# menu, and nothing for a missing file.
# Exits 77 (skipped) when Xvfb or the X, PDF or clipboard tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
if [ "$book" = "--jobs" ]; then
    # The text jobs (codes 22 and 23) on a book of its own, judged in their PDFs.
    zqvmake="$3"
    for tool in pdfinfo pdftotext python3; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
    done
    xvfb_setup "$program"
    cat > "$work/druck.json" <<'JSON'
{"options": {"Title": "Druck", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 180, 50], "data": {"Caption": "&A",
   "actions": [{"Enabled": true, "Code": 22, "PathMode1": 3, "Text1": "E:\\text.txt"}]}},
  {"Kind": "Schalter", "Id": 2, "Rect": [20, 60, 180, 90], "data": {"Caption": "&B",
   "actions": [{"Enabled": true, "Code": 23, "TargetId": 20}]}},
  {"Kind": "Schalter", "Id": 3, "Rect": [20, 100, 180, 130], "data": {"Caption": "&C",
   "actions": [{"Enabled": true, "Code": 22, "PathMode1": 3, "Text1": "E:\\leer.txt"}]}},
  {"Kind": "Schalter", "Id": 4, "Rect": [20, 140, 180, 170], "data": {"Caption": "&D",
   "actions": [{"Enabled": true, "Code": 22, "PathMode1": 3, "Text1": "E:\\fehlt.txt"}]}},
  {"Kind": "Schalter", "Id": 5, "Rect": [20, 180, 180, 210], "data": {"Caption": "&E",
   "actions": [{"Enabled": true, "Code": 23, "TargetId": 21}]}},
  {"Kind": "Schalter", "Id": 6, "Rect": [20, 220, 180, 250], "data": {"Caption": "&F",
   "actions": [{"Enabled": true, "Code": 28, "PathMode1": 3, "Text1": "E:\\bild.bmp", "Print": {"ShowTitle": true,
    "PageTitle": "Rechts", "TitleAlign": 2, "ShowPageNumber": true, "PageNumberAlign": 0, "MarginLeft": 20,
    "MarginTop": 30, "MarginRight": 20, "MarginBottom": 30, "PictureFlags": 5}}]}},
  {"Kind": "Schalter", "Id": 7, "Rect": [20, 260, 180, 290], "data": {"Caption": "&G",
   "actions": [{"Enabled": true, "Code": 28, "PathMode1": 3, "Text1": "E:\\bild.bmp", "Print": {"ShowTitle": true,
    "PageTitle": "Zu eng", "ShowPageNumber": true, "PageNumberAlign": 5, "MarginLeft": 10, "MarginTop": 3,
    "MarginRight": 10, "MarginBottom": 10, "PictureFlags": 2, "PictureWidth": 200, "PictureHeight": 100}}]}},
  {"Kind": "Schalter", "Id": 8, "Rect": [20, 300, 180, 330], "data": {"Caption": "&H",
   "actions": [{"Enabled": true, "Code": 28, "PathMode1": 3, "Text1": "E:\\bild.bmp", "Print": {"ShowTitle": true,
    "PageTitle": "Ohne Rand", "ShowPageNumber": true, "PictureFlags": 1}}]}},
  {"Kind": "Schalter", "Id": 9, "Rect": [20, 340, 180, 370], "data": {"Caption": "&I",
   "actions": [{"Enabled": true, "Code": 28, "PathMode1": 3, "Text1": "E:\\bild.bmp", "Print": {"ShowTitle": true,
    "PageTitle": "Kein Platz", "MarginTop": 200, "MarginBottom": 200, "PictureFlags": 5}}]}},
  {"Kind": "Schalter", "Id": 10, "Rect": [200, 340, 360, 370], "data": {"Caption": "&J",
   "actions": [{"Enabled": true, "Code": 28, "PathMode1": 3, "Text1": "E:\\bild.bmp", "Print": {"ShowTitle": true,
    "PageTitle": "Gross", "TitleFont": {"PointSize": 240, "Color": "0x0000FF"}, "Landscape": 1, "MarginLeft": 20,
    "MarginTop": 20, "MarginRight": 20, "MarginBottom": 20, "PictureFlags": 5}}]}},
  {"Kind": "Dokument", "Id": 20, "Rect": [220, 20, 600, 200], "data": {"Flags": "0x1000",
   "FileName": "E:\\plain.txt", "BackColor": "0xFFFFFF", "Font": {"Face": "Arial", "Height": 14}}},
  {"Kind": "Dokument", "Id": 21, "Rect": [220, 220, 600, 300], "data": {"Flags": "0x1000",
   "FileName": "E:\\weg.txt", "BackColor": "0xFFFFFF", "Font": {"Face": "Arial", "Height": 14}}}]}]}
JSON
    xvfb_book "$zqvmake" druck
    # A page menu whose command prints bild.bmp (code 28) with a title of its own.
    cat > "$work/menue.json" <<'JSON'
{"options": {"Title": "Druck", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [],
  "menu": {"MenuBarOn": 1, "items": [{"Title": "&Seite", "MenuGroup": "0,0"},
   {"Title": "&Bild", "MenuGroup": "0,0", "Flags": 0, "actions": [{"Enabled": true, "Code": 28, "PathMode1": 3,
    "Text1": "E:\\bild.bmp", "Print": {"ShowTitle": true, "PageTitle": "Menue", "MarginLeft": 20, "MarginTop": 30,
    "MarginRight": 20, "MarginBottom": 30, "PictureFlags": 5}}]}]}}]}
JSON
    xvfb_book "$zqvmake" menue
    # text.txt: line ends of both kinds, empty and blank lines, a tab, a long
    # paragraph, umlauts, then rows past the 32766 bytes code 22 reads.
    # plain.txt: 100 rows, a line longer than the page, a line after a tab.
    python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
t = "Erste Zeile\r\nZweite Zeile\r\n\n\n   \nTab\tnach\n" + " ".join("Wort%02d" % i for i in range(1, 61))
t += "\nGr\xf6\xdfe \xe4\xf6\xfc\n" + "".join("Zeile %04d\n" % i for i in range(1, 3700))
open(w + "/text.txt", "wb").write(t.encode("latin-1"))
open(w + "/leer.txt", "wb").write(b"")
p = "".join("Reihe %03d\r\n" % i for i in range(1, 101)) + "x" * 300 + "\r\n\tTab\r\n"
open(w + "/plain.txt", "wb").write(p.encode("latin-1"))
# bild.bmp: 400 x 300, quarters red, green (top), blue, yellow (bottom); rows bottom-up.
import struct
W, H = 400, 300
rows = b"".join(b"".join(bytes(((32, 32, 224), (32, 160, 32), (224, 32, 32), (32, 224, 224))[(y >= H // 2) * 2 + (x >= W // 2)])
                         for x in range(W)) for y in reversed(range(H)))
open(w + "/bild.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    + struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0) + rows)
PY
    cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# whole PDF: until the PDF is written to its end.
whole() {
    local end=$((SECONDS + wait_seconds))
    until tail -c 8 "$1" 2>/dev/null | grep -q EOF; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}
# job KEY NAME [dialog|title|margins|cancel|nothing]: QMVRUN, Alt+KEY, the page
# setup (Enter; Esc for "cancel"), QMV_PRINT_TO NAME.pdf; notes what showed,
# then quits. A job that prints is done once its PDF is whole; one that prints
# nothing ("cancel", "nothing") is given a hold of the screen for a print or a
# page setup to follow.
job() {
    export QMV_PRINT_TO="$out/$2.pdf"
    "$program" "$book" & pid=$!
    until_window '^Druck$'
    until_is 700 600 "#E0E0E0"
    xdotool key "alt+$1"
    if [ -n "${3:-}" ] && [ "$3" != nothing ]; then
        focus_window '^Druckseite einrichten$' && echo "$2" >> "$out/setups"
        xdotool getwindowgeometry --shell "$win" | sed -n 's/^HEIGHT=//p' > "$out/$2.setup-height"
        if [ "$3" = title ]; then
            # Title "Leerseite" and the page number shown.
            xdotool mousemove --window "$win" 150 76 click 1 type "Leerseite"
            xdotool mousemove --window "$win" 88 110 click 1 mousemove --window "$win" 88 186 click 1
        fi
        if [ "$3" = title ] || [ "$3" = margins ]; then
            # 20 mm top and bottom.
            for x in 235 315; do xdotool mousemove --window "$win" $x 262 click 1 key ctrl+a type "20"; done
        fi
        [ "$3" = cancel ] && xdotool key Escape || xdotool key Return
    fi
    if [ "${3:-}" = cancel ] || [ "${3:-}" = nothing ]; then
        screen_still 1000
    else
        whole "$QMV_PRINT_TO"
        screen_still
    fi
    xdotool search --onlyvisible --name '^Druckseite einrichten$' >/dev/null 2>&1 && echo "$2" >> "$out/setups"
    qmvrun_quit $pid "$out/$2.exit"
}
# The three parts of the run (the fourth argument), side by side on Xvfbs of their own.
part="${4:-}"
if [ "$part" = text ]; then
job a text dialog
job a rand margins
job b plain
job c leer title
job d fehlt nothing
job e weg nothing
fi
if [ "$part" = picture ]; then
job f rechts dialog
job g fest dialog
job h voll dialog
job j quer dialog
job f abbruch cancel
fi
if [ "$part" = setup ]; then
# The page setup's fonts, in one run of &F (its title and page number in 10
# points): "Schrift" of the title opens "Schriftart auswählen" (size 30 chosen), then
# Abbruch: nothing printed, and the next OK (after Esc in the font dialog of
# the page number) prints the fonts as they were; then
# the title's (30) and the page number's (20) chosen and OK: printed so, and
# kept for the next print.
# gone REGEX: until no visible window is named REGEX.
gone() {
    local end=$((SECONDS + wait_seconds))
    while xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}
setup() { xdotool key alt+f; focus_window '^Druckseite einrichten$'; }
# font SIZE X Y [cancel]: clicks "Schrift" at (X, Y) of the page setup; the
# font dialog gets SIZE and OK (Esc with "cancel").
font() {
    xdotool mousemove --window "$win" "$2" "$3" click 1
    focus_window '^Schriftart auswählen$' || { echo "none" >> "$out/fonts"; return; }
    echo "$1" >> "$out/fonts"
    # the size edit, at the top right ("Größe" shares its Alt key with "Durchgestrichen")
    xdotool mousemove --window "$win" 454 35 click 1 key ctrl+a type "$1"
    xdotool key "$([ "${4:-}" = cancel ] && echo Escape || echo Return)"
    gone '^Schriftart auswählen$'
    focus_window '^Druckseite einrichten$'
}
# printed NAME: until the PDF is whole, then moved to NAME.pdf.
printed() { whole "$QMV_PRINT_TO" && mv "$QMV_PRINT_TO" "$out/$1.pdf"; }
export QMV_PRINT_TO="$out/schrift.pdf"
"$program" "$book" & pid=$!
until_window '^Druck$'
until_is 700 600 "#E0E0E0"
setup; font 30 43 112; xdotool key Escape; gone '^Druckseite einrichten$'
screen_still
[ -e "$QMV_PRINT_TO" ] && echo printed > "$out/schrift-abbruch"
# Then a size of 40 in the font dialog of the page number, Esc there, and OK
# (by its place: Enter would press the focused "Schrift" again).
setup; font 40 42 189 cancel; xdotool mousemove --window "$win" 145 424 click 1; printed schrift-alt
setup; font 30 43 112; font 20 42 189; xdotool mousemove --window "$win" 145 424 click 1; printed schrift-neu
# The title's font dialog starts at the stored 30 points ($out/schrift.size); Esc, OK.
setup
xdotool mousemove --window "$win" 43 112 click 1
if focus_window '^Schriftart auswählen$'; then
    printf leer | xclip -selection clipboard
    xdotool mousemove --window "$win" 454 35 click 1 key ctrl+a ctrl+c
    xclip -selection clipboard -o > "$out/schrift.size" 2>/dev/null
    xdotool key Escape
    gone '^Schriftart auswählen$'
fi
# 48 points in the title's font dialog: its record allows 1 to 36, so OK says so
# in a box "Schriftart" and the font dialog stays; Esc leaves the font as it was.
focus_window '^Druckseite einrichten$'
xdotool mousemove --window "$win" 43 112 click 1
if focus_window '^Schriftart auswählen$'; then
    xdotool mousemove --window "$win" 454 35 click 1 key ctrl+a type "48"
    xdotool key Return
    box "" Schriftart
    focus_window '^Schriftart auswählen$' && echo stays > "$out/schrift48.dialog"
    xdotool key Escape
    gone '^Schriftart auswählen$'
fi
focus_window '^Druckseite einrichten$'; xdotool mousemove --window "$win" 145 424 click 1; printed schrift-behalten
qmvrun_quit $pid "$out/schrift.exit"
# Code 28 from the page menu twice: the sender is the book both times, so the
# second page setup shows the title typed in the first ($out/menue.title).
export QMV_PRINT_TO="$out/menue.pdf"
"$program" "$(dirname "$book")/menue.zqv" & pid=$!
until_window '^Druck$'
until_is 700 600 "#E0E0E0"
# menu_setup: "Seite" on the menu bar (the frame's top left), then its "Bild".
menu_setup() {
    xdotool mousemove 217 153 click 1
    until_not 232 181 "#E0E0E0"
    xdotool mousemove 232 181 click 1
    focus_window '^Druckseite einrichten$'
}
menu_setup
xdotool mousemove --window "$win" 150 76 click 1 key ctrl+a type "Geaendert"
xdotool mousemove --window "$win" 145 424 click 1; printed menue-1
menu_setup
printf leer | xclip -selection clipboard
xdotool mousemove --window "$win" 150 76 click 1 key ctrl+a ctrl+c
xclip -selection clipboard -o > "$out/menue.title" 2>/dev/null
xdotool mousemove --window "$win" 145 424 click 1; printed menue-2
qmvrun_quit $pid "$out/menue.exit"
# No printable area: the job fails with a box.
export QMV_PRINT_TO="$out/leerlauf.pdf"
"$program" "$book" & pid=$!
# The frame takes the keys wherever the last run left the pointer.
focus_window '^Druck$'
until_is 700 600 "#E0E0E0"
xdotool key alt+i
focus_window '^Druckseite einrichten$' && xdotool key Return
if focus_window '^KAVEL '; then
    xdotool key ctrl+c
    for i in $(seq 1 $(scaled 50)); do xclip -selection clipboard -o > "$out/box.txt" 2>/dev/null && [ -s "$out/box.txt" ] && break; sleep 0.1; done
    xdotool key Return
fi
screen_still 800
qmvrun_quit $pid "$out/leerlauf.exit"
fi
echo done > "$out/done"
INNER
    # Each part's findings in its own folder, then gathered into $work in the
    # parts' order (the page setups shown, the logs).
    print_part() { XVFB_SECONDS=240 xvfb_run_inner done "$program" "$work/../druck.zqv" "$work" "$1"; }
    text_jobs() { print_part text; }
    picture_jobs() { print_part picture; }
    setup_jobs() { print_part setup; }
    xvfb_side_by_side text_jobs picture_jobs setup_jobs
    xvfb_gather text_jobs picture_jobs setup_jobs

    # words PDF: the words of every page in order; source_words FILE LIMIT: those
    # of the file's first LIMIT bytes. A run of x stands for the line past the
    # page's edge, which pdftotext cuts at the edge.
    words() { pdftotext "$1" - | tr -s ' \n\f\t' '\n\n\n\n' | grep -v '^$' | sed 's/^xxx*$/X/' | md5sum; }
    source_words() {
        head -c "$2" "$1" | iconv -f CP1252 -t UTF-8 | tr -s ' \r\n\t' '\n\n\n\n' | grep -v '^$' | sed 's/^xxx*$/X/' | md5sum
    }
    # extent PDF: "xmin ymin xmax ymax" over every word of every page, and the
    # lowest top of a word, in PDF points.
    extent() {
        pdftotext -bbox "$1" - | python3 -c '
import re, sys
b = [[float(v) for v in m] for m in re.findall(r"<word xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"([\d.]+)\" yMax=\"([\d.]+)\"", sys.stdin.read())]
print(*(int(f(r[i] for r in b)) for i, f in enumerate((min, min, max, max))), int(max(r[1] for r in b)))'
    }
    pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
    # expect_near NAME GOT WANT: lists of colours, each within 8 per channel (PDF rendering rounds).
    expect_near() {
        if python3 -c 'import sys; a, b = ([[int(v) for v in c.split(",")] for c in s.split()] for s in sys.argv[1:3]); sys.exit(0 if len(a) == len(b) and all(abs(x - y) <= 8 for p, q in zip(a, b) for x, y in zip(p, q)) else 1)' "$2" "$3"; then
            echo "ok $1"
        else
            echo "FAIL $1: got$2, want$3"; fail=1
        fi
    }
    # picture_checks: code 28 by the action's own settings. The 400 x 300
    # picture's rectangle on A4 as the settings place it (points of 1/2.849 mm,
    # PDF points of 1/72 inch); each quarter's colour inside, paper outside.
    picture_checks() {
        local run name x y w h k=0.994963
        for run in "rechts 56.98 85.47 484 363 0 156" "fest 28.49 8.547 541 271 0 269" "voll 0 0 598 846 0 0"; do
            set -- $run
            name=$1
            if [ ! -s "$work/$1.pdf" ]; then echo "FAIL $1: no PDF"; fail=1; continue; fi
            expect_eq "$1: one page" "$(pages "$work/$1.pdf")" "1"
            pdftoppm -r 72 -png -singlefile "$work/$1.pdf" "$work/$1"
            read -r x y w h <<<"$(python3 -c "import sys; k=$k; print(*(int(v * k + 0.5) for v in ($2 + $6, $3 + $7, $4, $5)))")"
            local got="" want="" at
            for at in "$((x + w / 4)) $((y + h / 4)) 224,32,32" "$((x + 3 * w / 4)) $((y + h / 4)) 32,160,32" \
                      "$((x + w / 4)) $((y + 3 * h / 4)) 32,32,224" "$((x + 3 * w / 4)) $((y + 3 * h / 4)) 224,224,32" \
                      "$((x - 4)) $((y + h / 2)) 255,255,255" "$((x + w + 4)) $((y + h / 2)) 255,255,255" \
                      "$((x + w / 2)) $((y - 4)) 255,255,255" "$((x + w / 2)) $((y + h + 4)) 255,255,255"; do
                set -- $at
                # Probes off the paper are left out.
                [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ "$1" -lt 595 ] && [ "$2" -lt 842 ] || continue
                got="$got $(pixel "$work/$name.png" "$1" "$2")"
                want="$want $3"
            done
            expect_near "$name: the picture's quarters inside its rectangle, paper around" "$got" "$want"
        done
        # Title right-aligned to the printable width, page number left, each in its margin.
        expect_eq "rechts: title and page number" "$(pdftotext "$work/rechts.pdf" - | tr -s '\n\f' '  ')" "Rechts -1- "
        read -r x0 y0 x1 y1 top <<<"$(extent "$work/rechts.pdf")"
        expect_eq "rechts: title ends at the right margin, number starts at the left one" \
            "$x0 $([ "$x1" -ge 537 ] && [ "$x1" -le 540 ] && echo right) $([ "$y0" -lt 85 ] && echo top) $([ "$top" -gt 757 ] && echo bottom)" \
            "56 right top bottom"
        # A title higher than the 3 mm margin is left out; alignment 5 centres the page number.
        expect_eq "fest: only the page number" "$(pdftotext "$work/fest.pdf" - | tr -s '\n\f' '  ')" "-1- "
        read -r x0 y0 x1 y1 top <<<"$(extent "$work/fest.pdf")"
        expect_eq "fest: page number centred" "$([ $(( x0 + x1 )) -ge 592 ] && [ $(( x0 + x1 )) -le 598 ] && echo centred)" "centred"
        # Landscape from the action's settings turns the paper; the title font's
        # 24 points are its height, in its colour (red).
        expect_eq "quer: landscape page" "$(pdfinfo "$work/quer.pdf" | awk '/^Page size:/ {print $3, $5}')" "842 595"
        read -r x0 y0 x1 y1 top <<<"$(extent "$work/quer.pdf")"
        expect_eq "quer: title of 24 points in the top margin" "$(pdftotext "$work/quer.pdf" - | tr -d '\n\f') $([ $((y1 - y0)) -ge 22 ] && [ $((y1 - y0)) -le 27 ] && [ "$y1" -le 57 ] && echo 24)" "Gross 24"
        pdftoppm -r 72 -png -singlefile "$work/quer.pdf" "$work/quer"
        expect_eq "quer: title red" "$(convert "$work/quer.png" -crop 842x56+0+0 +repage -fx '(r>0.7&&g<0.3&&b<0.3)?1:0' -format '%[fx:maxima.r>0]' info:)" "1"
        expect_eq "voll: margins 0 leave no room for title or number" "$(pdftotext "$work/voll.pdf" - | tr -d '\n\f ')" ""
    }
    expect_eq "page setups shown: not for code 23 nor for a missing file" "$(tr '\n' ' ' < "$work/setups")" "text rand leer rechts fest voll quer abbruch "
    # The text's page setup has no picture options: its buttons move up and it
    # ends 10 pixels below them (271 dialog units high with them).
    expect_eq "page setup heights: text short, picture whole" "$(cat "$work/text.setup-height" "$work/rechts.setup-height" | tr '\n' ' ')" "327 440 "
    for run in text plain leer fehlt weg; do expect_eq "$run: Esc ends with 0" "$(cat "$work/$run.exit")" "0"; done
    expect_eq "code 22: the first 32766 bytes printed, every word in order" "$(words "$work/text.pdf")" "$(source_words "$work/text.txt" 32766)"
    expect_eq "code 22: empty and blank lines kept as rows, tab as a blank" \
        "$(pdftotext -layout -l 1 "$work/text.pdf" - | sed -n 1,6p | tr '\n' '|')" "Erste Zeile|Zweite Zeile||||Tab nach|"
    expect_eq "code 22: umlauts" "$(pdftotext "$work/text.pdf" - | grep -c '^Größe äöü$')" "1"
    read -r x0 y0 x1 y1 top <<<"$(extent "$work/text.pdf")"
    expect_eq "code 22: rows wrapped within the 595-point page width, the rest on the paper" \
        "$x0 $([ "$x1" -le 595 ] && echo in) $([ "$y1" -le 842 ] && echo in)" "0 in in"
    expect_eq "code 22: the paragraph wrapped at blanks" "$(pdftotext -layout -l 1 "$work/text.pdf" - | sed -n 7p | awk '{print $1, ($NF ~ /^Wort[0-9][0-9]$/)}')" "Wort01 1"
    expect_eq "code 23: every line of the file in order" "$(words "$work/plain.pdf")" "$(source_words "$work/plain.txt" 100000)"
    read -r x0 y0 x1 y1 top <<<"$(extent "$work/plain.pdf")"
    # 20 mm are 56.7 PDF points: text from the left margin, the first row one
    # line below the top margin, every row on the paper, the long line past the
    # page's right edge.
    expect_eq "code 23: 20 mm margins, the long line past the right edge" \
        "$x0 $([ "$y0" -ge 64 ] && [ "$y0" -le 70 ] && echo below-top) $([ "$x1" -gt 595 ] && echo past) $([ "$y1" -le 842 ] && echo on-paper)" \
        "55 below-top past on-paper"
    expect_eq "code 23: two pages" "$(pages "$work/plain.pdf")" "2"
    # rows PDF PAGE: a page's rows (its words but a page number "-N-") as
    # "COUNT LOWEST PITCH": how many, the lowest one's bottom and the distance
    # from row to row, in PDF points.
    rows() {
        pdftotext -f "$2" -l "$2" -bbox "$1" - | python3 -c '
import re, sys
foot = {}
for a, b, w in re.findall(r"yMin=\"([\d.]+)\" xMax=\"[\d.]+\" yMax=\"([\d.]+)\">([^<]*)<", sys.stdin.read()):
    if not re.fullmatch(r"-\d+-", w):
        foot[round(float(a), 1)] = max(foot.get(round(float(a), 1), 0.0), float(b))
tops = sorted(foot)
print(len(tops), "%.2f" % foot[tops[-1]], "%.2f" % ((tops[-1] - tops[0]) / max(1, len(tops) - 1)))'
    }
    # full_to COUNT LOWEST PITCH EDGE: "full" when the lowest row ends at EDGE or
    # above and one row more would pass it.
    full_to() { awk -v n="$1" -v y="$2" -v p="$3" -v e="$4" 'BEGIN { print (y <= e && y + p > e) ? "full" : "not full (" n " rows, the lowest ends at " y ", " p " apart)" }'; }
    # Code 23 breaks its page at the paper's lower edge (841.89): rows use the
    # bottom margin, each one whole on the paper.
    read -r n y pitch <<<"$(rows "$work/plain.pdf" 1)"
    expect_eq "code 23: page 1 filled down to the paper's edge with whole rows ($n)" "$(full_to "$n" "$y" "$pitch" 841.89)" "full"
    # Code 22 at 20 mm margins puts only whole rows above the bottom margin
    # (841.89 - 56.69 points); a page of its own rows, the second.
    read -r n y pitch <<<"$(rows "$work/rand.pdf" 2)"
    expect_eq "code 22, 20 mm margins: whole rows down to the bottom margin ($n)" "$(full_to "$n" "$y" "$pitch" 785.2)" "full"
    expect_eq "code 22, empty file: one page with the title and the page number only" \
        "$(pages "$work/leer.pdf") $(pdftotext "$work/leer.pdf" - | tr -s '\n\f' '  ')" "1 Leerseite -1- "
    read -r x0 y0 x1 y1 top <<<"$(extent "$work/leer.pdf")"
    expect_eq "code 22: title in the top margin, number in the bottom one" \
        "$([ "$y0" -lt 57 ] && echo top) $([ "$y1" -gt 785 ] && echo bottom)" "top bottom"
    picture_checks
    # heights PDF: the heights of its words in PDF points, "WORD:H" in order.
    heights() {
        pdftotext -bbox "$1" - | python3 -c '
import re, sys
print(*("%s:%d" % (w, round(float(b) - float(a))) for a, b, w in re.findall(r"yMin=\"([\d.]+)\" xMax=\"[\d.]+\" yMax=\"([\d.]+)\">([^<]*)<", sys.stdin.read())))'
    }
    # near SIZES: each height as the font size it fits (within 3 points of it and at most 15% above it), else as itself.
    near() { python3 -c '
import sys
sizes = [int(v) for v in sys.argv[1].split()]
out = []
for item in sys.stdin.read().split():
    w, h = item.rsplit(":", 1)
    h = int(h)
    fit = [s for s in sizes if s - 3 <= h <= s * 1.15 + 1]
    out.append("%s:%s" % (w, fit[0] if fit else "h%d" % h))
print(*out)' "$1"; }
    expect_eq "page setup fonts: the font dialog shown for each Schrift, the size typed" "$(tr '\n' ' ' < "$work/fonts")" "30 40 30 20 "
    expect_eq "page setup fonts: Abbruch after a font prints nothing" "$(cat "$work/schrift-abbruch" 2>/dev/null)" ""
    expect_eq "page setup fonts: after Abbruch, and Esc in the font dialog, the settings' fonts as they were (10 points)" \
        "$(heights "$work/schrift-alt.pdf" | near "10 20 30")" "Rechts:10 -1-:10"
    expect_eq "page setup fonts: OK prints the title in 30 points, the page number in 20" \
        "$(heights "$work/schrift-neu.pdf" | near "10 20 30")" "Rechts:30 -1-:20"
    expect_eq "page setup fonts: the font dialog starts at the stored size" "$(cat "$work/schrift.size")" "30"
    expect_eq "page setup fonts: 48 points refused, the record allows 1 to 36" "$(cat "$work/boxes" 2>/dev/null)" \
        "Schriftart: Der Schriftgrad muss zwischen 1 und 36 liegen."
    expect_eq "page setup fonts: the font dialog stays after the box" "$(cat "$work/schrift48.dialog" 2>/dev/null)" "stays"
    expect_eq "page setup fonts: the next print keeps them" \
        "$(heights "$work/schrift-behalten.pdf" | near "10 20 30")" "Rechts:30 -1-:20"
    expect_eq "page setup fonts: Esc ends with 0" "$(cat "$work/schrift.exit")" "0"
    expect_eq "code 28 from the menu: the first print has the typed title" "$(pdftotext "$work/menue-1.pdf" - | tr -d '\f\n')" "Geaendert"
    expect_eq "code 28 from the menu again: its page setup keeps the title typed" "$(cat "$work/menue.title")" "Geaendert"
    expect_eq "code 28 from the menu again: printed with it" "$(pdftotext "$work/menue-2.pdf" - | tr -d '\f\n')" "Geaendert"
    expect_eq "code 28 from the menu: Esc ends with 0" "$(cat "$work/menue.exit")" "0"
    expect_eq "no printable area: a box says the job failed" "$(grep -c 'Das Dokument konnte nicht gedruckt werden.' "$work/box.txt")" "1"
    expect_eq "no printable area: Esc ends with 0" "$(cat "$work/leerlauf.exit")" "0"
    for run in fehlt weg leerlauf abbruch; do expect_eq "$run: nothing printed" "$([ -e "$work/$run.pdf" ] && echo printed)" ""; done
    [ $fail -eq 0 ] || cat "$work/log"
    exit $fail
fi
for tool in xclip pdftotext; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
xvfb_setup "$program" "$book"
export QMV_PRINT_TO="$work/dokument.pdf"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_feature r "#E0E8F0"
# Something else on the clipboard first, so the path is known to come from the code.
echo -n "vorher" | xclip -selection clipboard
xdotool key alt+o
for i in $(seq 1 $(scaled 100)); do [ -s "$QMV_PRINT_TO" ] && break; sleep 0.1; done
xdotool key alt+p
for i in $(seq 1 $(scaled 100)); do
    xclip -selection clipboard -o > "$out/clip.txt" 2>/dev/null
    [ "$(cat "$out/clip.txt")" != "vorher" ] && break
    sleep 0.1
done
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"

if [ -s "$work/dokument.pdf" ]; then
    expect_eq "the document's file printed" "$(pdftotext "$work/dokument.pdf" - | grep -c 'Diese Datei gehört zur Demo-Präsentation.')" "1"
else
    echo "FAIL no PDF printed"; fail=1
fi
expect_eq "the file's full path on the clipboard" "$(cat "$work/clip.txt")" "$(dirname "$book")/liesmich.txt"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
