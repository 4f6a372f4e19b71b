#!/bin/bash
# QMVRUN ended in every way while one of its windows is open, one row each:
# WINDOW-WAY. The windows: the page alone (a database tree, a combo box, a slide
# window whose thumbnails lie in the temporary folder), the slide overview (code
# 34), the slide show, the picture viewer, a message box, the page setup and the
# font dialog over it, the folder-copy dialog and the folder dialog over it, the
# colour dialog (over a slide window's configuration and its background
# dialog), the file dialog of an export, the
# search dialog and the keyword list (modeless), a page with an HTML window,
# one with a running film and its control bar, and the error box of a first
# page's sound (report errors) at start, and the progress windows of an
# unpacking (code 15) and of an installation (code 45). The ways: SIGTERM, SIGHUP, SIGINT,
# code 8 (a button's hot key on the frame), a close of the frame
# (WM_DELETE_WINDOW) and the display lost (its Xvfb killed). A modal window
# takes neither of the two in between (its owner is disabled): those rows are
# for the modeless ones. Each row judges the exit code (0; 7 for a lost
# display; a crash shows as 128 + its signal), the trace's last line "end"
# (a loss that Xlib meets first ends the player before its close: no "quit"
# then), and that nothing is left in the run's own TMPDIR. The start-up box's rows
# also judge that the frame is mapped and shows its page while the box is up.
# The progress rows also judge that the work was cut short (fewer files in the
# target than it would hold), that nothing of the user's was touched and that no
# temporary file was left beside the target; keys are dropped during the work
# (code 8 by a hot key does not come in between), a close of the frame is taken.
# PART "check" runs every window once, every way once and the slide overview
# with every way; "storm" every window with every way it takes.
# Rows run side by side, each on its own Xvfb (QMV_WAYS_PARALLEL, default 3).
# Exits 77 (skipped) when Xvfb, ffmpeg or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
part="${3:-check}"
mksetup="${4:-}"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need ffmpeg xwininfo
[ -x "$mksetup" ] || { echo "mksetup missing: $mksetup"; exit 1; }
xvfb_setup "$program"
unset QT_QPA_PLATFORM

# ---- the files of the books
source "$(dirname "$0")/../../slideshow/tests/dia-pictures.sh"
dia_pictures "$work/bilder"
convert -size 120x90 xc:"#2060C0" "BMP3:$work/bild.bmp"
printf 'Ein Brief.\r\n' > "$work/brief.txt"
mkdir -p "$work/quelle" && echo a > "$work/quelle/a.txt"
printf '<html><body style="background:#F0C000"><h1>Seite</h1></body></html>\n' > "$work/seite.html"
ffmpeg -y -loglevel error -f lavfi -i "testsrc=s=96x72:r=10:d=3" -c:v mjpeg -q:v 4 -pix_fmt yuvj420p \
    "$work/film.avi" || { echo "ffmpeg failed"; exit 1; }
