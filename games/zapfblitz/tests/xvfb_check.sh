#!/bin/bash
# Runs the real Zapfblit under Xvfb: the window shows, a left click places a
# figure, and the Language menu switches between the two shipped files.
# With --owner first, under a window manager (openbox): the quit question,
# asked when the window manager closes the main window, stays in front with the
# keys after a click on the main window (its owner); Escape and the window
# manager's close leave it open, as a Yes/No box is answered by its buttons
# only, and N (No) answers it; the program goes on.
# Exit 77 (skipped) when Xvfb or the helpers are missing.
set -u
MODE=play
if [ "${1:-}" = --owner ]; then MODE=owner; shift; fi
PROGRAM=${1:?usage: xvfb_check.sh [--owner] PATH_TO_Zapfblit [SHOT_FOLDER]}
SHOTS=${2:-}

if [ "${ZAPF_XVFB_INNER:-}" != 1 ]; then
    source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
    source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
    game_need compare timeout
    [ "$MODE" = owner ] && game_need openbox wmctrl xprop xwininfo
    xvfb_setup "$PROGRAM"
    export ZAPF_XVFB_INNER=1 ZAPF_WORK="$work" ZAPF_MODE=$MODE
    xvfb_exec 150 800x600x24 bash "$0" "$PROGRAM" "$SHOTS"
    rc=$?
    [ $rc = 124 ] && echo "FAIL: timed out"
    exit $rc
fi
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
fail() { echo "FAIL: $*"; exit 1; }
if [ "$ZAPF_MODE" = owner ]; then wm_start || fail "no window manager"; fi

"$PROGRAM" >"$ZAPF_WORK/log" 2>&1 &
PID=$! pid=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT

main_window() {
    local w
    for w in $(windows '^Zapfblitz!$'); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" = 441 ] && { WIN=$w; return 0; }
    done
    kill -0 $PID 2>/dev/null || fail "the program ended: $(cat "$ZAPF_WORK/log")"
    return 1
}
WIN=
until_ok -- main_window || fail "no 441 pixels wide main window"
if [ "$ZAPF_MODE" = owner ]; then
    until_ok -- eval '[ "$(xdotool getactivewindow 2>/dev/null)" = "$WIN" ]' || fail "the main window never takes the focus"
    wmctrl -i -c "$WIN"
    box=$(wait_window '^Zapfblitz!$' "$WIN") || fail "no quit question"
    until_ok -- keeps_front "$box" || fail "the quit question never came in front"
    eval "$(client_geometry "$WIN")"
    owner_click $((X + 200)) $((Y + 200))
    keeps_front "$box" || fail "behind its owner after a click on it: top $(top_window), focus $(xdotool getactivewindow)"
    xdotool key Escape
    wmctrl -i -c "$box"
    xdotool key Escape
    sleep "$(scaled 2)"
    keeps_front "$box" || fail "Escape or the window manager's close answered the quit question"
    xdotool key n
    until_ok -- _gone "$box" || fail "N did not reach the quit question"
    kill -0 $PID 2>/dev/null || fail "the program ended on No"
    echo "PASS"
    exit 0
fi
MENU_H=$((HEIGHT - 324))
FX=$((X + 2))
FY=$((Y + MENU_H + 2))

shot() {  # shot NAME: whole screen to $ZAPF_WORK/NAME.png
    import -window root "$ZAPF_WORK/$1.png"
    [ -n "$SHOTS" ] && cp "$ZAPF_WORK/$1.png" "$SHOTS/"
}
# Cells whose inside (12, 12) is not the empty grey.
filled_cells() {
    convert "$ZAPF_WORK/$1.png" -crop "320x320+$FX+$FY" +repage -depth 8 txt:- |
        awk -F'[,: ()]+' 'NR > 1 && $1 % 40 == 12 && $2 % 40 == 12 && !($3 == 192 && $4 == 192 && $5 == 192) { n++ }
                           END { print n + 0 }'
}
# filled NAME COUNT: a shot into NAME whose field has COUNT cells filled
filled() { shot "$1"; n=$(filled_cells "$1"); [ "$n" = "$2" ]; }
# Pixels that differ between two shots inside a rectangle W H X Y.
diff_pixels() {
    convert "$ZAPF_WORK/$1.png" -crop "$3x$4+$5+$6" +repage "$ZAPF_WORK/a.png"
    convert "$ZAPF_WORK/$2.png" -crop "$3x$4+$5+$6" +repage "$ZAPF_WORK/b.png"
    compare -metric AE "$ZAPF_WORK/a.png" "$ZAPF_WORK/b.png" null: 2>&1 | cut -d' ' -f1
}

# the field drawn, every cell empty
xdotool mousemove $((FX + 100)) $((FY + 100))
until_ok -- filled start 0 || fail "the field should start empty, found $n filled cells"

xdotool click 1
xdotool mousemove $((X + 400)) $((Y + MENU_H + 280))
# The placement plays its sound to the end first.
until_ok -- filled placed 4 || fail "one figure should fill 4 cells, found $n"

# Options menu: the third title of the menu bar; find the titles by their dark text pixels.
ROW=$((Y + MENU_H / 2))
TITLES=$(convert "$ZAPF_WORK/placed.png" -crop "441x1+$X+$ROW" +repage -depth 8 txt:- |
    awk -F'[,: ()]+' 'NR > 1 { dark = ($3 + $4 + $5) < 300; if (dark) { if (!seen || $1 - last > 12) { n++; start[n] = $1 } last = $1; seen = 1 } }
                       END { for (i = 1; i <= n; i++) printf "%d ", start[i] }')
set -- $TITLES
[ $# -ge 3 ] || fail "menu titles not found ($TITLES)"
MAINX=$X MAINY=$Y
KNOWN=$(xdotool search --onlyvisible --pid $PID | tr '\n' ' ')
xdotool mousemove $((MAINX + $3 + 10)) $ROW click 1
P1=$(wait_menu "$KNOWN") || fail "the Options menu did not open"
read -r P1 P1X P1Y P1W P1H <<<"$(popups "$KNOWN" | grep "^$P1 ")"
shot menu
# Marbled, Sound On, Language: the third of three equal rows
xdotool mousemove $((P1X + P1W / 2)) $((P1Y + P1H * 5 / 6)) click 1
P2=$(wait_menu "$KNOWN $P1") || fail "the Language menu did not open"
read -r P2 P2X P2Y P2W P2H <<<"$(popups "$KNOWN $P1" | grep "^$P2 ")"
shot submenu
# Deutsch, English: the second row
xdotool mousemove $((P2X + P2W / 2)) $((P2Y + P2H * 3 / 4))
xdotool click 1
X=$MAINX Y=$MAINY
xdotool mousemove $((X + 400)) $((Y + MENU_H + 280))
no_menu() { [ -z "$(popups "$KNOWN")" ]; }
until_ok -- no_menu || fail "a menu or window is still open"
stored() { grep -rqsE '"Language" 1$' "$XDG_CONFIG_HOME"; }
until_ok -- stored || fail "Language 1 not stored in the registry"
# the Next label in English
relabelled() { shot english; changed=$(diff_pixels placed english 100 16 $((X + 324 + 14)) $((Y + MENU_H + 6))); [ "${changed:-0}" -gt 20 ]; }
changed=
until_ok -- relabelled || fail "the Next label did not change ($changed pixels)"
kill -0 $PID || fail "the program ended"
echo "PASS"
exit 0
