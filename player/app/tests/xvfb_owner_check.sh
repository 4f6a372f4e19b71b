#!/bin/bash
# QMVRUN's dialogs and message boxes under a window manager (openbox on a
# 1024 x 768 Xvfb screen): once one shows, a click on the player's frame (the
# window it belongs to) leaves a modal one highest with the focus, and Escape
# (Enter for a box) then reaches and closes it; a modeless one (the search
# dialogs) stays highest while the frame may take the focus. One book of three
# records (search/tests/tiere_book.sh) whose page has a button per dialog,
# walked with a plain frame, one that stays on top and one on its desk window.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
# QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$program"

# The dialogs walked: NAME KEY CLOSE MODAL [SUB]: the button's mnemonic KEY
# opens it, the key CLOSE ends it; with SUB ("X,Y") a click there in it opens
# a dialog of its own, with SUB "type:TEXT" TEXT typed and Enter: the dialog
# or box that opens is walked as NAME (a modal one, which Enter ends).
walks="box-message alt+m Return modal
box-start alt+p Return modal
print-info alt+d Escape modal
print-info-font alt+d Escape modal 43,111
copy-folder alt+k Escape modal
picture alt+b Escape modal
export-file alt+x Escape modal
search alt+u Escape modeless
search-box alt+u Escape modeless type:Zebra
keywords alt+w Escape modeless"

source "$(dirname "$0")/../../search/tests/tiere_book.sh"
# button ID X Y CAPTION ACTION: a button of the page.
button() {
    printf ',\n    {"Kind": "Schalter", "Id": %s, "Rect": [%s, %s, %s, %s], "data": {"Style": 0, "Caption": "%s", "actions": [%s]}}' \
        "$1" "$2" "$3" "$(($2 + 100))" "$(($3 + 40))" "$4" "$5"
}
tiere_book "$work/owner.json" "" "$(
    button 10 20 300 '&Meldung' '{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}'
    button 11 140 300 '&Programm' '{"Code": 13, "Text1": "E:\\fehlt.exe", "Enabled": true}'
    button 12 260 300 '&Drucken' '{"Code": 22, "Text1": "E:\\brief.txt", "Enabled": true}'
    button 13 380 300 '&Kopie' '{"Code": 16, "Flags": "0x3EC9", "Text1": "E:\\quelle E:\\ziel"}'
    button 14 500 300 '&Bild' '{"Code": 26, "Text1": "E:\\bild.bmp", "Enabled": true}')"
# The frame's kinds: MODE FLAGS (a plain window, one that stays on top, one on its desk window).
modes="plain 0x108A
topmost 0x508A
desk 0x10CA"
while read -r mode flags; do
    sed "0,/\"Flags\": \"0x108A\"/s//\"Flags\": \"$flags\"/" "$work/owner.json" > "$work/owner-$mode.json"
    make_book "$zqvmake" "$work/owner-$mode.json" "$work/owner-$mode.zqv"
done <<< "$modes"
printf 'Ein Brief.\r\n' > "$work/brief.txt"
convert -size 120x90 xc:"#2060C0" "BMP3:$work/bild.bmp"
mkdir -p "$work/quelle" && echo a > "$work/quelle/a.txt"
export QMV_PRINT_TO="$work/druck.pdf"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
walks="$4"; modes="$5"
wm_start || { echo "no window manager"; exit 1; }
clients() { xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r w; do printf '%d\n' "$w"; done; }
# a client window the window manager got since the list $known
_new_client() { found=$(clients | grep -vxF "$known" | tail -1); [ -n "$found" ]; }
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
_top_is() { [ "$(top_window)" = "$1" ]; }

"$program" "$book" 2>"$out/stderr" & pid=$!
frame=$(wait_window '^QMV Demo$') || { echo "no frame"; exit 1; }
until_is 200 500 "#F8F0E8" || true
screen_still
# walk NAME DIALOG CLOSE MODAL: once DIALOG is in front, a click on the
# frame's corner; whether it kept the front (and the keys, when MODAL is
# "modal") goes into $out/NAME, and "closed" into $out/NAME_keys when CLOSE
# then ends it.
walk() {
    local name=$1 dialog=$2 close=$3 modal=$4 CX CY CW CH
    until_ok -- _top_is "$dialog"
    [ "$modal" = modeless ] || until_ok -- _active_is "$dialog"
    screen_still
    client_geometry "$frame"
    owner_click $((CX + 6)) $((CY + 6))
    if [ "$modal" = modeless ]; then
        _top_is "$dialog" && echo front > "$out/$name" || echo "behind: top $(top_window)" > "$out/$name"
        xdotool windowactivate --sync "$dialog" 2>/dev/null
    elif keeps_front "$dialog"; then echo front > "$out/$name"
    else echo "behind: top $(top_window), focus $(xdotool getactivewindow)" > "$out/$name"; fi
    import -window root "$out/$name.png"
    xdotool key "$close"
    until_ok 10 -- _gone "$dialog" && echo closed > "$out/${name}_keys"
    # a dialog the key left open goes now
    _gone "$dialog" || { xdotool windowactivate --sync "$dialog" 2>/dev/null; xdotool key Escape; until_ok -- _gone "$dialog"; }
    screen_still
}
# opened: the client the window manager got since the list $known, or "".
opened() {
    found=""
    until_ok -- _new_client && echo "$found"
}

while read -r mode flags; do
"$program" "$out/owner-$mode.zqv" 2>>"$out/stderr" & pid=$!
frame=$(wait_window '^QMV Demo$') || { echo "no frame"; exit 1; }
until_ok -- _active_is "$frame"
screen_still
while read -r name key close modal sub; do
    name=$mode-$name
    known=$(clients)
    xdotool windowactivate --sync "$frame" 2>/dev/null
    until_ok -- _active_is "$frame"
    xdotool key "$key"
    dialog=$(opened)
    [ -n "$dialog" ] || { echo none > "$out/$name"; continue; }
    if [ -z "$sub" ]; then walk "$name" "$dialog" "$close" "$modal"; continue; fi
    until_ok -- _active_is "$dialog"
    screen_still
    known=$(clients)
    if [ "${sub#type:}" != "$sub" ]; then
        xdotool type --delay 20 "${sub#type:}"; xdotool key Return; inner_close=Return
    else
        client_geometry "$dialog"
        xdotool mousemove $((CX + ${sub%,*})) $((CY + ${sub#*,})) click 1; inner_close=Escape
    fi
    inner=$(opened)
    if [ -n "$inner" ]; then walk "$name" "$inner" "$inner_close" modal; else echo none > "$out/$name"; fi
    xdotool windowactivate --sync "$dialog" 2>/dev/null; xdotool key "$close"; until_ok -- _gone "$dialog"
    screen_still
done <<< "$walks"
kill $pid; wait $pid 2>/dev/null
until_ok -- _gone "$frame"
done <<< "$modes"
touch "$out/done"
INNER
XVFB_SECONDS=600 xvfb_run_inner done "$program" "$work/owner-plain.zqv" "$work" "$walks" "$modes"

while read -r mode flags; do
while read -r name key close modal sub; do
    name=$mode-$name
    case "$sub" in '') ;; type:*) close=Return ;; *) close=Escape ;; esac
    expect_eq "$name: in front after a click on the frame" "$(cat "$work/$name" 2>/dev/null)" front
    expect_eq "$name: $close reaches it" "$(cat "$work/${name}_keys" 2>/dev/null)" closed
done <<< "$walks"
done <<< "$modes"
[ $fail = 0 ] || cat "$work/log" "$work/stderr"
exit $fail