python3 - "$work" "$(dirname "$0")/../../../scripts" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import dias_cnt
dias_cnt.write(sys.argv[1] + '/dias.cnt', 'E:\\bild.bmp')
PY
# button ID X Y CAPTION ACTIONS: a button of a page.
button() {
    printf ',\n    {"Kind": "Schalter", "Id": %s, "Rect": [%s, %s, %s, %s], "data": {"Style": 0, "Caption": "%s", "actions": [%s]}}' \
        "$1" "$2" "$3" "$(($2 + 70))" "$(($3 + 36))" "$4" "$5"
}
quit_button() { button "$1" 560 20 '&Q' '{"Code": 8, "Enabled": true}'; }
cat > "$work/wege.json" <<JSON
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "tiere.dbd", "categories": [{"Name": "Tiere", "subcategories": [{"Name": "Haus", "entries": [
   {"Name": "Hund", "Row": ["Hundehütte", "Hund, Katze"]}, {"Name": "Katze", "Row": ["Haus", "Katze"]}]}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "database": {"Name": "tiere.dbd", "Flags": 1},
   "objects": [
    {"Kind": "NaviBaum", "Id": 1, "Rect": [20, 20, 200, 130],
     "data": {"Flags": "0x1DD", "LineColor": "0x808080", "Font": {"Face": "Arial", "Height": 14, "Color": "0x000000"}}},
    {"Kind": "Kombifenster", "Id": 2, "Rect": [220, 20, 400, 44],
     "data": {"Flags": "0x20", "BackColor": "0xFFFFFF", "Font": {"Face": "Arial", "Height": 16, "Color": "0x000000"}}},
    {"Kind": 16, "Id": 10, "Rect": [20, 150, 620, 300], "data": {"PictureFolder": "E:\\\\bilder", "PageTime": 600000}}$(
    quit_button 3
    button 40 420 430 'Ent&zippen' '{"Code": 15, "Flags": "0x5", "Text1": "E:\\\\z\\\\gross.zip", "Text2": "C:\\\\entpackt"}'
    button 41 500 430 '&Installieren' '{"Code": 42, "Text1": "E:\\\\set\\\\SETUP.OPT", "Text2": "Wege", "Enabled": true}, {"Code": 45, "Text2": "Wege", "Enabled": true}'
    button 4 20 320 '&Overview' '{"Code": 34, "Text1": "E:\\\\dias.cnt", "Enabled": true}'
    button 5 100 320 '&Show' '{"Code": 48, "TargetId": 10, "Enabled": true}, {"Code": 52, "TargetId": 10, "Enabled": true}'
    button 6 180 320 '&Bild' '{"Code": 26, "Text1": "E:\\\\bild.bmp", "Enabled": true}'
    button 7 260 320 '&Meldung' '{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}'
    button 8 340 320 '&Drucken' '{"Code": 22, "Text1": "E:\\\\brief.txt", "Enabled": true}'
    button 9 420 320 '&Kopie' '{"Code": 16, "Flags": "0x3EC9", "Text1": "E:\\\\quelle E:\\\\ziel"}'
    button 11 20 380 'E&xport' '{"Code": 56, "Enabled": true}'
    button 12 100 380 'S&uchen' '{"Code": 32, "Enabled": true, "SearchOptions": 0, "Strings": ["Feld01"]}'
    button 13 180 380 '&Wörter' '{"Code": 32, "Flags": 1, "SearchOptions": 6, "Strings": ["Feld02"]}'
    button 14 260 380 '&HTML' '{"Code": 11, "Param": 2, "Enabled": true}'
    button 42 560 70 '&Einstellen' '{"Code": 51, "TargetId": 10, "Enabled": true}'
    button 15 340 380 '&Film' '{"Code": 11, "Param": 3, "Enabled": true}')]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xE8F0F8"},
   "objects": [{"Kind": "HTML-Fenster", "Id": 20, "Rect": [20, 100, 420, 400], "data": {"Flags": "0x1000", "Address": "E:\\\\seite.html"}}$(quit_button 21)]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0xE8F0F8"},
   "objects": [{"Kind": "Video", "Id": 30, "Rect": [20, 100, 260, 280], "StyleFlags": "0x1184",
                "data": {"FileName": "E:\\\\film.avi", "MediaFlags": "0x14"}},
               {"Kind": "MCI-Leiste", "Id": 31, "Rect": [20, 300, 320, 340],
                "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 30, "PositionBarShown": 1}}$(quit_button 32)]}]}
JSON
make_book "$zqvmake" "$work/wege.json" "$work/wege.zqv"
# The first page's sound that cannot be opened, its errors reported (data flag 0x1).
cat > "$work/fehler.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x40C080"},
   "objects": [{"Kind": "Sound", "Id": 1, "Rect": [20, 20, 53, 54], "data": {"FileName": "E:\\\\fehlt.wav", "Flags": "0x1"}}]}]}
JSON
make_book "$zqvmake" "$work/fehler.json" "$work/fehler.zqv"
# Long work: an archive of 20,000 small files in 20 folders to unpack into C:\entpackt,
# and an installation set of 20,000 more into C:\Ziel whose last member would
# replace the user's zuletzt.txt there (scripts/setup_dat.py).
"$XVFB_PY" - "$work" "$(dirname "$0")/../../../scripts" <<'PY'
import json, os, sys, zipfile
work = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import setup_dat
from setup_dat import text
count = 20000
os.makedirs(f"{work}/z")
with zipfile.ZipFile(f"{work}/z/gross.zip", "w", zipfile.ZIP_STORED) as z:
    for i in range(count):
        z.writestr(f"d{i % 20}/f{i}.txt", text(i))
json.dump({"target": "C:\\Ziel", "folders": [{"name": "", "files": [{"name": "x", "text": "x"}]}]},
          open(f"{work}/set.json", "w"))
setup_dat.write(f"{work}/SETUP.DAT", 20000)
PY
"$mksetup" "$work/set.json" "$work/set" >/dev/null || { echo "mksetup failed"; exit 1; }
mv "$work/SETUP.DAT" "$work/set/SETUP.DAT"

# ---- one row: the player on its own display; into $work/rows/ROW/ its exit
# code, trace, stderr and what was left in its TMPDIR.
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
window="$4"; way="$5"
ulimit -c 0
_visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# new_window KNOWN TITLE: a shown window of the player's not in KNOWN whose name matches TITLE.
_new_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        grep -qxF "$w" <<< "$1" && continue
        xdotool getwindowname "$w" 2>/dev/null | grep -qE -- "$2" || continue
        found=$w; return 0
    done
    return 1
}
new_window() { local found=; until_ok -- _new_window "$@" || return 1; echo "$found"; }
_thumbs() { [ "$(find "$out/tmp" -name 'zoq*.bmp' | wc -l)" -ge 3 ]; }
_page_shows() { grep -q " page $1 " "$out/trace" 2>/dev/null; }
_probe_other() { [ "$(probe "$1" "$2")" != "$3" ]; }
_queued() { [ "$(grep -c ' queue ' "$out/trace" 2>/dev/null)" -gt "$1" ]; }
# opens KEY TITLE: the frame's hot key KEY opens a window named TITLE. The player
# may be busy with its page for a while: the wait for the window starts once its
# trace shows the button's action queued.
opens() {
    local known queued
    known=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
    queued=$(grep -c ' queue ' "$out/trace" 2>/dev/null)
    xdotool windowfocus --sync "$frame" 2>/dev/null; xdotool key "$1"
    until_ok -- _queued "${queued:-0}" && opened=$(new_window "$known" "$2")
}
# a page's colour (0xE8F0F8 as stored: blue, green, red)
back="#F8F0E8"
QMV_TRACE="$out/trace" TMPDIR="$out/tmp" env --default-signal=INT "$program" "$book" 2>"$out/err" & pid=$!
ok=1
if [ "$window" = startbox ]; then
    # the box of the first page's sound, and what stands behind it: the frame with its page
    box=$(new_window "" '^MCI$') || ok=0
    frame=$(xdotool search --onlyvisible --name '^QMV Demo$' 2>/dev/null | head -1)
    if [ $ok = 1 ] && [ -n "$frame" ] && eval "$(client_geometry "$frame")" &&
        until_ok 10 -- _probe_is $((X + 600)) $((Y + 440)) "#80C040"; then echo shown > "$out/behind"
    else echo alone > "$out/behind"; fi
