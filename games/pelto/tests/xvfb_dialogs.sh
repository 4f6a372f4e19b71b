#!/bin/bash
# The English Pelto under Xvfb, once alone and once under a window manager
# (openbox): the main window, the control-keys dialog, and at the end of a
# game in the 5 x 15 well the name prompt and the high-score table stand
# centred on the 1024 x 768 screen with the frame they were given; a wheel
# turn over a key list without the focus changes nothing: OK keeps "Move
# right" on the right arrow, written at exit.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"
game_need openbox wmctrl xprop
registry="$XDG_CONFIG_HOME/qmv/registry"
source "$PELTO_X_HELPERS"
settings_file "$registry/HKEY_CURRENT_USER.reg" \
    ColNumber=5 RowNumber=15 NumOfBlock=1 NumOfColor=7 BlockWidth=26 BlockHeight=22 StartLevel=1 \
    BlockPicture=1 GameMode=3 FastDropping=1 SoundOn=0 MusicOn=0 ShowNext=1 InnerMode=1 OuterMode=1 \
    InnerColor=0 OuterColor=8421504 InnerTile=0 OuterTile=0 LeftKey=37 RightKey=39 DropKey=40 \
    RColorKey=38 RBlockKey=32

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"; registry="$3"; wm="$4"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"
[ "$wm" = alone ] || wm_start || { echo "no window manager" >> "$out/program.log"; exit 1; }
# centred WINDOW: its frame stands in the middle of the 1024 x 768 screen
centred() {
    local g x y w h
    g=$(outer_geometry "$1"); x=${g%%,*}; y=${g#*,}; y=${y%% *}; w=${g##* }; h=${w#*x}; w=${w%x*}
    [ "$x" = $(((1024 - w) / 2)) ] && [ "$y" = $(((768 - h) / 2)) ]
}
framed() { [ "$wm" = alone ] || xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
"$program" >>"$out/program.log" 2>&1 & pid=$!
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
until_ok -- framed "$win"
until_ok -- centred "$win" || true
echo "main $(outer_geometry "$win")" >> "$out/$wm.geometry"
menu o c || { echo "no keys menu" >> "$out/program.log"; kill $pid; exit 1; }
keys=$(wait_window '^Set Control Keys$') || { echo "no keys dialog" >> "$out/program.log"; kill $pid; exit 1; }
until_ok -- framed "$keys"
until_ok -- centred "$keys" || true
echo "keys $(outer_geometry "$keys")" >> "$out/$wm.geometry"
import -window root "$out/$wm-keys.png"
# the second list ("Move right"), below the focused first one
eval "$(client_geometry "$keys")"
xdotool mousemove $((X + WIDTH - 70)) $((Y + 49))
xdotool click 5
sleep "$(scaled 1)"
xdotool windowfocus --sync "$keys" 2>/dev/null
xdotool key Return
wait_no_window '^Set Control Keys$' || { echo "the keys dialog stays" >> "$out/program.log"; kill $pid; exit 1; }
# one-cell blocks dropped into the middle column until the name prompt comes
xdotool windowfocus --sync "$win"
xdotool key F2
drop() { xdotool key Down; sleep 0.2; [ -n "$(windows '^High Scores$')" ]; }
until_ok -- drop || { echo "no game over" >> "$out/program.log"; kill $pid; exit 1; }
prompt=$(wait_window '^High Scores$')
until_ok -- framed "$prompt"
until_ok -- centred "$prompt" || true
echo "prompt $(outer_geometry "$prompt")" >> "$out/$wm.geometry"
xdotool windowfocus --sync "$prompt" 2>/dev/null
xdotool type Anna
xdotool key Return
until_ok -- _gone "$prompt"
table=$(wait_window '^High Scores$') || { echo "no table" >> "$out/program.log"; kill $pid; exit 1; }
until_ok -- framed "$table"
until_ok -- centred "$table" || true
echo "table $(outer_geometry "$table")" >> "$out/$wm.geometry"
import -window root "$out/$wm-table.png"
xdotool windowfocus --sync "$table" 2>/dev/null
xdotool key Return
wait_no_window '^High Scores$' || { echo "the table stays" >> "$out/program.log"; kill $pid; exit 1; }
finish "$wm"
grep '^D "RightKey"' "$registry/HKEY_CURRENT_USER.reg" > "$out/$wm.written"
grep '^S "Name11"' "$registry/HKEY_CURRENT_USER.reg" > "$out/$wm.name"
touch "$out/$wm.done"
INNER

for wm in alone openbox; do
    XVFB_SECONDS=120 xvfb_run_inner "$wm.done" "$work" "$program" "$registry" "$wm"
done

# centred_form "X,Y WxH": the same size centred on the screen
centred_form() { local w=${1##* } h; h=${w#*x}; w=${w%x*}; echo "$(((1024 - w) / 2)),$(((768 - h) / 2)) ${w}x$h"; }
for wm in alone openbox; do
    for what in main keys prompt table; do
        geometry=$(sed -n "s/^$what //p" "$work/$wm.geometry")
        expect_eq "$wm: $what centred" "$geometry" "$(centred_form "$geometry")"
    done
    expect_eq "$wm: exit code" "$(cat "$work/$wm.exit")" 0
    expect_eq "$wm: the wheel left the right key" "$(cat "$work/$wm.written")" 'D "RightKey" 39'
    expect_eq "$wm: the name in place 1" "$(cat "$work/$wm.name")" 'S "Name11" "Anna"'
done
[ $fail = 0 ] || cat "$work/program.log"
exit $fail
