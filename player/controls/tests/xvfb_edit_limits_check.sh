#!/bin/bash
# The edits with a text limit in QMVRUN under Xvfb: a text the book stores that
# is longer than the limit shows whole and a plain OK keeps it whole (the
# dialog opened again shows it), while a paste stops at the limit:
# - the target folder (258 characters, limit 255) and the program group (300
#   characters, limit 255) of an install set made by mksetup;
# - the slide-show configuration's transition and page times (1234567890 and
#   4294967295 ms show as "1234567,9" and "4294967,3", limit 8).
# Usage: xvfb_edit_limits_check.sh QMVRUN ZQVMAKE MKSETUP.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
mksetup="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
[ -x "$mksetup" ] || { echo "mksetup missing: $mksetup"; exit 1; }

target="C:\\$(printf 'Zielordner%.0s' $(seq 25))Ende\\"
group="$(printf 'Gruppe%04d' $(seq 1 30))"
mkdir -p "$work/quelle"
cat > "$work/quelle/lang.json" <<JSON
{"target": "${target//\\/\\\\}", "createGroup": true, "groupName": "$group", "flags": 17,
 "folders": [{"name": "", "files": [{"name": "A.TXT", "text": "a"}]}]}
JSON
"$mksetup" "$work/quelle/lang.json" "$work/lang" >/dev/null || { echo "FAIL mksetup"; exit 1; }
cat > "$work/grenzen.json" <<'JSON'
{"version": "3.9", "options": {"Title": "Grenzen", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x00FF00"}, "objects": [
   {"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 120, 24], "data": {"Caption": "&Laden", "actions": [
     {"Code": 42, "Text1": "E:\\lang\\SETUP.OPT", "Text2": "Lang", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 2, "Rect": [0, 24, 120, 48], "data": {"Caption": "&Ziel", "actions": [
     {"Code": 44, "Text2": "Lang", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 3, "Rect": [0, 48, 120, 72], "data": {"Caption": "&Gruppe", "actions": [
     {"Code": 43, "Text2": "Lang", "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 4, "Rect": [0, 72, 120, 96], "data": {"Caption": "&Einstellen", "actions": [
     {"Code": 51, "TargetId": 10, "Enabled": true}]}},
   {"Kind": 16, "Id": 10, "Rect": [300, 300, 620, 460],
    "data": {"TransitionTime": 1234567890, "PageTime": 4294967295}}]}]}
JSON
xvfb_book "$zqvmake" grenzen

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# note NAME TEXT: "NAME:TEXT" into $out/fields.
note() { echo "$1:$2" >> "$out/fields"; }
# opened NAME KEY: KEY opens an install dialog, its edit focused; notes the edit's text.
opened() {
    printf leer | xclip -selection clipboard
    xdotool key "$2"
    note "$1" "$(focused_text)"
    dlg=$(xdotool getwindowfocus 2>/dev/null)
}
# closed KEY: KEY closes that dialog.
closed() {
    xdotool key "$1"
    local end=$((SECONDS + wait_seconds))
    while xwininfo -id "$dlg" 2>/dev/null | grep -q 'Map State: IsViewable' && [ $SECONDS -lt $end ]; do sleep 0.1; done
}
# pasted NAME TEXT: TEXT pasted over the focused edit's text; notes what it holds.
pasted() {
    printf %s "$2" | xclip -selection clipboard
    xdotool key ctrl+a ctrl+v; screen_still
    printf leer | xclip -selection clipboard
    note "$1" "$(focused_text)"
}
"$program" "$book" & pid=$!
frame=$(shown_window '^Grenzen$')
until_is 700 200 "#00FF00"
xdotool key alt+l
opened target alt+z; closed Return
opened "target again" alt+z; closed Escape
opened group alt+g; closed Return
opened "group again" alt+g
pasted "group pasted" "$LONG"; closed Escape
# The configuration dialog by the mouse; the times at dialog units 241,129 and 94,161.
config() {
    xdotool mousemove --window "$frame" 60 84 click 1
    dialog=$(shown_window '^Diashow konfigurieren$')
    xdotool windowfocus --sync "$dialog" 2>/dev/null
}
config
note transition "$(field_at "$dialog" 386 219)"
note "page time" "$(field_at "$dialog" 165 271)"
xdotool key Return; until_gone '^Diashow konfigurieren$'
config
note "page time again" "$(field_at "$dialog" 165 271)"
note "transition again" "$(field_at "$dialog" 386 219)"
pasted "transition pasted" "12345678901"
xdotool key Escape; until_gone '^Diashow konfigurieren$'
qmvrun_quit $pid "$out/exit"
touch "$out/done"
INNER
long="$(printf 'Lang%03d' $(seq 1 50))"
export LONG="$long"
xvfb_run_inner done "$program" "$work/grenzen.zqv" "$work"

# NAME|WANT: the text noted as NAME.
while IFS='|' read -r name want; do
    expect_eq "$name" "$(sed -n "s/^$name://p" "$work/fields")" "$want"
done <<CASES
target|$target
target again|$target
group|$group
group again|$group
group pasted|${long:0:255}
transition|1234567,9
page time|4294967,3
transition again|1234567,9
page time again|4294967,3
transition pasted|12345678
CASES
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
