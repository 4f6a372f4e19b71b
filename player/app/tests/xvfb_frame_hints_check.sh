#!/bin/bash
# The frames the window manager (openbox on a 1024 x 768 Xvfb screen) gives
# the programs' message boxes and dialogs: as on Windows, where a message box
# or dialog box has a close box at most, each asks for no minimise and no
# maximise (_MOTIF_WM_HINTS), the window manager offers no maximise
# (_NET_WM_ALLOWED_ACTIONS), and each keeps its close box, but for a Yes/No
# box, which is answered by its buttons only. The boxes and dialogs: QMVRUN's
# message-box action, its search dialog and keyword list (one book, see
# search/tests/tiere_book.sh), and Zapfblit's quit question.
# The player's main frame per set of book flags draws what the flags ask for
# under openbox: no frame without flags, a border alone for a sizing border
# without caption, a title bar for a caption; its hints ask for a minimise,
# maximise or close box only with its flag, resizing is offered only with a
# sizing border, and a maximise the window manager does all the same is given
# back, while the maximise box maximises.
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

# The main frame per set of book flags, NAME|FLAGS: none; a sizing border
# (0x4); a caption (0x8); both; both with the minimise, maximise and close
# boxes (0x8000, 0x10000, 0x20000).
frames="none|0x0
sizing|0x4
caption|0x8
caption-sizing|0xC
boxes|0x3800C"
while IFS='|' read -r name flags; do
    cat > "$work/frame-$name.json" <<JSON
{"options": {"Title": "Rahmen", "Flags": "$flags", "Rect": [0, 0, 400, 300]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": []}]}
JSON
    make_book "$zqvmake" "$work/frame-$name.json" "$work/frame-$name.zqv"
done <<< "$frames"

source "$(dirname "$0")/../../search/tests/tiere_book.sh"
tiere_book "$work/hints.json" "" ',
    {"Kind": "Schalter", "Id": 10, "Rect": [20, 300, 120, 340], "data": {"Style": 0, "Caption": "&Meldung",
     "actions": [{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}]}}'
make_book "$zqvmake" "$work/hints.json" "$work/hints.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
walks="$4"; game="$5"; frames="$6"
wm_start || { echo "no window manager"; exit 1; }
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# settled_size WINDOW: "WxH" of the window once it has kept its size for a second.
settled_size() {
    local last= now same=0 end=$((SECONDS + wait_seconds)) WIDTH HEIGHT X Y SCREEN
    while [ $same -lt $(scaled 10) ] && [ $SECONDS -lt $end ]; do
        eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
        now="${WIDTH}x${HEIGHT}"
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
        sleep 0.1
    done
    echo "$last"
}
# The main frame per set of flags: its hints, the window manager's frame
# extents (left, right, top, bottom) and its size before and after the window
# manager is asked to maximise it.
while IFS='|' read -r name _; do
    "$program" "$out/frame-$name.zqv" 2>>"$out/stderr" & pid=$!
    main=$(client_of $pid '^Rahmen$') || { echo none > "$out/frame-$name"; end_program $pid; continue; }
    screen_still
    frame_hints "frame-$name" "$main"
    ext=$(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '= .*' | tr -d '= ')
    before=$(settled_size "$main")
    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
    echo "${ext:-none} $before $(settled_size "$main")" > "$out/frame-$name.sizes"
    end_program $pid
done <<< "$frames"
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
    frame_hints "$name" "$dialog"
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
    frame_hints game-quit "$box"
    xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key n
else echo none > "$out/game-quit"; fi
end_program $pid
touch "$out/done"
INNER
XVFB_SECONDS=500 xvfb_run_inner done "$program" "$work/hints.zqv" "$work" "$walks" "$game" "$frames"

# frame_of NAME: "EXTENTS BEFORE AFTER" as the run wrote it.
frame_of() { cat "$work/frame-$1.sizes" 2>/dev/null; }
asks() { cut -d' ' -f1-6 "$work/frame-$1" 2>/dev/null; }
offers() { grep -oE 'MAXIMIZE|RESIZE' "$work/frame-$1" 2>/dev/null | sort -u | paste -sd ,; }
# kind EXTENTS: "none" without a frame, "border" for a border alone, "caption" with a title bar.
kind() {
    local l r t b
    IFS=, read -r l r t b <<< "$1"
    if [ "${l:-0}" = 0 ] && [ "${t:-0}" = 0 ]; then echo none
    elif [ "$t" = "$l" ]; then echo border
    else echo caption; fi
}
for name in none sizing caption caption-sizing boxes; do
    echo "frame $name: $(cat "$work/frame-$name" 2>/dev/null) | $(frame_of $name)"
done
# NAME|WHAT|FRAME|ASKS|OFFERS|MAXIMISED: the frame the window manager draws, the
# boxes asked for ("-": none asked for or against, as the toolkit leaves a
# window without frame), what of resizing and maximising it offers, and
# whether a maximise it is asked for holds.
while IFS='|' read -r name what frame asks offered maximised; do
    read -r ext before after <<< "$(frame_of "$name")"
    expect_eq "$what: frame" "$(kind "$ext")" "$frame"
    [ "$asks" = - ] || expect_eq "$what: boxes asked for" "$(asks "$name")" "$asks"
    expect_eq "$what: offered" "$(offers "$name")" "$offered"
    got=no; [ -z "$after" ] || [ "$after" = "$before" ] || got=yes
    expect_eq "$what: maximised" "$got" "$maximised"
done <<'TABLE'
none|no flags|none|-||no
sizing|a sizing border without caption|border|min no max no close no|MAXIMIZE,RESIZE|no
caption|a caption alone|caption|min no max no close no||no
caption-sizing|a caption and a sizing border|caption|min no max no close no|MAXIMIZE,RESIZE|no
boxes|a caption with the three boxes|caption|min yes max yes close yes|MAXIMIZE,RESIZE|yes
TABLE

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
