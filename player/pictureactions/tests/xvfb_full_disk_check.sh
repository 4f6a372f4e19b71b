#!/bin/bash
# The player's own writes of a user's file under Xvfb, on a full disk (a full
# tmpfs, where mounting is allowed) and past the file-size limit (ulimit -f):
# prints into a PDF (QMV_PRINT_TO: a picture file, a text file, the page, a
# rich document), the wallpaper BMP and the copies of codes 14 and 16 over
# files that exist ("Ja" to replace). Each leaves the old file byte-equal and
# nothing beside it, and shows its failure in a box. A copy cancelled in the
# middle of a file (the player stopped while it writes, Escape, then let go on)
# leaves the old file too.
# Exits 77 (skipped) when Xvfb or the X tools are missing; the rows on a full
# disk are left out (named) where no tmpfs can be mounted.
set -u
program="$1"
zqvmake="$2"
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
  $(button 8 7 '{"Code": 14, "Text1": "E:\\\\gross\\\\kopie.txt", "Text2": "C:\\\\QMV_Out\\\\ziel", "Enabled": true}')]}]}
JSON
xvfb_book "$zqvmake" voll

# The rows: key, what the box says, the file the action writes (below C:\QMV_Out).
rows="1|Das Dokument konnte nicht gedruckt werden.|druck.pdf
2|Das Dokument konnte nicht gedruckt werden.|druck.pdf
3|Das Dokument konnte nicht gedruckt werden.|druck.pdf
4|Das Dokument konnte nicht gedruckt werden.|druck.pdf
5|Das Hintergrundbild konnte nicht geschrieben werden.|Wallpaper/HAUS.bmp
6|Kopiervorgang gescheitert!|ziel/kopie.txt
7|Kopiervorgang gescheitert!|ziel2/eins.txt"
export ROWS="$rows"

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
while IFS='|' read -r key text file; do
    last=""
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
    esac
done <<<"$ROWS"
fi
qmvrun_quit $pid "$out/exit"
INNER
# The files as they were: written before each run.
old_files() {
    mkdir -p "$1/Wallpaper" "$1/ziel" "$1/ziel2"
    for f in druck.pdf Wallpaper/HAUS.bmp ziel/kopie.txt ziel2/eins.txt; do printf 'alt\n' > "$1/$f"; done
}
# judge MODE: each row's old file byte-equal and its box, nothing beside them.
judge() {
    local key text file n=0
    while IFS='|' read -r key text file; do
        n=$((n + 1))
        expect_eq "$1 $key: C:\\QMV_Out\\$file kept" "$(head -c 40 "$out_dir/$file" 2>/dev/null | tr -c "[:print:]" .)" "alt."
        expect_eq "$1 $key: the failure shown" "$(sed -n "${n}p" "$work/boxes" | cut -d'|' -f1)" "Meldung: $text"
    done <<<"$ROWS"
    expect_eq "$1: no temporary file left" "$(find "$out_dir" -name '.*~qmv*' | wc -l)" "0"
    expect_eq "$1: Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
}
# A row whose box never comes waits its full deadline: room for all of them.
export XVFB_SECONDS="${XVFB_SECONDS:-300}"
out_dir="$HOME/QMV_Out"
export QMV_PRINT_TO="$out_dir/druck.pdf"
mkdir -p "$out_dir"

# On a full tmpfs.
if mount -t tmpfs -o size=2m tmpfs "$out_dir" 2>/dev/null; then
    trap 'umount "$out_dir" 2>/dev/null; rm -rf "$work"' EXIT
    old_files "$out_dir"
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
