#!/bin/bash
# The installer's edges in the real player under Xvfb, each set written by mksetup:
# - "&Zweimal" loads a set and runs it twice, the second run 1.5 s after the
#   click, while the first run's completion box is still open: one run, one box.
# - "&Leer" runs a set without files: its target is made, the record written,
#   the completion box shown.
# - "&Verweis" runs a set whose folder \Bin\ is a link out of the target: the
#   box names that folder and the cause, nothing is written outside.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
mksetup="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in xclip; do command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done
xvfb_setup "$program"
[ -x "$mksetup" ] || { echo "mksetup missing: $mksetup"; exit 1; }
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C" "$work/prog" "$work/draussen" "$QMV_DRIVE_C/Verweis"
ln -s "$work/draussen" "$QMV_DRIVE_C/Verweis/Bin"
cp "$program" "$work/prog/"
program="$work/prog/$(basename "$program")"
printf '[AUTOSTART]\r\nTASKNAME=Kanten\r\n' > "$work/prog/QMVRUN32.INI"

set_of() {
    printf '%s' "$2" > "$work/$1.json"
    "$mksetup" "$work/$1.json" "$work/$1" >/dev/null || { echo "FAIL mksetup $1"; exit 1; }
}
set_of zwei '{"target": "C:\\Zwei", "createGroup": false, "groupName": "", "flags": 0,
 "folders": [{"name": "", "files": [{"name": "A.TXT", "text": "eins"}]}]}'
set_of leer '{"target": "C:\\Leer\\Neu", "createGroup": false, "groupName": "", "flags": 0, "folders": []}'
set_of verweis '{"target": "C:\\Verweis", "createGroup": false, "groupName": "", "flags": 0,
 "folders": [{"name": "\\Bin\\", "files": [{"name": "A.TXT", "text": "boese"}]}]}'

button() {  # ID Y CAPTION SET [EXTRA ACTION]
    printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 120, %s], "data": {"Caption": "%s", "actions": [
     {"Code": 42, "Text1": "E:\\\\%s\\\\SETUP.OPT", "Text2": "%s", "Enabled": true},
     {"Code": 45, "Text2": "%s", "Enabled": true}%s]}}' "$1" "$2" "$(($2 + 24))" "$3" "$4" "$4" "$4" "${5:-}"
}
cat > "$work/kanten.json" <<JSON
{"version": "3.9", "options": {"Title": "Buch", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x00FF00"}, "objects": [
   $(button 1 0 '&Zweimal' zwei ', {"Code": 45, "Text2": "zwei", "Enabled": true, "StartDelay": 1500}'),
   $(button 2 24 '&Leer' leer),
   $(button 3 48 '&Verweis' verweis)]}]}
JSON
xvfb_book "$zqvmake" kanten

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
until_is 512 384 "#00FF00"
# The completion box stays open past the second run's time.
xdotool key alt+z
end=$((SECONDS + wait_seconds))
until xdotool search --onlyvisible --name '^Kanten$' >/dev/null 2>&1 || [ $SECONDS -ge $end ]; do sleep 0.1; done
sleep "$(scaled 3)"
box "" Kanten
# A second run would show its box within a few seconds.
end=$((SECONDS + $(scaled 4)))
while [ $SECONDS -lt $end ]; do
    xdotool search --onlyvisible --name '^Kanten$' >/dev/null 2>&1 && { box "" Kanten; break; }
    sleep 0.1
done
box alt+l Kanten
box alt+v Kanten
qmvrun_quit $pid "$out/exit"
INNER
: > "$work/boxes"
XVFB_SECONDS=100 xvfb_run_inner exit "$program" "$work/kanten.zqv" "$work"

runs=$(grep -a ' run .*code=45 sender=1 ' "$work/trace" 2>/dev/null | awk '{ print $1 }')
expect_eq "twice: both code 45 of the click ran" "$(grep -c . <<<"$runs")" 2
expect_eq "twice: the second ran after its time" \
    "$(awk 'NR == 1 { a = $1 } NR == 2 { print ($1 - a >= 1500) ? "after" : "early" }' <<<"$runs")" after
expect_eq "twice: one completion box, then the empty set's and the link's" "$(cat "$work/boxes")" \
    "Kanten: Die Installation wurde abgeschlossen.
Kanten: Die Installation wurde abgeschlossen.
Kanten: Fehler bei Erzeugen des Verzeichnisses:|$work/c/Verweis/Bin|Der Ordner ist ein Verweis, der aus dem Zielverzeichnis hinausführt."
expect_eq "empty set: the record in its new target" \
    "$(tr -d '\r' < "$work/c/Leer/Neu/Uninstall.ini" 2>/dev/null | grep '^NUMFILES=\|^PATH=' | paste -sd '|')" \
    'PATH=C:\Leer\Neu\|NUMFILES=0'
expect_eq "link: nothing written outside" "$(ls -A "$work/draussen")" ""
expect_eq "link: no record" "$([ -e "$work/c/Verweis/Uninstall.ini" ] && echo yes || echo no)" no
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" 0
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
