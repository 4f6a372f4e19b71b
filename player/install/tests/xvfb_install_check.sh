#!/bin/bash
# End-to-end check of the demo's "Installation" page under Xvfb: a target typed
# as a native path under drive C:, "Installieren", Enter on the completion box. The files,
# Uninstall.ini, the menu files and the association exist, and every installed
# file equals what lzexpand makes of its member. Alt+I leads back to "Inhalt".
# With ZQVMAKE and MKSETUP it then plays a book of its own: see edge_run below.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
lzexpand="$3"
zqvmake="${4:-}"
mksetup="${5:-}"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in xclip xwininfo; do command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done
xvfb_setup "$program" "$book"
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_feature i "#E0E8F8"
import -window root "$out/page.png"
xdotool key alt+z; sleep 1.2
import -window root "$out/target.png"
# The target typed as a native path enters in drive form.
xdotool key ctrl+a; xdotool type --delay 20 "$QMV_DRIVE_C/Installiert"; xdotool key Return; sleep 0.8
xdotool key alt+n
for i in $(seq 1 $(scaled 80)); do [ -f "$QMV_DRIVE_C/Installiert/Uninstall.ini" ] && break; sleep 0.1; done
sleep 1.5
import -window root "$out/done.png"
xdotool key Return; sleep 1
import -window root "$out/after.png"
qmvrun_key_from alt+i 700 600 "#E0E8F8" "#D8E8F0" && echo yes > "$out/back"
qmvrun_quit $pid "$out/exit"
INNER
XVFB_SECONDS=100 xvfb_run_inner exit "$program" "$book" "$work"

target="$work/c/Installiert"
# The 640 x 480 page is centred at (192, 144); its background is 224,232,248.
expect_eq "Installation page shown" "$(pixel "$work/page.png" 200 500)" "224,232,248"
expect_gt "target dialog over the page" "$(colours "$work/target.png" 362 334 300 100)" 2
# (510, 330) lies between two buttons, where the completion box opens.
if [ "$(pixel "$work/done.png" 510 330)" != "224,232,248" ] && [ "$(pixel "$work/after.png" 510 330)" = "224,232,248" ]; then
    echo "ok completion box shown and closed"
else
    echo "FAIL completion box: $(pixel "$work/done.png" 510 330) then $(pixel "$work/after.png" 510 330)"; fail=1
fi
expect_eq "files installed" "$(cd "$target" 2>/dev/null && find . -type f | sort | tr '\n' ' ')" \
    "./LIESMICH.QDT ./Texte/KAPITEL1.QDT ./Texte/KAPITEL2.QDT ./Uninstall.ini ./qmvtext "
expect_eq "viewer executable" "$([ -x "$target/qmvtext" ] && echo yes)" "yes"
expect_eq "record lists the files" "$(grep -c '^FILE[0-9]*=' "$target/Uninstall.ini" 2>/dev/null)" "4"
expect_eq "record's target in drive form" "$(grep -a '^PATH=' "$target/Uninstall.ini" 2>/dev/null | tr -d '\r')" 'PATH=C:\Installiert\'
expect_eq "record's group" "$(grep -a '^NAME=' "$target/Uninstall.ini" 2>/dev/null | tr -d '\r')" "NAME=QMV Demo"
expect_eq "menu entries" "$(ls "$XDG_DATA_HOME/applications" 2>/dev/null | grep -c '^qmv-.*\.desktop$')" "3"
expect_eq "menu directory" "$(ls "$XDG_DATA_HOME/desktop-directories" 2>/dev/null | grep -c '^qmv-.*\.directory$')" "1"
expect_eq "menu file" "$(ls "$XDG_CONFIG_HOME/menus/applications-merged" 2>/dev/null | grep -c '^qmv-.*\.menu$')" "1"
expect_eq "association" "$(grep -rl 'QDT_auto_file' "$XDG_CONFIG_HOME/qmv/registry" 2>/dev/null | wc -l | tr -d ' ')" "1"
if command -v desktop-file-validate >/dev/null 2>&1; then
    expect_eq "entries valid" "$(desktop-file-validate --no-hints "$XDG_DATA_HOME"/applications/qmv-*.desktop >/dev/null 2>&1 && echo yes)" "yes"
fi

