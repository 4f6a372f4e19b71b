#!/bin/bash
# The player's own writes of a user's file under Xvfb, on a full disk (a full
# tmpfs, where mounting is allowed) and past the file-size limit (ulimit -f):
# prints into a PDF (QMV_PRINT_TO: a picture file, a text file, the page, a
# rich document), the wallpaper BMP, the copies of codes 14 and 16 over files
# that exist ("Ja" to replace), the record export of code 56 over an RTF file
# and a dBase table with its memo file ("Ja" to replace), an installation
# (codes 42 and 45) whose file replaces an installed one, and one whose
# association goes to the registry's file and whose Uninstall.ini replaces an
# earlier one, and (on the full disk) one whose program group replaces its
# menu folder file. Each leaves the old file byte-equal and nothing beside it, and
# shows its failure in a box (the export's and the installation's with the
# native path and the cause). A copy cancelled in the middle of a file (the
# player stopped while it writes, Escape, then let go on) leaves the old file
# too.
# Exits 77 (skipped) when Xvfb or the X tools are missing; the rows on a full
# disk are left out (named) where no tmpfs can be mounted.
set -u
program="$1"
zqvmake="$2"
mksetup="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
mkdir -p "$work/prog" "$work/quelle" "$work/ordner"
cp "$program" "$work/prog/"
program="$work/prog/$(basename "$program")"
# The boxes and dialogs carry the title "Meldung", the frame the book's.
printf '[AUTOSTART]\r\nTASKNAME=Meldung\r\n' > "$work/prog/QMVRUN32.INI"
convert -size 300x200 xc: +noise Random "BMP3:$work/bild.bmp"
convert -size 300x200 xc:"#C06030" "$work/HAUS.JPG"
"$XVFB_PY" -c 'import sys; open(sys.argv[1], "w").write("".join("Zeile %04d mit etwas Text\n" % i for i in range(3000)))' "$work/text.txt"
"$XVFB_PY" -c 'import sys; open(sys.argv[1], "w").write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + "".join("Zeile %04d eines Briefes\\par " % i for i in range(600)) + "}")' "$work/brief.rtf"
head -c 300000 /dev/urandom > "$work/quelle/kopie.txt"
head -c 300000 /dev/urandom > "$work/ordner/eins.txt"
mkdir -p "$work/gross"; truncate -s 1G "$work/gross/kopie.txt"
[ -x "$mksetup" ] || { echo "mksetup missing: $mksetup"; exit 1; }
# The set: a program and 150 small files (one page of a tmpfs each; their
# Uninstall.ini is past 8 KiB), the program's association, no group.
members=151
"$XVFB_PY" - "$work/inst.json" <<'PY'
import json, sys
files = [{"name": "PROG.SH", "text": "#!/bin/sh\n"}]
files += [{"name": "DATEI_%03d_MIT_EINEM_LANGEN_NAMEN.TXT" % i, "text": "x"} for i in range(150)]
json.dump({"target": "C:\\QMV_Out\\inst", "createGroup": False, "groupName": "Inst", "flags": 0,
           "associations": [{"extension": "QVX", "program": "prog.sh", "description": "Probe"}],
           "items": [], "folders": [{"name": "", "files": files}]}, open(sys.argv[1], "w"))
PY
"$mksetup" "$work/inst.json" "$work/inst" >/dev/null || { echo "mksetup failed"; exit 1; }
# A second set whose one file, past 8 KiB, replaces one that is there.
"$XVFB_PY" - "$work/neu.json" <<'PY'
import json, sys
text = "".join("Zeile %05d der neuen Fassung\n" % i for i in range(1000))
json.dump({"target": "C:\\QMV_Out\\inst2", "createGroup": False, "groupName": "Neu", "flags": 0,
           "associations": [], "items": [], "folders": [{"name": "", "files": [{"name": "ALT.TXT", "text": text}]}]},
          open(sys.argv[1], "w"))
PY
"$mksetup" "$work/neu.json" "$work/neu" >/dev/null || { echo "mksetup failed"; exit 1; }
# A third with a program group: its empty program takes no page of the full
# disk, its group's menu files do.
"$XVFB_PY" - "$work/gruppe.json" <<'PY'
import json, sys
json.dump({"target": "C:\\QMV_Out\\inst3", "createGroup": True, "groupName": "Gruppe", "flags": 0,
           "associations": [], "items": [{"program": "leer.sh", "title": "Leer"}],
           "folders": [{"name": "", "files": [{"name": "LEER.SH", "text": ""}]}]}, open(sys.argv[1], "w"))