else
    frame=$(shown_window '^QMV Demo$') || { echo "no frame" >> "$out/notes"; kill -KILL $pid; wait $pid; exit 0; }
    eval "$(client_geometry "$frame")"
    until_ok -- _page_shows 1 && until_ok -- _thumbs || ok=0
    xdotool windowfocus --sync "$frame" 2>/dev/null
    case "$window" in
    page) ;;
    overview) opens alt+o '.' ;;
    slideshow) opens alt+s '.' ;;
    viewer) opens alt+b '^QMVRUN$' ;;
    box) opens alt+m '^Titelzeile$' ;;
    pagesetup) opens alt+d '^Druckseite einrichten$' ;;
    font)
        opens alt+d '^Druckseite einrichten$' && setup=$opened && eval "$(client_geometry "$setup")" &&
            known=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) &&
            xdotool mousemove $((X + 43)) $((Y + 111)) click 1 && opened=$(new_window "$known" '^Schriftart') ;;
    copyfolder) opens alt+k '.' ;;
    filedialog) opens alt+x '^Speichern unter$' ;;
    search) opens alt+u '^Suchfunktion$' ;;
    keywords) opens alt+w '^Stichwortliste$' ;;
    # the colour dialog: the slide window's configuration, its background dialog
    # ("Hintergrund", dialog units 11, 192), whose focused list Tab leaves for "Farben ..."
    colour)
        opens alt+e '^Diashow konfigurieren$' && eval "$(client_geometry "$opened")" &&
            known=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) &&
            xdotool mousemove $((X + 54)) $((Y + 323)) click 1 && bkgnd=$(new_window "$known" '^Hintergrund$') &&
            known=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) &&
            xdotool windowfocus --sync "$bkgnd" 2>/dev/null && xdotool key Tab Return &&
            opened=$(new_window "$known" '^Farbauswahl$') ;;
    # the folder dialog: the folder-copy dialog's browse button (dialog units 262, 29)
    folder)
        opens alt+k '.' && known=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) &&
            xdotool mousemove --window "$opened" 403 57 click 1 &&
            opened=$(new_window "$known" 'hlen Sie ein Verzeichnis aus:$') ;;
    html) xdotool key alt+h && until_ok -- _page_shows 2 && until_ok -- _probe_other $((X + 200)) $((Y + 250)) "$back" ;;
    film) xdotool key alt+f && until_ok -- _page_shows 3 && until_ok -- _probe_other $((X + 140)) $((Y + 190)) "$back" ;;
    unzip)
        opens alt+z '.' && { xdotool windowfocus --sync "$opened" 2>/dev/null; xdotool key Return; } &&
            until_ok -- grep -q ' unzip progress open$' "$out/trace" ;;
    install) opens alt+i '^Fortschritt der Installation$' ;;
    esac || ok=0
    [ "$window" = page ] || [ "$window" = html ] || [ "$window" = film ] || [ -n "${opened:-}" ] || ok=0
