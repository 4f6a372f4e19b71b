#!/bin/bash
# Runs the real Zapfblit under Xvfb: the window shows, a left click places a
# figure, and the Language menu switches between the two shipped files.
# Exit 77 (skipped) when Xvfb or the helpers are missing.
set -u
PROGRAM=${1:?usage: xvfb_check.sh PATH_TO_Zapfblit [SHOT_FOLDER]}
SHOTS=${2:-}

if [ "${ZAPF_XVFB_INNER:-}" != 1 ]; then
    for tool in Xvfb xdotool import convert compare timeout; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not installed"; exit 77; }
    done
    WORK=$(mktemp -d)
    XPID=
    trap '[ -n "$XPID" ] && kill $XPID 2>/dev/null; rm -rf "$WORK"' EXIT
    # Xvfb picks a free display itself and writes its number to fd 3.
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
    XPID=$!
    for _ in $(seq 1 100); do
        [ -s "$WORK/display" ] && break
        kill -0 $XPID 2>/dev/null || { echo "SKIP: Xvfb does not start"; exit 77; }
        sleep 0.1
    done
    [ -s "$WORK/display" ] || { echo "FAIL: Xvfb gave no display"; exit 1; }
    export DISPLAY=":$(head -1 "$WORK/display")"
    export ZAPF_XVFB_INNER=1 ZAPF_WORK="$WORK" HOME="$WORK/home"
    export XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
    export XDG_RUNTIME_DIR="$WORK/run" QMV_AUDIO=null
    unset QT_QPA_PLATFORM
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    timeout -k 5 90 "$0" "$PROGRAM" "$SHOTS"
    rc=$?
    [ $rc = 124 ] && echo "FAIL: timed out"
    exit $rc
fi

fail() { echo "FAIL: $*"; exit 1; }

"$PROGRAM" >"$ZAPF_WORK/log" 2>&1 &
PID=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT

WIN=
for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --name '^Zapfblitz!$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" = 441 ]; then WIN=$w; break 2; fi
    done
    kill -0 $PID 2>/dev/null || fail "the program ended: $(cat "$ZAPF_WORK/log")"
    sleep 0.1
done
[ -n "$WIN" ] || fail "no 441 pixels wide main window"
sleep 0.5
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
# Pixels that differ between two shots inside a rectangle W H X Y.
diff_pixels() {
    convert "$ZAPF_WORK/$1.png" -crop "$3x$4+$5+$6" +repage "$ZAPF_WORK/a.png"
    convert "$ZAPF_WORK/$2.png" -crop "$3x$4+$5+$6" +repage "$ZAPF_WORK/b.png"
    compare -metric AE "$ZAPF_WORK/a.png" "$ZAPF_WORK/b.png" null: 2>&1 | cut -d' ' -f1
}

xdotool mousemove $((FX + 100)) $((FY + 100))
sleep 0.4
shot start
[ "$(filled_cells start)" = 0 ] || fail "the field should start empty"

xdotool click 1
sleep 0.4
xdotool mousemove $((X + 400)) $((Y + MENU_H + 280))
# The placement plays its sound to the end first; give a loaded machine time.
for _ in $(seq 1 15); do
    sleep 0.4
    shot placed
    n=$(filled_cells placed)
    [ "$n" = 4 ] && break
done
[ "$n" = 4 ] || fail "one figure should fill 4 cells, found $n"

# Options menu: the third title of the menu bar; find the titles by their dark text pixels.
ROW=$((Y + MENU_H / 2))
TITLES=$(convert "$ZAPF_WORK/placed.png" -crop "441x1+$X+$ROW" +repage -depth 8 txt:- |
    awk -F'[,: ()]+' 'NR > 1 { dark = ($3 + $4 + $5) < 300; if (dark) { if (!seen || $1 - last > 12) { n++; start[n] = $1 } last = $1; seen = 1 } }
                       END { for (i = 1; i <= n; i++) printf "%d ", start[i] }')
set -- $TITLES
[ $# -ge 3 ] || fail "menu titles not found ($TITLES)"
# Visible windows of the program other than those listed in $1, as "id x y w h".
popups() {
    for w in $(xdotool search --onlyvisible --pid $PID 2>/dev/null); do
        case " $1 " in *" $w "*) continue ;; esac
        eval "$(xdotool getwindowgeometry --shell "$w")"
        echo "$w $X $Y $WIDTH $HEIGHT"
    done
}
MAINX=$X MAINY=$Y
KNOWN=$(xdotool search --onlyvisible --pid $PID | tr '\n' ' ')
xdotool mousemove $((MAINX + $3 + 10)) $ROW click 1
sleep 0.5
shot menu
read -r P1 P1X P1Y P1W P1H <<<"$(popups "$KNOWN" | head -1)"
[ -n "${P1:-}" ] || fail "the Options menu did not open"
# Marbled, Sound On, Language: the third of three equal rows
xdotool mousemove $((P1X + P1W / 2)) $((P1Y + P1H * 5 / 6)) click 1
sleep 0.5
shot submenu
read -r P2 P2X P2Y P2W P2H <<<"$(popups "$KNOWN $P1" | head -1)"
[ -n "${P2:-}" ] || fail "the Language menu did not open"
# Deutsch, English: the second row
xdotool mousemove $((P2X + P2W / 2)) $((P2Y + P2H * 3 / 4))
sleep 0.3
xdotool click 1
sleep 0.5
X=$MAINX Y=$MAINY
xdotool mousemove $((X + 400)) $((Y + MENU_H + 280))
sleep 0.3
shot english

[ -z "$(popups "$KNOWN")" ] || fail "a menu or window is still open"
grep -rqsE '"Language" 1$' "$XDG_CONFIG_HOME" || fail "Language 1 not stored in the registry"
changed=$(diff_pixels placed english 100 16 $((X + 324 + 14)) $((Y + MENU_H + 6)))
[ "${changed:-0}" -gt 20 ] || fail "the Next label did not change ($changed pixels)"
kill -0 $PID || fail "the program ended"
echo "PASS"
exit 0
