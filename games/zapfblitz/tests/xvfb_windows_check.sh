#!/bin/bash
# Zapfblit under Xvfb, once without and once with a window manager (openbox),
# the main window holding the focus: a language file named in other case
# (Messages.ENG) finds its help file help.eng.txt, as a folder that ignores
# case does; the high-score and about windows, whose OK is a button that takes
# no focus, stay open under Space and Escape and close by their OK; a score
# file cut short shows its missing scores empty.
# Exit 77 (skipped) when Xvfb, openbox or the helpers are missing.
set -u
program="${1:?usage: xvfb_windows_check.sh PATH_TO_Zapfblit}"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox xprop xwininfo
xvfb_setup "$program"
# The program folder with only the English language, its file named in upper case.
mkdir -p "$work/prog" "$work/bin"
cp -r "$(dirname "$program")"/. "$work/prog/"
rm -f "$work/prog"/messages.* "$work/prog"/help.*.txt
cp "$(dirname "$program")/messages.eng" "$work/prog/Messages.ENG"
cp "$(dirname "$program")/help.eng.txt" "$work/prog/help.eng.txt"
program="$work/prog/$(basename "$program")"
# The desktop's opener notes what it is asked to open.
printf '#!/bin/bash\necho "$@" >> "%s/bin/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
# The score file of one entry, Ann with 12: the second entry has no score line.
mkdir -p "$work/data/qmv/Zapfblit"
printf '1B500F\r\n6B12\r\n' > "$work/data/qmv/Zapfblit/hiscore.res"
game_as_nobody "$work/prog" "$work/bin" "$work/data" "$work/config" "$work/home"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; wm="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
export PATH="$out/bin:$PATH"
if [ "$wm" = openbox ]; then
    openbox --sm-disable >"$out/openbox.log" 2>&1 &
    wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    until_ok -- wm_up || exit 1
fi
game_start "$program" "$out/$wm.log"
main_window() {
    WIN=$(windows '^Zapfblitz!$' | head -1)
    [ -n "$WIN" ] && eval "$(client_geometry "$WIN")" && [ "$WIDTH" = 441 ]
}
WIN=
until_ok -- main_window || exit 1
xdotool windowactivate --sync "$WIN" 2>/dev/null
MX=$X MY=$Y MENU_H=$((HEIGHT - 324))
ROW=$((MY + MENU_H / 2))
# The menu titles by their dark text, once the field is drawn.
titles() {
    import -window root "$out/$wm-main.png"
    TITLES=$(convert "$out/$wm-main.png" -crop "441x1+$MX+$ROW" +repage -depth 8 txt:- |
        awk -F'[,: ()]+' 'NR > 1 { dark = ($3 + $4 + $5) < 300; if (dark) { if (!seen || $1 - last > 12) { n++; start[n] = $1 } last = $1; seen = 1 } }
                           END { for (i = 1; i <= n; i++) printf "%d ", start[i] }')
    set -- $TITLES
    [ $# -ge 4 ]
}
until_ok -- titles || exit 1
set -- $TITLES
VIEW=$((MX + $2 + 8)) HELP=$((MX + $4 + 8))
KNOWN=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
# menu X KEYS...: opens the menu at title x X and chooses by keys.
menu() {
    local x=$1
    shift
    xdotool mousemove "$x" "$ROW" click 1
    wait_menu "$KNOWN" >/dev/null || return 1
    xdotool key "$@"
}
# "Help file...": the second item of Help.
menu $HELP Down Down Return
until_ok 5 -- test -s "$out/bin/opened"
echo "$wm $(cat "$out/bin/opened" 2>/dev/null)" >> "$out/help"
# dark PNG X Y W H: the dark pixels of a rectangle of the picture PNG
dark() { convert "$1" -crop "$4x$5+$2+$3" +repage -threshold 40% -negate -format '%[fx:int(w*h*mean)]' info:; }
# text PNG X Y W H: a rectangle of the picture PNG shows dark text on a light
# ground (some dark pixels, most of them light; not a window still unpainted)
text() { local n; n=$(dark "$@"); [ "${n:-0}" -gt 0 ] && [ "$n" -lt $(($4 * $5 / 4)) ]; }
# painted W: the high-score window W in one picture of its client area: once
# the position "2" (x 4 to 36, y 36 to 51) and the first row's score (x 222 to
# 278, y 20 to 35) show in it, the dark pixels of the second row's score
# (x 222 to 278, y 36 to 51) in that same picture go into $out/score2
painted() {
    local X Y WIDTH HEIGHT
    eval "$(client_geometry "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$wm-scores.png" 2>/dev/null || return 1
    text "$out/$wm-scores.png" 4 36 32 15 && text "$out/$wm-scores.png" 222 20 56 15 || return 1
    echo "$wm $title $(dark "$out/$wm-scores.png" 222 36 56 15)" >> "$out/score2"
}
# window TITLE KEYS...: keys on the window named TITLE; "open" when it stays, then OK closes it.
window() {
    local title=$1 w X Y WIDTH HEIGHT SCREEN
    shift
    until_ok -- _first_window "^$title\$" || { echo "$wm $title none" >> "$out/windows"; return; }
    w=$found
    # the score of the second row, once the table shows (see painted)
    if [ "$title" = 'High Scores' ]; then
        until_ok -- painted "$w" || echo "$wm $title unpainted" >> "$out/score2"
    fi
    xdotool key --window "$w" "$@" 2>/dev/null || xdotool key "$@"
    sleep "$(scaled 1)"
    if _first_window "^$title\$"; then echo "$wm $title open" >> "$out/windows"; else
        echo "$wm $title closed" >> "$out/windows"; return; fi
    eval "$(client_geometry "$w")"
    # OK at the right end of the bottom panel
    xdotool mousemove $((X + WIDTH - 30)) $((Y + HEIGHT - 15)) click 1
    until_ok 10 -- _no_window "^$title\$" && echo "$wm $title ok-closes" >> "$out/windows"
}
menu $VIEW Down Return
window 'High Scores' space Escape
menu $HELP Down Return
window 'About' space Escape
kill $pid
echo done > "$out/$wm.done"
INNER
chmod +x "$work/inner.sh"
for wm in none openbox; do
    xvfb_exec 120 800x600x24 "$work/inner.sh" "$program" "$work" "$wm" >"$work/$wm.run" 2>&1
    [ -f "$work/$wm.done" ] || { echo "FAIL $wm: the run did not end"; cat "$work/$wm.run"; fail=1; continue; }
    expect_eq "$wm: Messages.ENG opens help.eng.txt" "$(grep "^$wm " "$work/help" | cut -d' ' -f2-)" \
        "$work/prog/help.eng.txt"
    for t in 'High Scores' About; do
        expect_eq "$wm: $t stays open under Space and Escape, OK closes it" \
            "$(grep "^$wm $t " "$work/windows" | cut -d' ' -f2- | sed "s/^$t //" | tr '\n' ' ')" "open ok-closes "
    done
    expect_eq "$wm: the missing score of a short file shows empty" "$(grep "^$wm High Scores " "$work/score2" | awk '{print $NF}')" "0"
    rm -f "$work/bin/opened"
done
exit $fail