# Each member of SETUP.DAT cut out and expanded by lzexpand equals its installed file.
python3 - "$(dirname "$book")/installation/SETUP.DAT" "$work/members" <<'PY'
import os, struct, sys
data = open(sys.argv[1], "rb").read()
os.makedirs(sys.argv[2])
pos = 4
(folders,) = struct.unpack_from("<h", data, pos); pos += 2
k = 0
for _ in range(max(folders, 0)):
    files, n = struct.unpack_from("<hH", data, pos); pos += 4
    folder = data[pos:pos + n].decode("cp1252").strip(" ").strip("\\"); pos += n
    for _ in range(max(files, 0)):
        (n,) = struct.unpack_from("<H", data, pos); pos += 2
        name = data[pos:pos + n].decode("cp1252"); pos += n
        usize, csize = struct.unpack_from("<II", data, pos + 28)
        end = pos + 36 + (csize if usize else 0)
        rel = (folder + "/" if folder else "") + name.replace("\\", "/")
        open(os.path.join(sys.argv[2], "m%d" % k), "wb").write(data[pos:end])
        open(os.path.join(sys.argv[2], "m%d.name" % k), "w").write(rel)
        pos = end; k += 1
PY
same=0; total=0
for m in "$work"/members/m[0-9]*; do
    case "$m" in *.name|*.out) continue;; esac
    total=$((total + 1))
    "$lzexpand" "$m" "$m.out" && cmp -s "$m.out" "$target/$(cat "$m.name")" && same=$((same + 1))
done
expect_eq "installed files equal lzexpand's" "$same of $total" "4 of 4"
expect_eq "\"Inhalt\" leads back to the contents" "$(cat "$work/back" 2>/dev/null)" "yes"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"