fi
[ $ok = 1 ] || echo "$window not brought up" >> "$out/notes"
case "$way" in
term) kill -TERM $pid ;;
hup) kill -HUP $pid ;;
int) kill -INT $pid ;;
quit) xdotool windowfocus --sync "$frame" 2>/dev/null; xdotool key alt+q ;;
close) "$py" "$XWAIT" close "$frame" ;;
lost) kill "$XVFB_PID" ;;
esac
until_ok 20 -- _ended $pid || { echo "did not end" >> "$out/notes"; kill -KILL $pid; }
wait $pid; echo $? > "$out/exit"
INNER
chmod +x "$work/inner.sh"

# row NAME: WINDOW-WAY on its own Xvfb.
row() {
    local name=$1 dir="$work/rows/$1" xpid book="$work/wege.zqv"
    # Load that came after the check started stretches this row's waits too.
    local tenths; tenths=$(scaled_after 10); QMV_WAIT_FACTOR="$((tenths / 10)).$((tenths % 10))"
    mkdir -p "$dir/tmp" "$dir/home" "$dir/data" "$dir/config" "$dir/run"
    chmod 700 "$dir/run"
    # The long work's drive C: the row's own, with the user's files.
    case "${name%%-*}" in unzip|install)
        mkdir -p "$dir/c/Ziel" && echo eigen > "$dir/c/eigen.txt" && echo alt > "$dir/c/Ziel/zuletzt.txt"
        export QMV_DRIVE_C="$dir/c" ;;
    esac
    [ "${name%%-*}" = startbox ] && book="$work/fehler.zqv"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
    xpid=$!
    until_ok -- test -s "$dir/display" || { echo "no display" >> "$dir/notes"; kill $xpid; return; }
    DISPLAY=":$(head -1 "$dir/display")" XVFB_PID=$xpid HOME="$dir/home" XDG_DATA_HOME="$dir/data" \
        XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" QMV_INNER_TRACE="$dir/inner.trace" \
        timeout --kill-after=5 "$(scaled 120)" "$work/inner.sh" "$program" "$book" "$dir" "${name%%-*}" "${name#*-}" \
        >"$dir/log" 2>&1 || echo "row script failed ($?)" >> "$dir/notes"
    kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
}

