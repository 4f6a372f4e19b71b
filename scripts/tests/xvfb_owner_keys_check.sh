#!/bin/bash
# Without a window manager, a modal window that closes hands the keyboard back
# to its owner, as Windows activates the owner of an owned window that closes;
# the pointer rests outside every window, where the keys would reach nothing.
# Pelto under Xvfb, a table of cases: the window that closes, the keys that
# close it, and where the keys typed next go.
#   keys dialog  "Set Control Keys", Return: Alt+G opens the main window's menu
#   box          the question of "Clear high scores", N (No): Space presses the
#                focused button of the table, the box's owner, and the question
#                shows again
# Argument: the program. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
xvfb_setup "$program"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"; case="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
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
_focus_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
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
for case in keys box; do
    XVFB_SCREEN=800x600x24 xvfb_run_inner "$case.done" "$work" "$program" "$case"
    expect_eq "$case: the owner has the focus" "$(cat "$work/$case.focus" 2>/dev/null)" owner
    expect_eq "$case: the next keys reach it" "$(cat "$work/$case.after" 2>/dev/null)" opened
done
exit $fail
