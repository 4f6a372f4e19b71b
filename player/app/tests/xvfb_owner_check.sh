#!/bin/bash
# QMVRUN's dialogs and message boxes under a window manager (openbox on a
# 1024 x 768 Xvfb screen): each is transient for the player's frame (the
# window it belongs to; for one opened from a dialog, that dialog), and once it
# shows, a click on the frame leaves a modal one highest with the focus, and
# Escape (Enter for a box) then reaches and closes it; a modeless one (the
# search dialogs) stays highest while the frame may take the focus. A dialog
# is found by what it is: a window of the player's process with its title,
# new since the key that opens it. One book of three records
# (search/tests/tiere_book.sh) whose page has a button per dialog, walked with
# a plain frame, one that stays on top and one on its desk window (the third
# argument, "plain" or "topmost|desk", picks some of them).
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
# QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$program"

# The dialogs walked, NAME|KEY|CLOSE|MODAL|TITLE|SUB: the button's mnemonic
# KEY opens the dialog, the program's window named TITLE (a regular
# expression), and the key CLOSE ends it. With SUB ("X,Y") a click there in it
# opens a dialog of its own, with SUB "type:TEXT" TEXT typed and Enter: the
# dialog or box that opens, TITLE's part after ";", is walked as NAME (a
# modal one, which Enter ends) over the first one, its owner.
walks="box-message|alt+m|Return|modal|^Titelzeile$
box-start|alt+p|Return|modal|^KAVEL FÜR WINDOWS V4.21$
print-info|alt+d|Escape|modal|^Druckseite einrichten$
print-info-font|alt+d|Escape|modal|^Druckseite einrichten$;^Schriftart auswählen$|43,111
copy-folder|alt+k|Escape|modal|^KAVEL FÜR WINDOWS V4.21$
picture|alt+b|Escape|modal|^QMVRUN$
export-file|alt+x|Escape|modal|^Speichern unter$
search|alt+u|Escape|modeless|^Suchfunktion$
search-box|alt+u|Escape|modeless|^Suchfunktion$;^KAVEL FÜR WINDOWS V4.21$|type:Zebra
keywords|alt+w|Escape|modeless|^Stichwortliste$"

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
# A third argument picks the kinds walked (a regular expression of their names).
[ -n "${3:-}" ] && modes=$(grep -E "^($3) " <<< "$modes")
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
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# _activated WINDOW: WINDOW is the active window; where it is not, it is asked
# for again (an activation the window manager or the program passed on to
# another window is answered by no one else), and xdotool waits for the state.
_activated() { _active_is "$1" || { xdotool windowactivate --sync "$1" 2>/dev/null; _active_is "$1"; }; }
# described WINDOW: "ID 'TITLE' (process P, owned by O, state S)".
described() {
    echo "$1 '$(window_title "$1")' (process $(window_pid "$1"), owned by $(transient_for "$1")," \
        "state $(xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed 's/.*= //; s/_NET_WM_STATE_//g'))"
}
# focus_cause: which window holds the focus and which of the player's windows are shown.
focus_cause() {
    local w
    echo "the active window is $(described "$(xdotool getactivewindow 2>/dev/null)");"
    for w in $(clients); do [ "$(window_pid "$w")" = "$pid" ] && echo "shown: $(described "$w");"; done
}

while read -r mode flags; do
"$program" "$out/owner-$mode.zqv" 2>>"$out/stderr" & pid=$!
# the frame: the program's window of the book's title that is transient for
# nothing but a desk window of its own
frame=$(client_of $pid '^QMV Demo$') || { echo "no frame"; exit 1; }
desk=$(transient_for "$frame")
[ -z "$desk" ] || [ "$(window_pid "$desk")" = $pid ] || { echo "frame owned by another program"; exit 1; }
until_ok -- _active_is "$frame"
screen_still
while IFS='|' read -r name key close modal title sub; do
    name=$mode-$name
    known=$(clients)
    # The frame in front before each walk, as a click on it makes it: where it
    # cannot be, that is this book's verdict and its other walks are left.
    if ! until_ok -- _activated "$frame"; then
        echo "not before $name: $(focus_cause | paste -sd ' ')" > "$out/$mode-focus"
        break
    fi
    xdotool key "$key"
    if [ -z "$sub" ]; then
        dialog=$(client_of $pid "$title" "$known") || { echo none > "$out/$name"; continue; }
        walk_owned $([ "$modal" = modeless ] && echo --modeless) "$name" "$dialog" "$frame" "$close"
        screen_still
        continue
    fi
    # a dialog opened from a dialog: its own title and owner
    dialog=$(client_of $pid "${title%%;*}" "$known") || { echo none > "$out/$name"; continue; }
    until_ok -- _active_is "$dialog"
    screen_still
    known=$(clients)
    if [ "${sub#type:}" != "$sub" ]; then
        xdotool type --delay 20 "${sub#type:}"; xdotool key Return; inner_close=Return
    else
        eval "$(client_geometry "$dialog")"
        xdotool mousemove $((X + ${sub%,*})) $((Y + ${sub#*,})) click 1; inner_close=Escape
    fi
    if inner=$(client_of $pid "${title#*;}" "$known"); then walk_owned --click "$frame" "$name" "$inner" "$dialog" "$inner_close"
    else echo none > "$out/$name"; fi
    xdotool windowactivate --sync "$dialog" 2>/dev/null; xdotool key "$close"
    until_ok -- _gone "$dialog" || xdotool windowclose "$dialog" 2>/dev/null
    screen_still
done <<< "$walks"
end_program $pid
done <<< "$modes"
touch "$out/done"
INNER
# Each hot key is one press: a release that comes late on a loaded machine, with
# the server's key repeat, gave a busy player a second press that opened the
# dialog again once the walk had closed it, and that one held the focus.
XVFB_SECONDS=600 XVFB_KEY_REPEAT=off xvfb_run_inner done "$program" "$work/owner-plain.zqv" "$work" "$walks" "$modes"

while read -r mode flags; do
expect_eq "$mode: the frame takes the focus before each walk" "$(cat "$work/$mode-focus" 2>/dev/null || echo yes)" yes
while IFS='|' read -r name key close modal title sub; do
    case "$sub" in '') ;; type:*) close=Return ;; *) close=Escape ;; esac
    expect_walked "$mode-$name" "$mode-$name" "$close"
done <<< "$walks"
done <<< "$modes"
[ $fail = 0 ] || cat "$work/log" "$work/stderr"
exit $fail
