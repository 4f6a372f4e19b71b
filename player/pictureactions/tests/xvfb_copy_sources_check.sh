#!/bin/bash
# QMVRUN under Xvfb on a book of its own: each source the clipboard and
# wallpaper codes take from a real page object. Code 72 puts a text object's
# text, a document's own text (kind 8 plain and rich, kind 15; data flag 0x1000
# clear; also an old record, which the reader marks file-based) and a file
# document's full path on the clipboard; code 31 a picture
# object's picture and the slide window's current one, code 57 the slide too;
# codes 53 and 58 write the picture under the name of its file (the picture
# object's, the current slide's) into C:\QMV_Out\Wallpaper. The clipboard is
# read with xclip, the wallpaper files probed.
# Usage: xvfb_copy_sources_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when
# Xvfb, xclip or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
mkdir -p "$work/dias"
convert -size 40x40 xc:#FF0000 "BMP3:$work/bild.bmp"
convert -size 320x200 xc:#00FF00 "BMP3:$work/dias/gruen.bmp"
printf 'Aus der Datei\r\n' > "$work/datei.txt"
printf '{\\rtf1\\ansi Reich aus der Datei\\par}' > "$work/reich.rtf"
# key CHAR CODE TARGET ROW: a button with hot key Alt+CHAR running CODE on TARGET.
key() {
    printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 100, %s], "data": {"Caption": "&%s %s", "actions": [{"Code": %s, "TargetId": %s, "Enabled": true}]}}' \
        "$((100 + $4))" "$(($4 * 26))" "$(($4 * 26 + 24))" "$1" "$2" "$2" "$3"
}
cat > "$work/kopie.json" <<JSON
{"version": "3.9", "options": {"Title": "Kopie", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Text", "Id": 10, "Rect": [120, 0, 300, 30], "data": {"Text": "Ein Text"}},
  {"Kind": "Dokument", "Id": 11, "Rect": [120, 40, 300, 80], "data": {"Flags": "0x80", "Text": "Innen Text"}},
  {"Kind": "Dokument", "Id": 12, "Rect": [120, 90, 300, 130], "data": {"Flags": "0x180",
   "Text": "{\\\\rtf1\\\\ansi Reich innen\\\\par}"}},
  {"Kind": "RTF-Dokument", "Id": 13, "Rect": [120, 140, 300, 180], "data": {"Flags": "0x180",
   "Text": "{\\\\rtf1\\\\ansi Durchsichtig innen\\\\par}"}},
  {"Kind": "Dokument", "Id": 14, "Rect": [120, 190, 300, 230], "data": {"Flags": "0x1000", "FileName": "E:\\\\datei.txt"}},
  {"Kind": "RTF-Dokument", "Id": 15, "Rect": [120, 240, 300, 280], "data": {"Flags": "0x1000", "FileName": "E:\\\\reich.rtf"}},
  {"Kind": "Dokument", "Id": 18, "Rect": [120, 290, 300, 330], "data": {"Flags": "0x3", "Text": "Alter Text"}},
  {"Kind": "Grafik", "Id": 16, "Rect": [320, 0, 360, 40], "data": {"FileName": "E:\\\\bild.bmp"}},
  {"Kind": 16, "Id": 17, "Rect": [320, 250, 620, 400], "data": {"PictureFolder": "E:\\\\dias", "PageTime": 600000}},
  $(key a 72 10 0), $(key b 72 11 1), $(key c 72 12 2), $(key d 72 13 3), $(key e 72 14 4), $(key f 72 15 5),
  $(key g 31 16 6), $(key h 53 16 7), $(key i 31 17 8), $(key j 57 17 9), $(key k 58 17 10), $(key l 53 17 11), $(key m 72 18 12)]}]}