PY
"$mksetup" "$work/gruppe.json" "$work/gruppe" >/dev/null || { echo "mksetup failed"; exit 1; }
# The group's folder file, as the desktop service names it.
group_file="desktop-directories/qmv-$("$XVFB_PY" -c '
h = 1469598103934665603
for c in b"gruppe": h = ((h ^ c) * 1099511628211) % (1 << 64)
print("%016x" % h)').directory"
# The record's long value takes the export past 8 KiB.
lang=$(printf 'y%.0s' $(seq 9000))
# button KEY ROW ACTION
button() {
    printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 160, %s], "data": {"Caption": "&%s", "actions": [%s]}}' \
        "$((100 + $2))" "$(($2 * 24))" "$(($2 * 24 + 24))" "$1" "$3"
}
cat > "$work/voll.json" <<JSON
{"version": "3.9", "options": {"Title": "Voll", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
  {"Kind": "Grafik", "Id": 51, "Rect": [300, 80, 400, 180], "data": {"FileName": "E:\\\\HAUS.JPG"}},
  $(button 1 0 '{"Code": 28, "Text1": "E:\\\\bild.bmp", "Enabled": true}'),
  $(button 2 1 '{"Code": 22, "Text1": "E:\\\\text.txt", "Enabled": true}'),
  $(button 3 2 '{"Code": 30, "Enabled": true}'),
  $(button 4 3 '{"Code": 22, "Text1": "E:\\\\brief.rtf", "Enabled": true}'),
  $(button 5 4 '{"Code": 53, "TargetId": 51, "Enabled": true}'),
  $(button 6 5 '{"Code": 14, "Text1": "E:\\\\quelle\\\\kopie.txt", "Text2": "C:\\\\QMV_Out\\\\ziel", "Enabled": true}'),
  $(button 7 6 '{"Code": 16, "Flags": "0x3EC9", "Text1": "E:\\\\ordner C:\\\\QMV_Out\\\\ziel2", "Enabled": true}'),
  $(button 8 7 '{"Code": 14, "Text1": "E:\\\\gross\\\\kopie.txt", "Text2": "C:\\\\QMV_Out\\\\ziel", "Enabled": true}'),
  $(button 9 8 '{"Code": 56, "Enabled": true}'),
  $(button I 9 '{"Code": 42, "Text1": "E:\\\\inst\\\\SETUP.OPT", "Text2": "Inst", "Enabled": true}, {"Code": 45, "Text2": "Inst", "Enabled": true}'),
  $(button R 10 '{"Code": 42, "Text1": "E:\\\\neu\\\\SETUP.OPT", "Text2": "Neu", "Enabled": true}, {"Code": 45, "Text2": "Neu", "Enabled": true}'),
  $(button G 11 '{"Code": 42, "Text1": "E:\\\\gruppe\\\\SETUP.OPT", "Text2": "Gruppe", "Enabled": true}, {"Code": 45, "Text2": "Gruppe", "Enabled": true}')],
  "database": {"Name": "satz.dbd", "Flags": 1, "Columns": ["K1", "K2", "K3", "Name", "Lang"]}}],
 "databases": [{"Name": "satz.dbd", "categories": [{"Name": "K", "Id": 1, "subcategories": [{"Name": "U", "Id": 2,
   "entries": [{"Name": "E", "Id": 3, "Row": ["Wert", "$lang"]}]}]}]}]}
JSON
xvfb_book "$zqvmake" voll

