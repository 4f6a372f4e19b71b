#!/bin/bash
# The menu bars of the programs worked by the keys of Windows, under Xvfb once
# without and once with a window manager (openbox), the main window holding the
# focus: F10 released alone, then Down, opens the first title's popup; so does
# Alt pressed and released alone, then Down; Alt with a title's underlined
# letter opens that title's popup. Judged by a menu window of the program
# appearing (a window the window manager never sees); for QMVRUN also by the
# page menu's command chosen by F10, Down, Return (page 2, green), and by Esc
# after F10 leaving the bar without ending the player.
# Arguments: QMVRUN ZQVMAKE ZAPFBLIT KUBRIX.
# Exits 77 (skipped) when Xvfb, openbox or the X tools are missing.
set -u
qmvrun="$1" zqvmake="$2" zapfblit="$3" kubrix="$4"
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
game_need openbox xprop xwininfo
xvfb_setup "$qmvrun"
for p in "$zapfblit" "$kubrix"; do [ -x "$p" ] || { echo "program missing: $p"; exit 1; }; done
# Page 1 (red) has the menu "&Seite" with the command "Zwei" (go to page 2, green).
cat > "$work/menue.json" <<'JSON'
{"version": "3.9", "options": {"Title": "Menue", "Rect": [0, 0, 300, 200]}, "pages": [
 {"PageId": 1, "background": {"Kind": 2, "Color1": "0x0000FF"},
  "menu": {"MenuBarOn": 1, "items": [{"Title": "&Seite", "MenuGroup": "0,0"},
    {"Title": "Zwei", "MenuGroup": "0,0", "Flags": 0, "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}]}},
 {"PageId": 2, "background": {"Kind": 2, "Color1": "0x00FF00"}}]}
JSON
xvfb_book "$zqvmake" menue

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4" zapfblit="$5" kubrix="$6"
source "$XVFB_GAMES"
[ "$wm" = none ] || wm_start || { echo "no window manager"; exit 1; }
# start NAME: the program NAME ($pid), its main window ($win) holding the focus.
start() {
    case "$1" in
        qmvrun) "$program" "$out/menue.zqv" & pid=$!; title='^Menue$' ;;
        zapfblitz) "$zapfblit" >>"$out/programs.log" 2>&1 & pid=$!; title='^Zapfblitz!$' ;;
        pelto) "$kubrix" >>"$out/programs.log" 2>&1 & pid=$!; title='^Pelto 2000$' ;;
    esac
    win=$(wait_window "$title") || return 1
    [ "$1" != qmvrun ] || until_is 512 384 "#FF0000" || return 1
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    until_ok -- test "$(xdotool getwindowfocus 2>/dev/null)" = "$win"
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
# try NAME CASE KEYS...: the program afresh, KEYS typed: "menu" when a menu of it
# opened, else "none", as the line "NAME CASE RESULT" of $out/table.
try() {
    local name=$1 case=$2 known result=none
    shift 2
    start "$name" || { echo "$name $case nostart" >> "$out/table"; stop; return; }
    known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
    xdotool key "$@"
    wait_menu "$known" "$(scaled 4)" >/dev/null 2>&1 && result=menu
    echo "$name $case $result" >> "$out/table"
    stop
}
for name in qmvrun zapfblitz pelto; do
    try $name f10 F10 Down
    try $name alt alt Down
done
try qmvrun alt+letter alt+s
try pelto alt+letter alt+g
# The page menu's command by the keys alone.
start qmvrun && xdotool key F10 Down Return && until_is 512 384 "#00FF00" && echo "qmvrun f10-command page2" >> "$out/table"
stop
# Esc after F10 leaves the bar and is not the page's (the player stays); the
# next Esc is the page's and ends it.
if start qmvrun; then
    xdotool key F10
    sleep "$(scaled 1)"
    xdotool key Escape
    sleep "$(scaled 2)"
    kill -0 "$pid" 2>/dev/null && echo "qmvrun f10-esc stays" >> "$out/table"
    qmvrun_quit "$pid"
fi
stop
echo done > "$out/$wm.done"
INNER
for wm in none openbox; do
    rm -f "$work/table"
    xvfb_run_inner "$wm.done" "$qmvrun" "$work/menue.zqv" "$work" "$wm" "$zapfblit" "$kubrix"
    for row in "qmvrun f10 menu" "qmvrun alt menu" "qmvrun alt+letter menu" "qmvrun f10-command page2" \
               "qmvrun f10-esc stays" "zapfblitz f10 menu" "zapfblitz alt menu" "pelto f10 menu" "pelto alt menu" "pelto alt+letter menu"; do
        set -- $row
        expect_eq "$wm: $1 $2" "$(grep "^$1 $2 " "$work/table" | cut -d' ' -f3)" "$3"
    done
done
exit $fail