JSON
make_book "$zqvmake" "$work/kopie.json" "$work/kopie.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wall="$HOME/QMV_Out/Wallpaper"
clip_is() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
clip_changed() { ! clip_is vorher; }
wall_filled() { [ -n "$(ls "$wall" 2>/dev/null)" ]; }
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
frame=$(shown_window '^Kopie$')
xdotool windowactivate --sync "$frame" 2>/dev/null
eval "$(client_geometry "$frame")"
until_is $((X + 630)) $((Y + 470)) "#E0E0E0"
# text KEY NAME: "vorher" on the clipboard, Alt+KEY, then until the player's
# code has run and the clipboard has changed; its text into NAME.clip.
text() {
    printf vorher | xclip -selection clipboard
    until_true clip_is vorher
    local runs; runs=$(traced "$out/trace" " run ")
    xdotool key "alt+$1"
    until_traced "$out/trace" " run " $((runs + 1))
    until_true clip_changed
    xclip -selection clipboard -o > "$out/$2.clip" 2>/dev/null
}
# picture KEY NAME: as text, the picture on the clipboard; the colour of its middle into NAME.clip.
picture() {
    text "$1" "$2"
    xclip -selection clipboard -t image/png -o > "$out/$2.png" 2>/dev/null
    convert "$out/$2.png" -gravity center -crop 1x1+0+0 +repage -format '#%[hex:u.p{0,0}]' info: > "$out/$2.clip" 2>/dev/null
}
# wallpaper KEY NAME: Alt+KEY, until a picture is in the wallpaper folder; its name and colour into NAME.wall.
wallpaper() {
    rm -rf "$wall"
    xdotool key "alt+$1"
    until_true wall_filled
    screen_still
    local f; f=$(ls "$wall" 2>/dev/null | head -1)
    echo "$f $(convert "$wall/$f" -format '#%[hex:u.p{0,0}]' info: 2>/dev/null)" > "$out/$2.wall"
}
text a textobjekt; text b innen; text c reich-innen; text d durchsichtig-innen
text e datei; text f reich-datei; text m alt
picture g bild; wallpaper h bild
# The slide window's first cell (page 320 + 48, 250 + 48) made current.
until_not $((X + 368)) $((Y + 298)) "#C0C0C0"
xdotool mousemove $((X + 368)) $((Y + 298)) click 1
screen_still
picture i dia31; picture j dia57; wallpaper k dia58; wallpaper l dia53
qmvrun_quit $pid "$out/exit"
touch "$out/done"
INNER
xvfb_run_inner done "$program" "$work/kopie.zqv" "$work"

clip() { tr -d '\r' < "$work/$1.clip" 2>/dev/null; }
expect_eq "72 on a text object: its text" "$(clip textobjekt)" "Ein Text"
expect_eq "72 on a plain document with its own text" "$(clip innen)" "Innen Text"
expect_eq "72 on a rich document with its own text: the text stored" "$(clip reich-innen)" '{\rtf1\ansi Reich innen\par}'
expect_eq "72 on a transparent document with its own text: the text stored" "$(clip durchsichtig-innen)" \
    '{\rtf1\ansi Durchsichtig innen\par}'
expect_eq "72 on an old record's document with its own text" "$(clip alt)" "Alter Text"
expect_eq "72 on a document showing a file: its full path" "$(clip datei)" "$work/datei.txt"
expect_eq "72 on a transparent document showing a file: its full path" "$(clip reich-datei)" "$work/reich.rtf"
expect_eq "31 on a picture object: its picture" "$(clip bild)" "#FF0000"
expect_eq "53 on a picture object: its picture under its file's name" "$(cat "$work/bild.wall" 2>/dev/null)" "bild.bmp #FF0000"
expect_eq "31 on a slide window: the current slide" "$(clip dia31)" "#00FF00"
expect_eq "57 on a slide window: the current slide" "$(clip dia57)" "#00FF00"
expect_eq "58 on a slide window: the slide under its file's name" "$(cat "$work/dia58.wall" 2>/dev/null)" "gruen.bmp #00FF00"
expect_eq "53 on a slide window: the slide under its file's name" "$(cat "$work/dia53.wall" 2>/dev/null)" "gruen.bmp #00FF00"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