# The rows: key, what the box says, the file the action writes (below
# C:\QMV_Out) and, where the box names the file and the cause after its text,
# the path it names ("=": the file's own); "^" parts the lines of a text. A
# key "K@MODE" is a row of that run only (the group's files are small: past
# the file-size limit the set installs; there the DBF's table fits and its
# memo file fails, and the box names the memo file).
out_dir="$HOME/QMV_Out"
registry="$XDG_CONFIG_HOME/qmv/registry"
cant_open="Die Datei lässt sich nicht öffnen, möglicherweiser wird sie von einem anderen Programm benutzt!"
rows="1|Das Dokument konnte nicht gedruckt werden.|druck.pdf
2|Das Dokument konnte nicht gedruckt werden.|druck.pdf
3|Das Dokument konnte nicht gedruckt werden.|druck.pdf
4|Das Dokument konnte nicht gedruckt werden.|druck.pdf
5|Das Hintergrundbild konnte nicht geschrieben werden.|Wallpaper/HAUS.bmp
6|Kopiervorgang gescheitert!|ziel/kopie.txt
7|Kopiervorgang gescheitert!|ziel2/eins.txt
9r|$cant_open|satz.rtf|=
9d@full|$cant_open|satz.dbf|=
9d@limit|$cant_open|satz.dbf|$out_dir/satz.dbt
g@full|Fehler: DMLERR_NOTPROCESSED|$group_file|$XDG_DATA_HOME/$group_file
-@full|Fehler beim Schreiben der Datei:|inst3/Uninstall.ini|=
r|Fehler beim Schreiben der Datei:|inst2/ALT.TXT|=
i|Fehler bei Verknüpfung der Dateiendung:^QVX mit:^PROG.SH|registry/HKEY_CLASSES_ROOT.reg|$registry/HKEY_CLASSES_ROOT.reg
-|Fehler beim Schreiben der Datei:|inst/Uninstall.ini|="
export ROWS="$rows" OUT_DIR="$out_dir"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# one NAME: until exactly one visible window is named NAME and it is not
# $last; it is $win, focused.
one() {
    local end=$((SECONDS + wait_seconds)) ids
    win=""
    while [ $SECONDS -lt $end ]; do
        ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)
        if [ "$(grep -c . <<<"$ids")" = 1 ] && [ "$ids" != "${last:-}" ]; then win=$ids; break; fi
        sleep 0.1
    done
    [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
}
# save_as COMMAND...: the save dialog of code 56 (Alt+9) takes the name
# COMMAND types; "Ja" to replace the file there.
save_as() {
    xdotool key alt+9
    focus_window '^Speichern unter$'; local dialog=$win end ids
    "$@"; xdotool key Return
    # The question carries the dialog's title.
    end=$((SECONDS + wait_seconds)); win=""
    while [ -z "$win" ] && [ $SECONDS -lt $end ]; do
        ids=$(xdotool search --onlyvisible --name '^Speichern unter$' 2>/dev/null | grep -vx "$dialog")
        [ -n "$ids" ] && win=$(head -1 <<<"$ids") || sleep 0.1
    done
    [ -n "$win" ] || return
    xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key alt+j
    end=$((SECONDS + wait_seconds))
    while xdotool search --onlyvisible --name '^Speichern unter$' >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
}
# dbf_name: the name in the dialog with ".dbf" for ".rtf".
dbf_name() { xdotool key End BackSpace BackSpace BackSpace; xdotool type --delay 20 dbf; }
if [ "$MODE" = limit ]; then
    ( ulimit -f 8; exec "$program" "$book" ) & pid=$!
else
    "$program" "$book" & pid=$!
fi
until_window '^Voll$'
until_is 700 500 "#C0C0C0"
if [ "$MODE" = cancel ]; then
    # Code 14 over the old file, stopped while it writes: Escape, then on.
    xdotool key alt+8
    one Meldung; last=$win; xdotool key Return     # the target offered
    one Meldung                                    # "Ja": replace
    "$py" - "$HOME/QMV_Out/ziel" "$pid" > "$out/stopped" <<'PY' &
import os, signal, sys, time
folder, pid = sys.argv[1], int(sys.argv[2])
end = time.time() + 120
while time.time() < end:
    # Two blocks of the new copy written, beside the old file or in its place.
    if any(e.stat().st_size >= 2 << 16 or (e.name == "kopie.txt" and e.stat().st_size != 4) for e in os.scandir(folder)):
        os.kill(pid, signal.SIGSTOP)
        print("stopped")
        break
PY
    watcher=$!
    xdotool key Return
    wait $watcher
    # The copy window over the stopped player: Escape waits in its queue.
    for id in $(xdotool search --onlyvisible --name '^Meldung$' 2>/dev/null); do win=$id; done
    xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key Escape
    kill -CONT $pid
    until_gone '^Meldung$'
    screen_still
else
while IFS='|' read -r key text file shown; do
    last=""
    case $key in *@*) [ "${key#*@}" = "$MODE" ] || continue; key=${key%@*} ;; esac
    case $key in
    1|2|3)
        xdotool key "alt+$key"
        focus_window '^Druckseite einrichten$'; xdotool key Return
        box "" Meldung ;;
    4|5) box "alt+$key" Meldung ;;
    6|7)
        xdotool key "alt+$key"
        one Meldung; last=$win; xdotool key Return      # the target offered
        one Meldung; xdotool key Return                 # "Ja": replace
        box "" Meldung ;;
    9r) save_as xdotool type --delay 20 "$OUT_DIR/satz.rtf"; box "" Meldung ;;
    # The dialog starts with the name chosen before.
    9d) save_as dbf_name; box "" Meldung ;;
    r|g) box "alt+$key" Meldung ;;
    # The pages the files take, given back on the full disk: the run reaches
    # the registry and Uninstall.ini.
    i) rm -f "$OUT_DIR/.platz"; box alt+i Meldung ;;
    -) box "" Meldung ;;
    esac
