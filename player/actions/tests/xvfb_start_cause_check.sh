#!/bin/bash
# QMVRUN under Xvfb: code 13 with flag 0x80000 whose document names a program
# or has no extension looks up no application, so a start that fails names
# its own cause in the box: a setup.exe that does not exist, a file without
# extension that is no program. A document whose extension found no
# application still names that.
# Usage: xvfb_start_cause_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when
# Xvfb, xclip or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
mkdir -p "$work/prog"
cp "$program" "$work/prog/"
program="$work/prog/$(basename "$program")"
printf '[AUTOSTART]\r\nTASKNAME=Schau\r\n' > "$work/prog/QMVRUN32.INI"
echo x > "$work/liesmich"; echo x > "$work/notiz.qzq"
button() {
    printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 120, %s], "data": {"Caption": "&%s", "actions": [{"Code": 13, "Flags": "0x80001", "Text2": "E:\\\\%s"}]}}' \
        "$1" "$(($1 * 26))" "$(($1 * 26 + 24))" "$1" "$2"
}
cat > "$work/start.json" <<JSON
{"version": "3.9", "options": {"Title": "Start", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
  $(button 1 setup.exe), $(button 2 liesmich), $(button 3 notiz.qzq)]}]}
JSON
make_book "$zqvmake" "$work/start.json" "$work/start.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
frame=$(shown_window '^Start$')
until_is 700 500 "#C0C0C0"
for k in 1 2 3; do
    xdotool windowfocus --sync "$frame" 2>/dev/null
    box "alt+$k" Schau
done
qmvrun_quit $pid "$out/exit"
touch "$out/done"
INNER
# No desktop handler answers for the made-up extension.
XDG_DATA_DIRS="$work/data" xvfb_run_inner done "$program" "$work/start.zqv" "$work"

expect_eq "a setup.exe that does not exist" "$(sed -n 1p "$work/boxes")" \
    "Schau: $work/setup.exe|Zu diesem Windows-Programm gibt es kein Programm auf diesem System."
expect_eq "a document without extension that is no program" "$(sed -n 2p "$work/boxes")" \
    "Schau: $work/liesmich|Das Programm ließ sich nicht starten.|Die Datei ist nicht als ausführbar gekennzeichnet."
expect_eq "a document whose extension found no application" "$(sed -n 3p "$work/boxes")" \
    "Schau: $work/notiz.qzq|Für das Dokument ist keine Anwendung eingerichtet."
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
