#!/bin/bash
# Prints into a QMV_PRINT_TO that is no file to write: a FIFO, a device
# (/dev/null) and a folder, checked on QMVRUN under Xvfb. Each print (a
# picture file, code 28; the page, 30; a rich document, 22) shows the box
# "Das Dokument konnte nicht gedruckt werden." with the native path and the
# cause on lines of their own; the print of an HTML window (69) says the same
# on standard error ("QMVRUN: PATH: cause"). What stands at the path is left
# as it was, nothing is left beside it, and Esc ends the player with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
[ -f "$(dirname "$program")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }
mkdir -p "$work/prog"
cp "$program" "$(dirname "$program")/libqmv_iexp.so" "$work/prog/"
program="$work/prog/$(basename "$program")"
# The boxes and dialogs carry the title "Meldung", the frame the book's.
printf '[AUTOSTART]\r\nTASKNAME=Meldung\r\n' > "$work/prog/QMVRUN32.INI"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
convert -size 300x200 xc:"#3060C0" "BMP3:$work/bild.bmp"
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Ein Brief\\par}' > "$work/brief.rtf"
echo "<html><body style='margin:0;background:#00A040'>Seite</body></html>" > "$work/seite.html"
button() {
    printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 160, %s], "data": {"Caption": "&%s", "actions": [%s]}}' \
        "$((100 + $2))" "$(($2 * 24))" "$(($2 * 24 + 24))" "$1" "$3"
}
cat > "$work/ziel.json" <<JSON
{"version": "3.9", "options": {"Title": "Ziel", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
  {"Kind": "HTML-Fenster", "Id": 2, "Rect": [300, 100, 500, 300], "data": {"Flags": "0x1000", "Address": "E:\\\\seite.html"}},
  $(button 1 0 '{"Code": 28, "Text1": "E:\\\\bild.bmp", "Enabled": true}'),
  $(button 2 1 '{"Code": 30, "Enabled": true}'),
  $(button 3 2 '{"Code": 22, "Text1": "E:\\\\brief.rtf", "Enabled": true}'),
  $(button 4 3 '{"Code": 69, "TargetId": 2, "Enabled": true}')]}]}
JSON
xvfb_book "$zqvmake" ziel

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" 2> "$out/stderr" & pid=$!
until_window '^Ziel$'
# The page and its HTML window's green page.
until_is 700 500 "#C0C0C0" && until_is 600 300 "#00A040"
for key in 1 2; do
    xdotool key "alt+$key"
    focus_window '^Druckseite einrichten$'; xdotool key Return
    box "" Meldung
done
box alt+3 Meldung
xdotool key alt+4
until_filled "$out/stderr"
screen_still
qmvrun_quit $pid "$out/exit"
INNER

# row NAME PATH CAUSE-IN-THE-BOX CAUSE-ON-STDERR: the prints into PATH.
row() {
    rm -f "$work/boxes" "$work/stderr" "$work/exit"
    local before after
    before=$(stat -c '%F %i' "$2")
    QMV_PRINT_TO="$2" xvfb_run_inner exit "$program" "$work/ziel.zqv" "$work"
    local want="Meldung: Das Dokument konnte nicht gedruckt werden.|$2|$3" n
    for n in 1 2 3; do
        expect_eq "$1, print $n: the box names the file and the cause" "$(sed -n "${n}p" "$work/boxes")" "$want"
    done
    expect_eq "$1, the HTML window's print: the file and the cause on standard error" \
        "$(cat "$work/stderr")" "QMVRUN: $2: $4"
    expect_eq "$1: left as it was" "$(stat -c '%F %i' "$2")" "$before"
    expect_eq "$1: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
}
mkdir -p "$work/aus"
mkfifo "$work/aus/druck.pdf"
row "a FIFO" "$work/aus/druck.pdf" "Die Datei ist keine gewöhnliche Datei." "not a regular file"
row "a device" /dev/null "Die Datei ist keine gewöhnliche Datei." "not a regular file"
rm "$work/aus/druck.pdf"; mkdir "$work/aus/druck.pdf"
row "a folder" "$work/aus/druck.pdf" "Das ist ein Ordner, keine Datei." "Is a directory"
expect_eq "nothing is left beside them" "$(ls -A "$work/aus" | tr '\n' ' ')" "druck.pdf "
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