done <<<"$ROWS"
fi
qmvrun_quit $pid "$out/exit"
INNER
# The files as they were: written before each run. The registry's file (past
# 8 KiB) and the group's folder file lie there too, their folders links.
old_files() {
    mkdir -p "$1/Wallpaper" "$1/ziel" "$1/ziel2" "$1/inst" "$1/inst2" "$1/inst3" "$1/registry" "$1/desktop-directories" "$XDG_DATA_HOME" "$(dirname "$registry")"
    for f in druck.pdf Wallpaper/HAUS.bmp ziel/kopie.txt ziel2/eins.txt satz.rtf satz.dbf satz.dbt inst/Uninstall.ini inst2/ALT.TXT inst3/Uninstall.ini "$group_file"; do
        printf 'alt\n' > "$1/$f"
    done
    rm -f "$1"/inst/*.TXT "$1/inst/PROG.SH"
    { printf 'QMV registry 1\nK ""\nK "Alt"\n'
      for i in $(seq 200); do printf 'S "w%03d" "ein alter Wert, der die Datei der Wurzel ueber 8 KiB bringt"\n' "$i"; done
    } > "$1/registry/HKEY_CLASSES_ROOT.reg"
    cp "$1/registry/HKEY_CLASSES_ROOT.reg" "$work/registry.alt"
    ln -sfn "$1/registry" "$registry"
    rm -f "$1/inst3/LEER.SH"
    ln -sfn "$1/desktop-directories" "$XDG_DATA_HOME/desktop-directories"
}
# judge MODE: each row's old file byte-equal and its box, nothing beside them.
judge() {
    local key text file shown n=0 cause
    [ "$1" = full ] && cause="Auf dem Datenträger ist kein Platz mehr." || cause="Die Datei überschreitet die zulässige Dateigröße."
    while IFS='|' read -r key text file shown; do
        case $key in *@*) [ "${key#*@}" = "$1" ] || continue ;; esac
        n=$((n + 1))
        if [ "$file" = registry/HKEY_CLASSES_ROOT.reg ]; then
            expect_eq "$1 $key: the registry's file kept" "$(cmp -s "$out_dir/$file" "$work/registry.alt" && echo same)" same
        else
            expect_eq "$1 $key: C:\\QMV_Out\\$file kept" "$(head -c 40 "$out_dir/$file" 2>/dev/null | tr -c "[:print:]" .)" "alt."
        fi
        if [ -z "$shown" ]; then
            expect_eq "$1 $key: the failure shown" "$(sed -n "${n}p" "$work/boxes" | cut -d'|' -f1)" "Meldung: $text"
        else
            [ "$shown" = "=" ] && shown="$out_dir/$file"
            expect_eq "$1 $key: the failure shown with the file and the cause" "$(sed -n "${n}p" "$work/boxes")" \
                "Meldung: ${text//^/|}|$shown|$cause"
        fi
    done <<<"$ROWS"
    expect_eq "$1 9d: its memo file C:\\QMV_Out\\satz.dbt kept" "$(cat "$out_dir/satz.dbt" 2>/dev/null)" "alt"
    expect_eq "$1: no temporary file left" "$(find "$out_dir" -name '.*~qmv*' | wc -l)" "0"
    expect_eq "$1: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
}
# A row whose box never comes waits its full deadline: room for all of them.
export XVFB_SECONDS="${XVFB_SECONDS:-400}"
export QMV_PRINT_TO="$out_dir/druck.pdf"
mkdir -p "$out_dir"

# On a full tmpfs.
if mount -t tmpfs -o size=2m tmpfs "$out_dir" 2>/dev/null; then
    trap 'umount "$out_dir" 2>/dev/null; rm -rf "$work"' EXIT
    old_files "$out_dir"
    # One page for each installed file, taken until the installation starts.
    head -c $((members * 4096)) /dev/zero > "$out_dir/.platz"
    dd if=/dev/zero of="$out_dir/.fuell" bs=4k 2>/dev/null
    export MODE=full; xvfb_run_inner exit "$program" "$work/voll.zqv" "$work"
    rm -f "$out_dir/.fuell"
    judge full
    umount "$out_dir"
else
    echo "skip full-disk rows: no tmpfs can be mounted here"
fi

# Past the file-size limit of 8 KiB.
rm -f "$work/boxes" "$work/exit"
old_files "$out_dir"
export MODE=limit; xvfb_run_inner exit "$program" "$work/voll.zqv" "$work"
judge limit

# A copy cancelled amid its file.
rm -f "$work/boxes" "$work/exit"
old_files "$out_dir"
export MODE=cancel; xvfb_run_inner exit "$program" "$work/voll.zqv" "$work"
expect_eq "cancel: the copy was stopped amid the file" "$(cat "$work/stopped")" "stopped"
expect_eq "cancel: C:\\QMV_Out\\ziel\\kopie.txt kept" "$(cat "$out_dir/ziel/kopie.txt" 2>/dev/null)" "alt"
expect_eq "cancel: nothing beside it" "$(ls -A "$out_dir/ziel")" "kopie.txt"
expect_eq "cancel: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