# edge_run: a book of its own whose "&Installieren" loads and runs a set made by
# mksetup: the target " C:\Ziel\\ " (blanks, two backslashes), a folder record
# " \Bin\ ", VIEW.EXE in the target and in Bin, an empty file, flags 0x19
# (uninstall item, deletion modes 0 and 1) and no group; two associations, one
# without its program. "&Fehlt" runs a set whose folder has no SETUP.DAT.
# The dialogs then load the set again as "Dialog": "&Ziel" takes the target
# C:\Ziel2\\\\ (trailing backslashes), then C:\Ziel2 typed over the selected
# target; "&Gruppe" is first cancelled after typing, then confirmed with "Neue
# Gruppe" and its box ticked, then "Weg" typed and Enter given to the focused
# "&Abbruch", which cancels; "&Los" installs it.
# "&Kaputt" runs a set whose only member decodes to more than its size.
edge_run() {
    [ -x "$mksetup" ] || { echo "mksetup missing: $mksetup"; fail=1; return; }
    rm -rf "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/desktop-directories" \
        "$XDG_CONFIG_HOME/menus" "$XDG_CONFIG_HOME/qmv/registry"
    mkdir -p "$work/prog" "$work/quelle"
    cp "$program" "$work/prog/"
    program="$work/prog/$(basename "$program")"
    printf '[AUTOSTART]\r\nTASKNAME=Kanten\r\n' > "$work/prog/QMVRUN32.INI"
    printf '#!/bin/sh\nexit 0\n' > "$work/quelle/view.sh"
    # 13:05:09 is kept as 13:05:08 (two-second steps) and written on a 12-hour clock.
    touch -d '2019-12-24 13:05:09' "$work/quelle/view.sh"
    cat > "$work/quelle/kanten.json" <<'JSON'
{"target": " C:\\Ziel\\\\ ", "createGroup": false, "groupName": "Kanten", "flags": 25,
 "associations": [{"extension": "TXT", "program": "view.exe", "description": "Text"},
                  {"extension": "BMP", "program": "fehlt.exe", "description": "Bild"}],
 "items": [{"program": "view.exe", "title": "Betrachter"}],
 "folders": [{"name": "", "files": [{"name": "VIEW.EXE", "source": "view.sh"}, {"name": "LEER.DAT", "text": ""}]},
             {"name": " \\Bin\\ ", "files": [{"name": "VIEW.EXE", "text": "zwei"}]}]}
JSON
    "$mksetup" "$work/quelle/kanten.json" "$work/kanten" >/dev/null || { echo "FAIL mksetup"; fail=1; return; }
    mkdir -p "$work/fehlt" "$work/kaputt" && cp "$work/kanten/SETUP.OPT" "$work/fehlt/"
    cp "$work/kanten/SETUP.OPT" "$work/kaputt/"
    # A member whose data yields more than the 4 bytes its size says.
    "$XVFB_PY" - "$work/kaputt/SETUP.DAT" <<'PY'
import struct, sys
member = struct.pack("<I6III", 0x00137457, 1, 1, 1, 1, 1, 1, 4, 9) + b"\xff" + b"abcdefgh"
name = lambda s: struct.pack("<H", len(s)) + s
open(sys.argv[1], "wb").write(struct.pack("<Ihh", 4, 1, 1) + name(b"") + name(b"A.TXT") + member)
PY
    cat > "$work/kanten.json" <<'JSON'
{"version": "3.9", "options": {"Title": "Buch", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x00FF00"}, "objects": [
   {"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 120, 24], "data": {"Caption": "&Installieren", "actions": [
     {"Code": 42, "Text1": "E:\\kanten\\SETUP.OPT", "Text2": "Kanten", "Enabled": true},
     {"Code": 45, "Text2": "Kanten", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 2, "Rect": [0, 24, 120, 48], "data": {"Caption": "&Fehlt", "actions": [
     {"Code": 42, "Text1": "E:\\fehlt\\SETUP.OPT", "Text2": "Fehlt", "Enabled": true},
     {"Code": 45, "Text2": "Fehlt", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 6, "Rect": [0, 120, 120, 144], "data": {"Caption": "&Kaputt", "actions": [
     {"Code": 42, "Text1": "E:\\kaputt\\SETUP.OPT", "Text2": "Kaputt", "Enabled": true},
     {"Code": 45, "Text2": "Kaputt", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 3, "Rect": [0, 48, 120, 72], "data": {"Caption": "&Ziel", "actions": [
     {"Code": 42, "Text1": "E:\\kanten\\SETUP.OPT", "Text2": "Dialog", "Enabled": true},
     {"Code": 44, "Text2": "Dialog", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 4, "Rect": [0, 72, 120, 96], "data": {"Caption": "&Gruppe", "actions": [
     {"Code": 43, "Text2": "Dialog", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 5, "Rect": [0, 96, 120, 120], "data": {"Caption": "&Los", "actions": [
     {"Code": 45, "Text2": "Dialog", "Enabled": true}]}}]}]}
JSON
    xvfb_book "$zqvmake" kanten
    cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
until_is 512 384 "#00FF00"
# The progress window stays up under the completion box and closes after it.
progress() { xdotool search --onlyvisible --name '^Fortschritt der Installation$' 2>/dev/null | wc -l; }
box alt+i Kanten; focus_window '^Kanten$'; echo "$(progress)" > "$out/progress"
box "" Kanten
end=$((SECONDS + wait_seconds))
while [ "$(progress)" != 0 ] && [ $SECONDS -lt $end ]; do sleep 0.1; done
echo "$(progress)" >> "$out/progress"
box alt+f Kanten
box alt+k Kanten
ls "$XDG_DATA_HOME/applications" 2>/dev/null | grep -c 'qmv-' > "$out/menus-before"
grep -rah 'VIEW.EXE' "$XDG_CONFIG_HOME/qmv/registry" 2>/dev/null | tr -d '\r' | sort -u > "$out/registry-before"
# dialog KEY: opens a dialog of the set, notes its edit's text once it shows.
dialog() {
    edit_field "$1"
    dlg=$(xdotool getwindowfocus 2>/dev/null)
    echo "caption:$(xdotool getwindowname "$dlg" 2>/dev/null)" >> "$out/captions"
}
# opened KEY: presses KEY and waits until the dialog it opens has the focus.
opened() {
    local before end=$((SECONDS + wait_seconds))
    before=$(xdotool getwindowfocus 2>/dev/null)
    xdotool key "$1"
    dlg=$before
    while [ "$dlg" = "$before" ] && [ $SECONDS -lt $end ]; do sleep 0.1; dlg=$(xdotool getwindowfocus 2>/dev/null); done
    screen_still
}
# until_closed: until that dialog is no longer shown.
until_closed() {
    local end=$((SECONDS + wait_seconds))
    while xwininfo -id "$dlg" 2>/dev/null | grep -q 'Map State: IsViewable' && [ $SECONDS -lt $end ]; do
        sleep 0.1
    done
    [ $SECONDS -lt $end ] || echo "dialog $dlg still shown" >> "$out/fields"
}
dialog alt+z; xdotool key ctrl+a; xdotool type --delay 20 'C:\Ziel2\\\'; xdotool key Return; until_closed
# Typed without Ctrl+A: each dialog opens with its edit's text selected.
opened alt+z; xdotool type --delay 20 'C:\Ziel2'; xdotool key Return; until_closed
dialog alt+g; xdotool key ctrl+a; xdotool type --delay 20 'Weg'; xdotool key Escape; until_closed
dialog alt+g; xdotool key ctrl+a; xdotool type --delay 20 'Neue Gruppe'; xdotool key Tab space Return; until_closed
dialog alt+g; xdotool key Escape; until_closed
# Enter on the focused "&Abbruch" (Tab from the edit: box, "&OK", "&Abbruch") cancels.
opened alt+g; xdotool type --delay 20 'Weg'; xdotool key Tab Tab Tab Return; until_closed
dialog alt+g; xdotool key Escape; until_closed
box alt+l Kanten; box "" Kanten
qmvrun_quit $pid "$out/exit2"
INNER
    : > "$work/boxes"
    XVFB_SECONDS=100 xvfb_run_inner exit2 "$program" "$work/kanten.zqv" "$work"

    local ini="$work/c/Ziel/Uninstall.ini" shown
    expect_eq "edge: boxes of the association without program, the end, the missing archive" \
        "$(head -n 3 "$work/boxes")" "Kanten: Fehler bei Verknüpfung der Dateiendung:|BMP mit:|FEHLT.EXE
Kanten: Die Installation wurde abgeschlossen.
Kanten: Kann Datei SETUP.DAT nicht finden!|$work/fehlt/SETUP.DAT|Die Datei oder der Ordner existiert nicht."
    expect_eq "edge: a member longer than its size: the box, no file left" "$(sed -n 4p "$work/boxes")" \
        "Kanten: Fehler beim Schreiben der Datei:|$work/c/Ziel/A.TXT|Die Datei SETUP.DAT ist beschädigt!"
    expect_eq "edge: the progress window under the completion box, closed after it" \
        "$(paste -sd ' ' "$work/progress" 2>/dev/null)" "1 0"
    expect_eq "edge: files under the trimmed target and the folder \\Bin\\" \
        "$(cd "$work/c/Ziel" 2>/dev/null && find . -type f | sort | tr '\n' ' ')" \
        "./Bin/VIEW.EXE ./LEER.DAT ./Uninstall.ini ./VIEW.EXE "
    expect_eq "edge: the empty member an empty file" "$(stat -c %s "$work/c/Ziel/LEER.DAT" 2>/dev/null)" 0
    # The record: MODE 1 (0x10 after 0x08), the trimmed target, the upper-cased
    # files sorted, the folders, no GROUPNAME, both extensions.
    shown=$(tr -d '\r' < "$ini" 2>/dev/null | grep -v '^FILEDATE[01]=\|^$' | paste -sd '|')
    expect_eq "edge: Uninstall.ini" "$shown" \
        '[DELMODE]|MODE=1|[TARGET]|PATH=C:\Ziel\|[FILES]|NUMFILES=3|FILE0=C:\ZIEL\BIN\VIEW.EXE|FILE1=C:\ZIEL\LEER.DAT|FILE2=C:\ZIEL\VIEW.EXE|FILEDATE2=24.12.2019 1:05:08 pm|[DIRS]|NUMDIRS=2|DIR0=C:\Ziel\|DIR1=C:\Ziel\Bin\|[EXT]|NUMEXT=2|EXT0=BMP|EXT1=TXT'
    expect_eq "edge: no group and no uninstall item without CreateGroup" "$(cat "$work/menus-before")" 0
    expect_eq "edge: TXT opens the last sorted VIEW.EXE" \
        "$(paste -sd '|' "$work/registry-before" 2>/dev/null)" \
        'S "" "\"C:\\ZIEL\\VIEW.EXE\" %1"'
    expect_eq "dialogs: the edits show the target, the group, the group after a cancel, after an OK, after Enter on Abbruch" \
        "$(paste -sd '|' "$work/fields" 2>/dev/null)" ' C:\Ziel\\ |Kanten|Kanten|Neue Gruppe|Neue Gruppe'
    expect_eq "dialogs: each with an empty caption" "$(sort -u "$work/captions" 2>/dev/null)" "caption:"
    expect_eq "dialogs: the target with one backslash, the group ticked in the record" \
        "$(tr -d '\r' < "$work/c/Ziel2/Uninstall.ini" 2>/dev/null | grep '^PATH=\|^NAME=' | paste -sd '|')" \
        'PATH=C:\Ziel2\|NAME=Neue Gruppe'
    expect_eq "dialogs: the group's item and its uninstall item" \
        "$(grep -h '^Name=' "$XDG_DATA_HOME"/applications/qmv-*.desktop 2>/dev/null | sort | paste -sd '|')" \
        'Name=Betrachter|Name=Neue Gruppe Deinstallation'
    expect_eq "dialogs: boxes of the second run" "$(tail -n 2 "$work/boxes")" \
        "Kanten: Fehler bei Verknüpfung der Dateiendung:|BMP mit:|FEHLT.EXE
Kanten: Die Installation wurde abgeschlossen."
    expect_eq "edge: Esc ends with 0" "$(cat "$work/exit2" 2>/dev/null)" "0"
}
[ -z "$zqvmake" ] || edge_run
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
