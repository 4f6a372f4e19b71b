#!/bin/bash
# A text that comes from the user's files and looks like markup is shown as it
# stands, as the Windows controls show it: a name of Pelto's high-score table,
# "<font color=#FF00FF>Lila</font>" from the registry, shows its letters and
# no purple. Argument: the program. Exits 77 (skipped) when Xvfb or the X
# tools are missing. QMVRUN_SHOTS=DIR keeps the screenshot.
set -u
program="$1"
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
xvfb_setup "$program"
markup='<font color=#FF00FF>Lila</font>'
# the markup in the second row of each table
mkdir -p "$XDG_CONFIG_HOME/qmv/registry"
{
    echo 'QMV registry 1'
    echo 'K "Software\\Morvenholt\\Pelto2000"'
    for m in 1 2 3 4 5; do
        echo "S \"Name${m}1\" \"Anna\""
        echo "S \"Score${m}1\" \"500\""
        echo "S \"Name${m}2\" \"$markup\""
        echo "S \"Score${m}2\" \"400\""
    done
} > "$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
"$program" >"$out/program.log" 2>&1 & pid=$!
win=$(wait_window '^Pelto 2000$') || exit 1
xdotool windowfocus --sync "$win"
known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
xdotool key alt+g
wait_menu "$known" >/dev/null || exit 1
xdotool key h                            # High Scores...
table=$(wait_window '^High Scores$') || exit 1
sleep "$(scaled 1)"
eval "$(client_geometry "$table")"
import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$out/table.png"
convert "$out/table.png" -fx "r<0.3&&g<0.3&&b<0.3" -format "%[fx:int(mean*w*h)]" info: > "$out/dark"
convert "$out/table.png" -fx "r>0.8&&g<0.3&&b>0.8" -format "%[fx:int(mean*w*h)]" info: > "$out/purple"
kill $pid
touch "$out/done"
INNER
XVFB_SCREEN=800x600x24 xvfb_run_inner done "$work" "$program"
expect_gt "the table shows its letters" "$(cat "$work/dark")" 20
expect_eq "the name that looks like markup is not rendered" "$(cat "$work/purple")" 0
exit $fail