modal="slideshow viewer box pagesetup font copyfolder filedialog startbox colour folder"
modeless="page overview search keywords html film"
progress="unzip install"
if [ "$part" = storm ]; then
    rows=()
    for w in $modal; do for way in term hup int lost; do rows+=("$w-$way"); done; done
    for w in $modeless; do for way in term hup int quit close lost; do rows+=("$w-$way"); done; done
    for w in $progress; do for way in term hup int close lost; do rows+=("$w-$way"); done; done
else
    rows=(overview-term overview-hup overview-int overview-quit overview-close overview-lost
          page-term slideshow-hup viewer-int box-lost pagesetup-term font-hup copyfolder-int
          filedialog-lost search-quit keywords-close html-lost film-quit startbox-term)
    rows+=(unzip-close unzip-term install-close install-hup colour-int folder-hup)
fi
# QMV_WAYS_ROWS="ROW ...": those rows alone (to look into a failure).
[ -z "${QMV_WAYS_ROWS:-}" ] || read -ra rows <<< "$QMV_WAYS_ROWS"
parallel="${QMV_WAYS_PARALLEL:-3}"
for r in "${rows[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    row "$r" &
done
wait

for r in "${rows[@]}"; do
    dir="$work/rows/$r"
    want=0; [ "${r#*-}" = lost ] && want=7
    expect_eq "$r: brought up, ended by itself" "$(cat "$dir/notes" 2>/dev/null)" ""
    expect_eq "$r: exit code" "$(cat "$dir/exit" 2>/dev/null)" $want
    last=$(tail -1 "$dir/trace" 2>/dev/null | awk '{print $NF}')
    # A loss Xlib meets first ends the player at once, its close not run: no quit then.
    [ "${r#*-}" = lost ] && [ "$last" != end ] && ! grep -q ' quit$' "$dir/trace" && last=end
    expect_eq "$r: the trace ends at its end" "$last" end
    expect_eq "$r: nothing left in TMPDIR" "$(cd "$dir/tmp" && find . -mindepth 1 | sort | tr '\n' ' ')" ""
    [ "${r%%-*}" != startbox ] || expect_eq "$r: the frame shows its page behind the box" "$(cat "$dir/behind" 2>/dev/null)" shown
    case "${r%%-*}" in unzip|install)
        [ "${r%%-*}" = unzip ] && target="$dir/c/entpackt" || target="$dir/c/Ziel"
        expect_gt "$r: the work cut short" 20000 "$(find "$target" -name 'f*.txt' -type f 2>/dev/null | wc -l)"
        expect_eq "$r: the user's files kept" "$(cat "$dir/c/eigen.txt" "$dir/c/Ziel/zuletzt.txt" 2>&1 | tr '\n' ' ')" "eigen alt "
        expect_eq "$r: no temporary file beside the target" "$(find "$dir/c" -name '*~qmv*' | wc -l)" 0 ;;
    esac
done
if [ $fail != 0 ]; then
    for r in "${rows[@]}"; do
        [ -s "$work/rows/$r/err" ] || [ -s "$work/rows/$r/log" ] || continue
        echo "--- $r"; tail -n 5 "$work/rows/$r/err" "$work/rows/$r/log" 2>/dev/null
    done
fi
exit $fail
