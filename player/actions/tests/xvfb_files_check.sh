#!/bin/bash
# End-to-end check of the demo's "Dateien" page under Xvfb: "ZIP entpacken"
# with a target typed under drive C: unpacks the archive and shows the result
# box; into a target whose folder "texte" is a file it writes nothing and
# shows the refusal; "Datei kopieren" copies the text into the typed folder, given in drive
# form or as a native path, and an empty target gets a message while the
# dialog stays open.
# With the arguments ZQVMAKE "codes" it plays a book of its own instead (the
# action codes of pages, objects, media and messages, and the repeat step):
# see codes_run below; with "codes2" the book of xvfb_codes2_run.sh.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
# the waits the inner scripts of codes and codes2 share
export ACTIONS_INNER="$(cd "$(dirname "$0")" && pwd)/xvfb_actions_inner.sh"
# trace_ms WHAT CODE SENDER: the player's own times (its QMV_TRACE, $work/trace)
# of its lines WHAT ("queue" or "run") of the action CODE from SENDER.
trace_ms() { awk -v w="$1" -v c="code=$2" -v s="sender=$3" '$2 == w && $4 == c && $5 == s {print $1}' "$work/trace"; }
# codes_run ZQVMAKE: a book of five pages (colours at (700, 500): 1 grey, 2 red,
# 3 green, 4 blue, 5 yellow) whose book-wide buttons carry one action code
# each, driven by their hot keys; a no-op is judged by the page the next known
# step then reaches. Programs started by code 13 are the script "zaehl", which
# notes its argument and the time in lauf.log.
# - repeat step: Alt+Z starts "zaehl a" every 300 ms until the page changes;
#   Alt+P plays a 1.5 s sound with WaitForPrevious and the repeat flag (played
#   once) and "zaehl nach" waits for its end; Alt+X: code 73 with the repeat
#   flag, then 7 and -1, run nothing; the action waiting for it runs once;
# - code 12 walks its list once and stops for good at an unknown page id;
#   code 10 within its bounds and the page table; 29 goes back; -333 clicks a
#   page button not at the origin; 17 and 18 hide and show a picture;
# - 39, 9 and 71 show their boxes (caption and text from the clipboard);
# - 37 mutes: a play then ends at once and the action waiting for it goes
#   on, nothing sounds; 38 plays again (the WAV of QMV_AUDIO=file:);
# - 13 opens a document with the program win.ini [Extensions] names; with
#   0x2000000 and no application, the offer of QMVRUN32.INI's [INSTALLATION]
#   ("Betrachter") is asked and "Ja" starts its setup; 16 with String1
#   "SOURCE TARGET" offers TARGET and copies the folder's own files (no 0x4),
#   made writable (0x8); the program runs from a copy beside that ini, whose
#   TASKNAME is the application title of the boxes;
# - 15 without 0x4 writes docs/a.txt and b/a.txt both to a.txt (the second
#   wins; a target typed with a trailing backslash), with 0x4 keeps the
#   folders, an entry of method 6 stops with its message after the entries
#   before it, and 0x2 keeps files already there; files get the entries' times;
# - 72 on an empty text empties the clipboard; 53 writes HAUS.JPG's picture as
#   C:\QMV_Out\Wallpaper\HAUS.bmp; 23 prints no inline plain document; 22 prints
#   the first 32766 bytes of a text file, its lines split at CR LF and LF
#   (QMV_PRINT_TO);
# - 56 on page 5 exports its record as RTF (byte for byte) and, to the name
#   the dialog keeps plus ".dbf", as a dBase table (a 300-character memo);
# - 42 loads install options of a later version (first byte 2) as "Setup":
#   44 and 43 find it as "SETUP" and "setup" and offer C:\TEST, Programmgruppe;
# - 21 loads "E:\zweit" as zweit.ZQV: its 1280 x 1024 page puts the frame at
#   (0, 0) as large as the screen, and its way back a 640 x 480 one centred;
# - 8 ends the player with 0.
codes_run() {
    local zqvmake="$1" dbfdump
    dbfdump="$(dirname "$zqvmake")/../dbfdump/dbfdump"
    xvfb_setup "$program"
    export QMV_AUDIO="file:$work/ton-aus.wav"
    mkdir -p "$work/prog" "$work/quelle/unter" "$XDG_DATA_HOME/qmv/windows"
    cp "$program" "$work/prog/"
    program="$work/prog/$(basename "$program")"
    printf '[INSTALLATION]\r\nabc= Betrachter, E:\\setup \r\n[AUTOSTART]\r\nTASKNAME=Schau\r\n' > "$work/prog/QMVRUN32.INI"
    printf '[Extensions]\r\ntxw=E:\\zaehl ^.txw\r\n' > "$XDG_DATA_HOME/qmv/windows/win.ini"
    convert -size 40x30 xc:"#3060C0" "$work/HAUS.JPG"
    export QMV_PRINT_TO="$work/druck.pdf"
    # Line ends of every form and a line of blanks (15 bytes), then 11-byte lines:
    # byte 32766 ends 4 bytes into the line after Zeile02976.
    "$XVFB_PY" -c 'import sys; t = "A\r\nB\r\n\nC\n   \nD\n" + "".join("Zeile%05d\n" % i for i in range(4000))
open(sys.argv[1], "w", newline="").write(t)' "$work/lang.txt"
    # Install options of a later format version (first byte 2): the defaults.
    printf '\002' > "$work/ALT.OPT"
    echo Brief > "$work/brief.txw"; echo x > "$work/x.abc"
    echo a > "$work/quelle/a.txt"; echo u > "$work/quelle/unter/u.txt"; chmod a-w "$work/quelle/a.txt"
    printf '#!/bin/sh\necho "$1 $(date +%%s.%%N)" >> "$(dirname "$0")/lauf.log"\n' > "$work/zaehl"
    "$XVFB_PY" - "$work" <<'PY'
import struct, sys, zipfile
d = sys.argv[1]
def write(name, entries):
    with zipfile.ZipFile(f"{d}/{name}", "w") as z:
        for entry, text in entries:
            z.writestr(zipfile.ZipInfo(entry, (2001, 2, 3, 4, 5, 6)), text, zipfile.ZIP_DEFLATED)
write("flach.zip", [("docs/a.txt", "erstes"), ("b/a.txt", "zweites")])
write("pfade.zip", [("docs/sub/a.txt", "tief")])
with zipfile.ZipFile(f"{d}/gross.zip", "w") as z:
    z.writestr("gross.bin", bytes(50 << 20), zipfile.ZIP_DEFLATED)
write("methode.zip", [("eins.txt", "1"), ("zwei.txt", "2"), ("drei.txt", "3")])
# zwei.txt as an imploded entry (method 6): its local and its central header.
b = bytearray(open(f"{d}/methode.zip", "rb").read())
with zipfile.ZipFile(f"{d}/methode.zip") as z:
    local = z.getinfo("zwei.txt").header_offset
central = b.rfind(b"PK\x01\x02", 0, b.rindex(b"zwei.txt"))
struct.pack_into("<H", b, local + 8, 6)
struct.pack_into("<H", b, central + 10, 6)
open(f"{d}/methode.zip", "wb").write(b)
PY
    printf '#!/bin/sh\necho "setup $(date +%%s.%%N)" >> "$(dirname "$0")/lauf.log"\n' > "$work/setup"
    chmod +x "$work/zaehl" "$work/setup"
    "$XVFB_PY" - "$work/ton.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * 440 * i / 22050))) for i in range(33075)))
PY
    # button ID ROW CAPTION ACTIONS: a book-wide button in the left column.
    button() {
        printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 120, %s], "data": {"Caption": "%s", "actions": [%s]}}' \
            "$1" "$(($2 * 24))" "$(($2 * 24 + 24))" "$3" "$4"
    }
    zaehl() { printf '{"Code": 13, "Text1": "E:\\\\zaehl", "Text2": "%s", "Enabled": true%s}' "$1" "${2:+, $2}"; }
    local repeat='"Flags": "0x7ECC"'
    cat > "$work/codes.json" <<JSON
{"version": "3.9", "options": {"Title": "Codes", "InfoText": "Ein Info-Text", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "global": [
  $(button 101 0 '&1 Folge' '{"Code": 12, "Ids": [3, 4, 2], "Enabled": true}'),
  $(button 102 1 '&2 Folge' '{"Code": 12, "Ids": [5, 77, 3], "Enabled": true}'),
  $(button 103 2 '&Vor' '{"Code": 10, "Param": 1, "Enabled": true}'),
  $(button 104 3 '&Rück' '{"Code": 10, "Param": -1, "MinPage": 1, "Enabled": true}'),
  $(button 105 4 '&Bis 4' '{"Code": 10, "Param": 1, "MaxPage": 4, "Enabled": true}'),
  $(button 106 5 '&Klick' '{"Code": -333, "TargetId": 20, "Enabled": true}'),
  $(button 107 6 '&Davor' '{"Code": 29, "Enabled": true}'),
  $(button 108 7 '&Meldung' '{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}'),
  $(button 109 8 '&Info' '{"Code": 9, "Enabled": true}'),
  $(button 110 9 '&Noch' '{"Code": 71, "Enabled": true}'),
  $(button 111 10 '&Wechsel' '{"Code": 21, "Text1": "E:\\zweit", "Enabled": true}'),
  $(button 112 11 '&Aus' '{"Code": 17, "TargetId": 30, "Enabled": true}'),
  $(button 113 12 '&Ein' '{"Code": 18, "TargetId": 30, "Enabled": true}'),
  $(button 114 13 '&Stumm' '{"Code": 37, "Enabled": true}'),
  $(button 115 14 '&Laut' '{"Code": 38, "Enabled": true}'),
  $(button 116 15 '&Ton' "{\"Code\": 0, \"TargetId\": 5, \"WaitForPrevious\": 1, \"Enabled\": true}, $(zaehl ton '"WaitForPrevious": 1')"),
  $(button 117 16 'Schl&uss' '{"Code": 8, "Enabled": true}')],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
    {"Kind": "Sound", "Id": 5, "Rect": [600, 0, 640, 40], "data": {"FileName": "E:\\\\ton.wav"}},
    {"Kind": "Grafik", "Id": 30, "Rect": [400, 100, 440, 140],
     "data": {"Embed": {"Width": 40, "Height": 40, "Colors": ["0xFF00FF", "0xFF00FF", "0xFF00FF", "0xFF00FF"]}}},
    {"Kind": "Schalter", "Id": 20, "Rect": [300, 300, 400, 340], "data": {"Caption": "Fünf", "actions": [{"Code": 11, "Param": 5, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [200, 400, 300, 424], "data": {"Caption": "&Zählen", "actions": [$(zaehl a "$repeat, \"RepeatDelay\": 300")]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [300, 400, 400, 424], "data": {"Caption": "S&pielen", "actions": [
      {"Code": 0, "TargetId": 5, "WaitForPrevious": 1, "Enabled": true, $repeat, "RepeatDelay": 200}, $(zaehl nach '"WaitForPrevious": 1')]}},
    {"Kind": "Schalter", "Id": 24, "Rect": [200, 440, 300, 464], "data": {"Caption": "Brie&f", "actions": [
      {"Code": 13, "Flags": "0x80001", "Text2": "E:\\\\brief.txw"}]}},
    {"Kind": "Schalter", "Id": 25, "Rect": [300, 440, 400, 464], "data": {"Caption": "&Hilfe", "actions": [
      {"Code": 13, "Flags": "0x2080001", "Text2": "E:\\\\x.abc"}]}},
    {"Kind": "Schalter", "Id": 26, "Rect": [400, 440, 500, 464], "data": {"Caption": "&Ordner", "actions": [
      {"Code": 16, "Flags": "0x3EC9", "Text1": "E:\\\\quelle E:\\\\ziel"}]}},
    {"Kind": "Schalter", "Id": 41, "Rect": [520, 360, 640, 384], "data": {"Caption": "&Glatt", "actions": [
      {"Code": 15, "Flags": "0x3EC9", "Text1": "E:\\\\flach.zip", "Text2": "E:\\\\flach"}]}},
    {"Kind": "Schalter", "Id": 42, "Rect": [520, 384, 640, 408], "data": {"Caption": "&Jeder Pfad", "actions": [
      {"Code": 15, "Text1": "E:\\\\pfade.zip", "Text2": "E:\\\\pfade", "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 43, "Rect": [520, 408, 640, 432], "data": {"Caption": "&Quetsch", "actions": [
      {"Code": 15, "Text1": "E:\\\\methode.zip", "Text2": "E:\\\\methode", "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 44, "Rect": [520, 432, 640, 456], "data": {"Caption": "&Caché", "actions": [
      {"Code": 15, "Flags": "0x3ECB", "Text1": "E:\\\\flach.zip", "Text2": "E:\\\\flach"}]}},
    {"Kind": "Schalter", "Id": 45, "Rect": [520, 456, 640, 480], "data": {"Caption": "&Yhalt", "actions": [
      {"Code": 15, "Text1": "E:\\\\gross.zip", "Text2": "E:\\\\gross", "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 23, "Rect": [400, 400, 500, 424], "data": {"Caption": "&Xleer", "actions": [
      {"Code": 73, "Enabled": true, $repeat, "RepeatDelay": 200}, $(zaehl b '"WaitForPrevious": 1'), {"Code": 7, "Enabled": true}, {"Code": -1, "Enabled": true}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x0000FF"}, "objects": [
    {"Kind": "Text", "Id": 50, "Rect": [200, 50, 300, 70], "data": {"Text": ""}},
    {"Kind": "Grafik", "Id": 51, "Rect": [200, 80, 240, 110], "data": {"FileName": "E:\\\\HAUS.JPG"}},
    {"Kind": "Dokument", "Id": 52, "Rect": [200, 120, 400, 160], "data": {"Text": "Nur Text"}},
    {"Kind": "Schalter", "Id": 53, "Rect": [200, 170, 300, 194], "data": {"Caption": "&3 Text", "actions": [
      {"Code": 72, "TargetId": 50, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 54, "Rect": [300, 170, 400, 194], "data": {"Caption": "&4 Tapete", "actions": [
      {"Code": 53, "TargetId": 51, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 55, "Rect": [200, 194, 300, 218], "data": {"Caption": "&5 Dokument", "actions": [
      {"Code": 23, "TargetId": 52, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 56, "Rect": [300, 194, 400, 218], "data": {"Caption": "&6 Datei", "actions": [
      {"Code": 22, "Text1": "E:\\\\lang.txt", "Enabled": true}]}}]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0x00FF00"}, "objects": [
    {"Kind": "Schalter", "Id": 61, "Rect": [200, 200, 300, 224], "data": {"Caption": "&9 Setup", "actions": [
      {"Code": 42, "Text1": "E:\\\\ALT.OPT", "Text2": "Setup", "Enabled": true}, {"Code": 44, "Text2": "SETUP", "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 62, "Rect": [300, 200, 400, 224], "data": {"Caption": "&0 Gruppe", "actions": [
      {"Code": 43, "Text2": "setup", "Enabled": true}]}}]},
  {"PageId": 4, "background": {"Kind": 2, "Color1": "0xFF0000"}},
  {"PageId": 5, "background": {"Kind": 2, "Color1": "0x00FFFF"},
   "database": {"Name": "satz.dbd", "Flags": 1, "Columns": ["K1", "K2", "K3", "Spalte A", "b", "c", "d", "e", "Spalte F", "g", "Lang"]},
   "objects": [{"Kind": "Schalter", "Id": 60, "Rect": [200, 200, 300, 224], "data": {"Caption": "&8 Export", "actions": [
     {"Code": 56, "Enabled": true}]}}]}],
 "databases": [{"Name": "satz.dbd", "categories": [{"Name": "K", "Id": 1, "subcategories": [{"Name": "U", "Id": 2,
   "entries": [{"Name": "E", "Id": 3, "Row": ["Wert\\teins\\nzwei", "", "", "", "", "C:\\\\DATA", "", "$(printf 'x%.0s' $(seq 300))"]}]}]}]}]}
JSON
    cat > "$work/zweit.json" <<'JSON'
{"version": "3.9", "options": {"Title": "Zweit", "Flags": "0xA", "Rect": [0, 0, 1280, 1024]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x808000"}, "objects": [
   {"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 120, 24], "data": {"Caption": "&Zurück",
    "actions": [{"Code": 21, "Text1": "E:\\codes", "Enabled": true}]}}]}]}
JSON
    xvfb_book "$zqvmake" codes
    xvfb_book "$zqvmake" zweit

    cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$ACTIONS_INNER"
log="$(dirname "$book")/lauf.log"
# until_runs WORD N: until lauf.log holds N runs of "zaehl WORD".
until_runs() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(cat "$log" 2>/dev/null | grep -c "^$1 ")" -ge "$2" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
# page KEY COLOUR: presses KEY, then waits until (700, 500) shows COLOUR; notes the colour seen.
page() { xdotool key "$1"; until_is 700 500 "$2"; echo "$1 $(probe 700 500)" >> "$out/pages"; }
windows_gone() {
    local end=$((SECONDS + wait_seconds))
    while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
}
# unzip KEY [TARGET]: presses KEY, types TARGET into the copy dialog (or takes
# its default), then notes the result box's text and closes it.
unzip() {
    xdotool key "$1"
    focus_window '^Schau$'
    [ -z "${2:-}" ] || { xdotool key ctrl+a; xdotool type --delay 20 "$2"; }
    xdotool key Return
    box "" Schau
}
# windows_are_named N: until N visible windows have a name.
windows_are_named() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -ge "$1" ]; do
        [ $SECONDS -lt $end ] || return 1; sleep 0.1
    done
    screen_still
}
# frame_is GEOMETRY: until the frame "Codes" is WxH+X+Y.
frame_is() {
    local end=$((SECONDS + wait_seconds)) g=""
    while [ $SECONDS -lt $end ]; do
        g=$(xdotool search --onlyvisible --name '^Codes$' getwindowgeometry 2>/dev/null |
            awk '/Position:/ {split($2, p, ",")} /Geometry:/ {print $2 "+" p[1] "+" p[2]}')
        [ "$g" = "$1" ] && break
        sleep 0.1
    done
    echo "$g"
}
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
until_window '^Codes$'
until_is 700 500 "#C0C0C0"
xdotool key alt+z
until_runs a 4
xdotool key alt+p
until_runs nach 1
xdotool key alt+x
until_runs b 1
page alt+v "#FF0000"
page alt+1 "#00FF00"; page alt+1 "#0000FF"; page alt+1 "#FF0000"
xdotool key alt+1; page alt+v "#00FF00"
# Page 3: the options loaded as "Setup", its dialogs found as "SETUP" and "setup".
field() {
    edit_field "$1"
    xdotool key Escape; until_is 512 384 "#00FF00"
}
field alt+9; field alt+0
page alt+2 "#FFFF00"; xdotool key alt+2 alt+2; page alt+r "#0000FF"
page alt+v "#FFFF00"; xdotool key alt+v; page alt+r "#0000FF"
xdotool key alt+b; page alt+r "#00FF00"; page alt+b "#0000FF"
page alt+d "#00FF00"; page alt+r "#FF0000"; page alt+r "#C0C0C0"
xdotool key alt+r; page alt+v "#FF0000"; page alt+d "#C0C0C0"
page alt+k "#FFFF00"
# Page 5 exports its record: as satz.rtf, then the name the dialog keeps plus ".dbf".
xdotool key alt+8; focus_window '^Speichern unter$'; xdotool type --delay 20 "$(dirname "$book")/satz.rtf"
save_new; until_file "$(dirname "$book")/satz.rtf"; windows_gone 'Speichern unter'
xdotool key alt+8; focus_window '^Speichern unter$'; xdotool key End; xdotool type --delay 20 .dbf
save_new; until_file "$(dirname "$book")/satz.rtf.dbf"; windows_gone 'Speichern unter'
page alt+d "#C0C0C0"
xdotool key alt+a; until_is 612 264 "#C0C0C0"; probe 612 264 > "$out/hidden"
xdotool key alt+e; until_is 612 264 "#FF00FF"; probe 612 264 > "$out/shown"
box alt+m Titelzeile; box alt+i Schau; box alt+n Schau
xdotool key alt+f; until_runs "$(dirname "$book")/brief.txw" 1
box alt+h Schau; until_runs setup 1
xdotool key alt+o; focus_window '^Schau$'; screen_still; import -window root "$out/ordner.png"
xdotool key Return; until_file "$(dirname "$book")/ziel/a.txt"; windows_gone Schau
unzip alt+g 'E:\flach\'; unzip alt+j; unzip alt+q
echo geändert > "$(dirname "$book")/flach/a.txt"; unzip alt+c
# Escape while the progress window of a large archive shows.
xdotool key alt+y; focus_window '^Schau$'; xdotool key Return
until_window '^ZIP-Archiv entpacken\.\.\. \(Abbruch mit ESC\)\.$' && echo shown > "$out/progress"
xdotool key Escape; box "" Schau
xdotool key alt+s; xdotool key alt+t; until_runs ton 1
xdotool key alt+l; xdotool key alt+t; until_runs ton 2
# Page 2: the clipboard of an empty text, a wallpaper, no print of an inline
# document, then a long text file printed.
page alt+v "#FF0000"
printf leer | xclip -selection clipboard
xdotool key alt+3
end=$((SECONDS + wait_seconds))
while [ -n "$(xclip -selection clipboard -o 2>/dev/null)" ] && [ $SECONDS -lt $end ]; do sleep 0.1; done
echo "[$(xclip -selection clipboard -o 2>/dev/null)]" > "$out/clipboard"
xdotool key alt+4; until_file "$HOME/QMV_Out/Wallpaper/HAUS.bmp"
xdotool key alt+5 alt+6; windows_are_named 2
[ -e "$QMV_PRINT_TO" ] && echo printed > "$out/inline"
xdotool key Return; until_pdf "$QMV_PRINT_TO"
page alt+d "#C0C0C0"
xdotool key alt+w; until_is 900 700 "#008080"
frame_is 1024x768+0+0 > "$out/frame-big"
xdotool key alt+z; until_is 700 500 "#C0C0C0"
frame_is 640x480+192+144 > "$out/frame-back"
xdotool key alt+u
( sleep "$wait_seconds"; kill $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"; kill $guard 2>/dev/null
INNER
    book="$work/codes.zqv"
    XVFB_SECONDS="${XVFB_SECONDS:-150}" xvfb_run_inner exit "$program" "$book" "$work"

    # runs WORD: the times of the runs of "zaehl WORD".
    runs() { awk -v w="$1" '$1 == w {print $2}' "$work/lauf.log"; }
    # Times by the player's clock: "zaehl a" is run by the button (sender 21),
    # then by its repeats, which the book queues; the first page change is to page 2.
    local arun left
    arun=$({ trace_ms run 13 21; trace_ms run 13 -2147483648; } | sort -n)
    left=$(awk '$2 == "page" && $3 != "1" {print $1; exit}' "$work/trace")
    expect_eq "repeat step: runs 300 ms or more apart" "$(awk 'NR > 1 && $1 - p < 300 {n++} {p = $1} END {print n + 0}' <<<"$arun")" 0
    expect_eq "repeat step: each run the player traced started the program" "$(grep -c . <<<"$arun")" "$(runs a | wc -l)"
    expect_eq "repeat step: no run after the page changed" "$(awk -v t="${left:-0}" '$1 > t {n++} END {print n + 0}' <<<"$arun")" 0
    expect_eq "wait for a play: runs once the sound has ended" \
        "$(awk -v p="$(trace_ms run 0 22)" -v n="$(trace_ms run 13 22)" 'BEGIN {print (n - p >= 1400) ? "after" : "at " n - p}')" after
    expect_eq "codes 73, 7, -1: only the waiting action runs, once" "$(runs b | wc -l)" 1
    expect_eq "pages reached" "$(awk '{print $2}' "$work/pages" | tr '\n' ' ')" \
        "#FF0000 #00FF00 #0000FF #FF0000 #00FF00 #FFFF00 #0000FF #FFFF00 #0000FF #00FF00 #0000FF #00FF00 #FF0000 #C0C0C0 #FF0000 #C0C0C0 #FFFF00 #C0C0C0 #FF0000 #C0C0C0 "
    expect_eq "code 17 hides the picture" "$(cat "$work/hidden")" "#C0C0C0"
    expect_eq "code 18 shows it" "$(cat "$work/shown")" "#FF00FF"
    expect_eq "boxes of 39, 9, 71 and the installation offer of 13" "$(head -n 4 "$work/boxes")" "Titelzeile: Der Meldungstext
Schau: Ein Info-Text
Schau: Diese Funktion ist noch nicht implementiert!
Schau: Die zum Starten des Dokumentes passende Anwendung konnte nicht gefunden werden.|Soll die Anwendung||Betrachter||installiert werden?"
    expect_eq "15: result boxes" "$(sed -n 5,8p "$work/boxes")" "Schau: Der Entpackvorgang wurde ordnungsgemäß beendet!
Schau: Der Entpackvorgang wurde ordnungsgemäß beendet!
Schau: Die zum Erstellen des Archivs genutzte ZIP-Kompressionsmethode wird nicht unterstützt!|$work/methode.zip
Schau: Der Entpackvorgang wurde ordnungsgemäß beendet!"
    expect_eq "15 without paths: both a.txt into the target, overwrite off keeps the file" \
        "$(cd "$work/flach" 2>/dev/null && find . | sort | tr '\n' ' ')$(cat "$work/flach/a.txt" 2>/dev/null)" ". ./a.txt geändert"
    expect_eq "15: the progress window, Escape cancels, the part written stays" "$(cat "$work/progress" 2>/dev/null) $(tail -n 1 "$work/boxes") \
$(stat -c %s "$work/gross/gross.bin" 2>/dev/null | awk '{print ($1 > 0 && $1 < 50 * 2^20) ? "part" : $1}')" \
        "shown Schau: Der Entpackvorgang wurde abgebrochen! part"
    expect_eq "72 on an empty text: the clipboard emptied" "$(cat "$work/clipboard")" "[]"
    expect_eq "53: the picture written as C:\QMV_Out\Wallpaper\HAUS.bmp" \
        "$(identify -format '%m %wx%h' "$work/home/QMV_Out/Wallpaper/HAUS.bmp" 2>/dev/null)" "BMP3 40x30"
    expect_eq "23 on an inline plain document: nothing printed" "$(cat "$work/inline" 2>/dev/null)" ""
    local printed
    printed=$(pdftotext "$work/druck.pdf" - 2>/dev/null | grep -o 'Zeile[0-9]*' | sed -n '1p;$p' | tr '\n' ' ')
    expect_eq "22: the first 32766 bytes of a text file printed" "$printed" "Zeile00000 Zeile02976 "
    expect_eq "22: CR LF and LF end lines, a blank line prints empty" \
        "$(pdftotext -layout "$work/druck.pdf" - 2>/dev/null | head -n 6 | sed 's/ *$//' | paste -sd '|')" "A|B||C||D"
    # The RTF export byte for byte, from the layout; the dBase table by dbfdump.
    expect_eq "56: the record as RTF" "$("$XVFB_PY" - "$work/satz.rtf" <<'PY'
import sys
cols = [("SpalteA", "Wert\teins\nzwei"), ("SpalteF", "C:\\DATA"), ("Lang", "x" * 300)]
e = (b"{\\rtf1\\ansi\\deff0\\deflang1024{\\fonttbl{\\f0\\froman Courier New; }}\r\n \r\n"
     b"{\\stylesheet{\\fs10 \\lang1031 \\snext0 Normal;}}\r\n{\\info{\\author Schau }}"
     b" \r\n\\margt0\r\n\\margb0\r\n\\margl0\r\n\\margr0\r\n\\deftab240\r\n")
cells = b"".join(b"\\clbrdrt\\brdrs\\brdrw15 \\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15 "
                 b"\\clbrdrr\\brdrs\\brdrw15\\cellx%d\r\n" % (1120 * k) for k in range(1, len(cols) + 1))
esc = lambda v: v.replace("\\", "\\\\").replace("\t", "\\tab ").replace("\n", "\\par ").encode()
for head, part in ((b"\\ql\\b \\f0\\fs20 ", 0), (b"\\ql\\f0\\fs\\f0\\fs20 ", 1)):
    e += cells + b"\\pard\\plain\\intbl\\fs10\\lang31\r\n"
    e += b"".join(head + (c[0].encode() if part == 0 else esc(c[1])) + b"\\cell \\pard \\intbl\r\n" for c in cols)
    e += b"\r\n\\row \\trowd\r\n"
e += b"}"
got = open(sys.argv[1], "rb").read()
print("same" if got == e else "differs at byte %d" % next((i for i, (a, b) in enumerate(zip(got, e)) if a != b), min(len(got), len(e))))
PY
)" same
    expect_eq "56: the record as dBase table over the name chosen before, plus .dbf" \
        "$("$dbfdump" "$work/satz.rtf.dbf" 2>&1 | "$XVFB_PY" -c 'import json, sys; t = json.load(sys.stdin)
print(" ".join("%s:%s%d" % (f["name"], f["type"], f["length"]) for f in t["fields"]), t["records"][0]["values"][:2])')" \
        "SpalteA:C14 SpalteF:C7 Lang:M10 ['Wert\\teins\\nzwei', 'C:\\\\DATA']"
    expect_eq "42 of a later version: the defaults in the dialogs of 44 and 43" "$(cat "$work/fields" | tr '\n' '|')" 'C:\TEST|Programmgruppe|'
    expect_eq "15 with paths: the folders made" "$(cat "$work/pfade/docs/sub/a.txt" 2>/dev/null)" tief
    expect_eq "15: the entry's time" "$(TZ=UTC0 date -r "$work/pfade/docs/sub/a.txt" '+%F %T' 2>/dev/null)" \
        "$(date -d '2001-02-03 04:05:06' -u '+%F %T' 2>/dev/null)"
    expect_eq "15: method 6 stops after the entries before it" "$(ls "$work/methode" 2>/dev/null | tr '\n' ' ')" "eins.txt "
    expect_eq "13: the document opened by the program win.ini names" "$(runs "$work/brief.txw" | wc -l)" 1
    expect_eq "13: Ja starts the setup program, not the document" "$(runs setup | wc -l) $(runs "$work/x.abc" | wc -l)" "1 0"
    expect_eq "16: the folder's own files copied into the target offered" \
        "$(cd "$work/ziel" 2>/dev/null && find . | sort | tr '\n' ' ')" ". ./a.txt "
    expect_eq "16: the copy made writable" "$(stat -c %A "$work/ziel/a.txt" 2>/dev/null | cut -c3)" w
    # From the play to the action waiting for it, by the player's clock.
    local play ton
    play=$(trace_ms run 0 116 | paste -sd ' '); ton=$(trace_ms run 13 116 | paste -sd ' ')
    expect_eq "sound off: the play ends at once" \
        "$(awk -v p="${play%% *}" -v t="${ton%% *}" 'BEGIN {print (p != "" && t != "" && t - p < 1000) ? "at once" : "after " t - p}')" "at once"
    expect_eq "sound on: the play ends after the sound" \
        "$(awk -v p="${play#* }" -v t="${ton#* }" 'BEGIN {print (t - p >= 1400) ? "after" : "at " t - p}')" after
    expect_eq "sound heard twice (code 0 with WaitForPrevious, then after 38)" "$("$XVFB_PY" - "$work/ton-aus.wav" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1]); a = array.array('h', w.readframes(w.getnframes()))
print(round(sum(1 for v in a if abs(v) > 100) / w.getframerate() / w.getnchannels() / 1.5))
PY
)" 2
    expect_eq "code 21: a 1280 x 1024 book fills the 1024 x 768 screen" "$(cat "$work/frame-big")" 1024x768+0+0
    expect_eq "code 21: a 640 x 480 book centred" "$(cat "$work/frame-back")" 640x480+192+144
    expect_eq "code 8 ends with 0" "$(cat "$work/exit")" 0
    [ $fail -eq 0 ] || cat "$work/log"
}

if [ "${4:-dateien}" = codes2 ]; then
    source "$(dirname "$0")/xvfb_codes2_run.sh"
    codes2_run "$3"
    exit $fail
fi
if [ "${4:-dateien}" = codes ]; then
    codes_run "$3"
    exit $fail
fi
xvfb_setup "$program" "$book"
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C/Gesperrt"
echo "eine Datei" > "$QMV_DRIVE_C/Gesperrt/texte"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# Started in a folder of drive C:, where a native path taken for a Windows one would land.
program=$(realpath "$program"); book=$(realpath "$book")
(cd "$QMV_DRIVE_C" && exec "$program" "$book") & pid=$!
# one_window_not ID: until one visible window carries the title, another than ID.
one_window_not() {
    local end=$((SECONDS + wait_seconds)) ids
    while :; do
        ids=$(xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null)
        [ "$(grep -c . <<<"$ids")" = 1 ] && [ "$ids" != "$1" ] && return 0
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
qmvrun_feature e "#E0F0E8"
import -window root "$out/page.png"
xdotool key alt+z
windows_are 1
screen_still
import -window root "$out/zipdialog.png"
xdotool key ctrl+a; xdotool type --delay 20 'C:\Entpackt'; xdotool key Return
until_file "$QMV_DRIVE_C/Entpackt/texte/kapitel2.txt"
until_not 512 384 "#E0F0E8"
screen_still
import -window root "$out/result.png"
xdotool key Return
until_is 512 384 "#E0F0E8"
import -window root "$out/after.png"
# The archive's liesmich.txt comes before texte/kapitel1.txt: refused before it is written.
xdotool key alt+z
windows_are 1
dialog=$(xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null)
xdotool key ctrl+a; xdotool type --delay 20 'C:\Gesperrt'; xdotool key Return
one_window_not "$dialog"
screen_still
import -window root "$out/refused.png"
xdotool key Return
windows_are 0
until_is 512 384 "#E0F0E8"
xdotool key alt+k
windows_are 1
xdotool key ctrl+a; xdotool type --delay 20 'C:\Kopie'; xdotool key Return
until_file "$QMV_DRIVE_C/Kopie/liesmich.txt"
windows_are 0
xdotool key alt+k
windows_are 1
xdotool key ctrl+a; xdotool type --delay 20 "$QMV_DRIVE_C/Nativ"; xdotool key Return
until_file "$QMV_DRIVE_C/Nativ/liesmich.txt"
windows_are 0
# An empty target: the copy dialog and the message box carry the application's title.
xdotool key alt+k
windows_are 1
xdotool key ctrl+a BackSpace Return
windows_are 2
xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | wc -l > "$out/emptywindows"
xdotool key Return
windows_are 1
xdotool key Escape
windows_are 0
xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | wc -l > "$out/afterwindows"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"

# The 640 x 480 page is centred at (192, 144); its background is 224,240,232.
expect_eq "Dateien page shown" "$(pixel "$work/page.png" 200 500)" "224,240,232"
expect_gt "copy dialog over the page" "$(colours "$work/zipdialog.png" 362 334 300 100)" 2
expect_eq "archive unpacked" "$(cat "$work/c/Entpackt/texte/kapitel1.txt" 2>/dev/null | head -1)" "Kapitel 1"
expect_eq "archive paths kept" "$(ls "$work/c/Entpackt" 2>/dev/null | tr '\n' ' ')" "liesmich.txt texte "
if [ "$(pixel "$work/result.png" 512 384)" != "224,240,232" ] && [ "$(pixel "$work/after.png" 512 384)" = "224,240,232" ]; then
    echo "ok result box shown and closed"
else
    echo "FAIL result box: $(pixel "$work/result.png" 512 384) then $(pixel "$work/after.png" 512 384)"; fail=1
fi
expect_gt "refusal box shown" "$(colours "$work/refused.png" 362 334 300 100)" 2
expect_eq "nothing unpacked where texte is a file" "$(ls -A "$work/c/Gesperrt" | tr '\n' ' ')" "texte "
expect_eq "the file texte kept" "$(cat "$work/c/Gesperrt/texte")" "eine Datei"
expect_eq "file copied" "$(cmp -s "$work/c/Kopie/liesmich.txt" "$(dirname "$book")/liesmich.txt" && echo same)" "same"
expect_eq "file copied into the native path typed" \
    "$(cmp -s "$work/c/Nativ/liesmich.txt" "$(dirname "$book")/liesmich.txt" && echo same)" "same"
expect_eq "an empty target gets a message over the open dialog" "$(cat "$work/emptywindows")" "2"
expect_eq "the message and the dialog closed" "$(cat "$work/afterwindows")" "0"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
