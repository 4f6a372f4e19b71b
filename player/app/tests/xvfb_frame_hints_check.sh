#!/bin/bash
# The frames the window manager (openbox on a 1024 x 768 Xvfb screen) gives
# the programs' message boxes and dialogs: as on Windows, where a message box
# or dialog box has a close box at most, each asks for no minimise and no
# maximise (_MOTIF_WM_HINTS), the window manager offers no maximise
# (_NET_WM_ALLOWED_ACTIONS), and each keeps its close box, but for a Yes/No
# box, which is answered by its buttons only. The boxes and dialogs: QMVRUN's
# message-box action, its search dialog and keyword list (one book, see
# search/tests/tiere_book.sh), and Zapfblit's quit question.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
program="$1"
zqvmake="$2"
game="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$program"
[ -x "$game" ] || { echo "program missing: $game"; exit 1; }

# NAME|KEY|CLOSE|TITLE|CLOSE-BOX: KEY opens the window named TITLE, CLOSE ends
# it; CLOSE-BOX is whether its frame has a close box.
walks="box-message|alt+m|Return|^Titelzeile$|yes
search|alt+u|Escape|^Suchfunktion$|yes
keywords|alt+w|Escape|^Stichwortliste$|yes"

source "$(dirname "$0")/../../search/tests/tiere_book.sh"
tiere_book "$work/hints.json" "" ',
    {"Kind": "Schalter", "Id": 10, "Rect": [20, 300, 120, 340], "data": {"Style": 0, "Caption": "&Meldung",
     "actions": [{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}]}}'
make_book "$zqvmake" "$work/hints.json" "$work/hints.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
walks="$4"; game="$5"
wm_start || { echo "no window manager"; exit 1; }
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# frame NAME WINDOW: into $out/NAME what WINDOW's hints ask for and what the
# window manager offers, as "min M max M close C offers ACTIONS hints MWM".
frame() {
    local mwm f fn dc min=yes max=yes close=yes actions
    mwm=$(xprop -id "$2" _MOTIF_WM_HINTS 2>/dev/null | grep -o '= .*' | tr -d '=,')
    read -r f fn dc _ <<< "${mwm:-0 0 0}"
    # without a functions hint the window manager's own choice holds; a
    # decorations hint may add a button on its own
    if (( (f & 1) && !(fn & 1) )); then
        (( fn & 0x08 )) || min=no
        (( fn & 0x10 )) || max=no
        (( fn & 0x20 )) || close=no
    fi
    if (( (f & 2) && ((dc & 1) || (dc & 0x20)) )); then min=yes; fi
    if (( (f & 2) && ((dc & 1) || (dc & 0x40)) )); then max=yes; fi
    actions=$(xprop -id "$2" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -o '_NET_WM_ACTION_[A-Z_]*' |
        sed 's/_NET_WM_ACTION_//' | paste -sd ,)
    echo "min $min max $max close $close offers $actions hints ${mwm:-none}" > "$out/$1"
}

"$program" "$out/hints.zqv" 2>>"$out/stderr" & pid=$!
main=$(client_of $pid '^QMV Demo$') || { echo "no frame"; exit 1; }
until_ok -- _active_is "$main"
screen_still
while IFS='|' read -r name key close title _; do
    known=$(clients)
    xdotool windowactivate --sync "$main" 2>/dev/null
    until_ok -- _active_is "$main"
    xdotool key "$key"
    dialog=$(client_of $pid "$title" "$known") || { echo none > "$out/$name"; continue; }
    frame "$name" "$dialog"
    xdotool windowactivate --sync "$dialog" 2>/dev/null; xdotool key "$close"
    until_ok -- _gone "$dialog" || xdotool windowclose "$dialog" 2>/dev/null
    screen_still
done <<< "$walks"
end_program $pid

# the game's quit question, asked when the window manager closes its window
"$game" >>"$out/stderr" 2>&1 & pid=$!
main=$(client_of $pid '^Zapfblitz!$') || { echo "no game window"; exit 1; }
until_ok -- _active_is "$main"
wmctrl -i -c "$main"
if box=$(client_of $pid '^Zapfblitz!$' "$main"); then
    frame game-quit "$box"
    xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key n
else echo none > "$out/game-quit"; fi
end_program $pid
touch "$out/done"
INNER
XVFB_SECONDS=300 xvfb_run_inner done "$program" "$work/hints.zqv" "$work" "$walks" "$game"

walks="$walks
game-quit||||no"
while IFS='|' read -r name _ _ _ closebox; do
    got=$(cat "$work/$name" 2>/dev/null)
    echo "$name: $got"
    expect_eq "$name: asks for no minimise, no maximise" "$(cut -d' ' -f1-4 <<< "$got")" "min no max no"
    expect_eq "$name: close box" "$(cut -d' ' -f6 <<< "$got")" "$closebox"
    grep -q MAXIMIZE <<< "$got" && { echo "FAIL $name: the window manager offers maximise"; fail=1; }
done <<< "$walks"
[ $fail = 0 ] || cat "$work/log" "$work/stderr"
exit $fail
