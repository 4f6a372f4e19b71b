#!/bin/bash
# Without a window manager, a modal window that closes hands the keyboard back
# to its owner, as Windows activates the owner of an owned window that closes;
# the pointer rests outside every window, where the keys would reach nothing.
# Pelto and QMVRUN under Xvfb, a table of cases: the window that closes, the
# keys that close it, and where the keys typed next go.
#   keys dialog  "Set Control Keys", Return: Alt+G opens the main window's menu
#   box          the question of "Clear high scores", N (No): Space presses the
#                focused button of the table, the box's owner, and the question
#                shows again
#   player box   QMVRUN: the box of a book's message action, Return: Alt+M,
#                the mnemonic of the frame's button, shows the box again
#   elsewhere    QMVRUN: the same box, answered while the focus is in another
#                program's window (xmessage): the focus stays there
# The cases run side by side, each on a screen of its own.
# Arguments: PELTO QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
pelto="$1" qmvrun="$2" zqvmake="$3"
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
[ -x "$qmvrun" ] || { echo "program missing: $qmvrun"; exit 1; }
xvfb_setup "$pelto"
# box_book: a book whose page has a button that shows a message box
source "$(dirname "$0")/../../player/search/tests/tiere_book.sh"
box_book() {
    tiere_book "$work/box.json" "" ',
    {"Kind": "Schalter", "Id": 10, "Rect": [20, 300, 120, 340], "data": {"Style": 0, "Caption": "&Meldung",
     "actions": [{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}]}}'
    make_book "$zqvmake" "$work/box.json" "$work/box.zqv"
}

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"; case="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
_focus_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
if [ "$case" = player ] || [ "$case" = elsewhere ]; then
    "$program" "$out/box.zqv" >>"$out/program.log" 2>&1 & pid=$!
    frame=$(wait_window '^QMV Demo$') || exit 1
    until_ok -- _focus_on "$frame" || xdotool windowfocus --sync "$frame"
    xdotool key alt+m
    box=$(wait_window '^Titelzeile$') || exit 1
    xdotool mousemove 799 599
    if [ "$case" = player ]; then
        xdotool windowfocus --sync "$box"
        xdotool key Return
        until_ok -- _gone "$box" || exit 1
        until_ok 5 -- _focus_on "$frame" && echo owner > "$out/player.focus"
        xdotool key alt+m
        wait_window '^Titelzeile$' >/dev/null && echo opened > "$out/player.after"
    else
        xmessage -geometry +700+10 Anderswo & other=$!
        xwin=$(wait_window '^xmessage$') || exit 1
        xdotool windowfocus --sync "$xwin"
        xdotool key --window "$box" Return
        until_ok -- _gone "$box" || exit 1
        sleep "$(scaled 1)"
        _focus_on "$xwin" && echo kept > "$out/elsewhere.focus"
        kill $other
    fi
    kill $pid
    touch "$out/$case.done"
    exit 0
fi
"$program" >>"$out/program.log" 2>&1 & pid=$!
win=$(wait_window '^Pelto 2000$') || exit 1
xdotool windowfocus --sync "$win"
# menu KEY ITEM: Alt+KEY on the focused window, then ITEM
menu() {
    local known
    known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
    xdotool key "alt+$1"
    wait_menu "$known" 10 >/dev/null || return 1
    xdotool key "$2"
}
case "$case" in
keys)
    menu o c || exit 1
    dialog=$(wait_window '^Set Control Keys$') || exit 1
    xdotool windowfocus --sync "$dialog"
    xdotool mousemove 799 599
    xdotool key Return
    wait_no_window '^Set Control Keys$' || exit 1
    until_ok 5 -- _focus_on "$win" && echo owner > "$out/keys.focus"
    known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
    xdotool key alt+g
    wait_menu "$known" 10 >/dev/null && echo opened > "$out/keys.after"
    ;;
box)
    menu g h || exit 1
    table=$(wait_window '^High Scores$') || exit 1
    xdotool windowfocus --sync "$table"
    eval "$(client_geometry "$table")"
    # "Clear high scores", the button at the bottom right
    xdotool mousemove $((X + WIDTH - 70)) $((Y + HEIGHT - 20)) click 1
    box=$(wait_window '^Pelto 2000$' "$win") || exit 1
    xdotool windowfocus --sync "$box"
    xdotool mousemove 799 599
    xdotool key n
    until_ok -- _gone "$box" || exit 1
    until_ok 5 -- _focus_on "$table" && echo owner > "$out/box.focus"
    xdotool key space
    wait_window '^Pelto 2000$' "$win" >/dev/null && echo opened > "$out/box.after"
    ;;
esac
kill $pid
touch "$out/$case.done"
INNER
# owner_case CASE PROGRAM: one case of the table on a screen of its own.
owner_case() {
    XVFB_SCREEN=800x600x24 xvfb_run_inner "$1.done" "$work" "$2" "$1"
    expect_eq "$1: the owner has the focus" "$(cat "$work/$1.focus" 2>/dev/null)" owner
    expect_eq "$1: the next keys reach it" "$(cat "$work/$1.after" 2>/dev/null)" opened
}
keys_case() { owner_case keys "$pelto"; }
box_case() { owner_case box "$pelto"; }
player_case() { box_book; owner_case player "$qmvrun"; }
elsewhere_case() {
    box_book
    XVFB_SCREEN=800x600x24 xvfb_run_inner elsewhere.done "$work" "$qmvrun" elsewhere
    expect_eq "elsewhere: the other program keeps the focus" "$(cat "$work/elsewhere.focus" 2>/dev/null)" kept
}
# The cases are independent: they run side by side.
cases=(keys_case box_case player_case)
command -v xmessage >/dev/null 2>&1 && cases+=(elsewhere_case)
xvfb_side_by_side "${cases[@]}"
exit $fail
