#!/bin/bash
# The English Pelto under Xvfb with settings no command of the game makes held
# in the registry (skin 9, block count 200, game mode 7, keys outside the key
# lists, a black well): F2 starts a game whose falling block shows in the
# well, and the exit writes the defaults back. Then a run under a
# file-size limit smaller than the registry file: the exit reports the settings
# it could not write ("File too large") in one box, the program ends with 0,
# the registry file is as it was and no temporary file is left beside it.
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"
game_need xclip
registry="$XDG_CONFIG_HOME/qmv/registry"
source "$PELTO_X_HELPERS"
settings_file "$registry/HKEY_CURRENT_USER.reg" \
    ColNumber=9 RowNumber=17 NumOfBlock=200 NumOfColor=7 BlockWidth=26 BlockHeight=22 StartLevel=1 \
    BlockPicture=9 GameMode=7 FastDropping=1 SoundOn=1 MusicOn=0 ShowNext=1 InnerMode=1 OuterMode=1 \
    InnerColor=0 OuterColor=8421504 InnerTile=0 OuterTile=0 LeftKey=0 RightKey=1234 DropKey=40 \
    RColorKey=38 RBlockKey=32

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"; registry="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"

# Run 1: the held settings play.
"$program" >>"$out/program.log" 2>&1 & pid=$!
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
# the 9 x 17 well of 26 x 22 cells at (191, 11) of the client area, where a
# block stays once it has entered
falling() { n=$(coloured $((cx + 191)) $((cy + 11)) 234 374); [ "${n:-0}" -gt 200 ]; }
n=0
xdotool key F2
until_ok -- falling
# F3 pauses the game at once (the game runs on by its own clock while the
# check is slow), before the menu: its drops and landings take no input
xdotool key F3
import -window root "$out/falling.png"
echo "${n:-0}" > "$out/coloured"
finish run1
grep '^D "\(BlockPicture\|NumOfBlock\|GameMode\|LeftKey\|RightKey\)"' "$registry/HKEY_CURRENT_USER.reg" | sort > "$out/written"

# Run 2: a file-size limit below the registry file's size.
{ echo 'K "Software\\Filler"'; printf 'S "Text" "%s"\n' "$(head -c 20000 /dev/zero | tr '\0' x)"; } >> "$registry/HKEY_CURRENT_USER.reg"
md5sum < "$registry/HKEY_CURRENT_USER.reg" > "$out/before.md5"
( ulimit -f 8; exec "$program" ) >>"$out/program.log" 2>&1 & pid=$!
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
finish run2 limit
md5sum < "$registry/HKEY_CURRENT_USER.reg" > "$out/after.md5"
ls -A "$registry" > "$out/left"
touch "$out/done"
INNER

XVFB_SECONDS=160 xvfb_run_inner done "$work" "$program" "$registry"

expect_gt "a falling block shows in the well" "$(cat "$work/coloured")" 200
expect_eq "run 1 exit code" "$(cat "$work/run1.exit")" 0
expect_eq "the defaults are written back" "$(cat "$work/written" | tr '\n' ' ')" \
    'D "BlockPicture" 1 D "GameMode" 3 D "LeftKey" 37 D "NumOfBlock" 5 D "RightKey" 39 '
file="$registry/HKEY_CURRENT_USER.reg"
expect_eq "the limit is told with file and cause" \
    "$(grep -cxF "Cannot save settings and high scores to $file: File too large" "$work/limit.txt")" 1
expect_eq "run 2 exit code" "$(cat "$work/run2.exit")" 0
expect_eq "the registry file is as it was" "$(cat "$work/after.md5")" "$(cat "$work/before.md5")"
expect_eq "no temporary file is left" "$(cat "$work/left" | tr '\n' ' ')" ".lock HKEY_CURRENT_USER.reg "
[ $fail = 0 ] || cat "$work/program.log"
if [ -n "${QMVRUN_SHOTS:-}" ]; then cp "$work"/*.txt "$QMVRUN_SHOTS"/ 2>/dev/null; fi
exit $fail
