#!/bin/bash
# Pelto under Xvfb with the server's own key repeat: the drop key (Down) held
# in a game is one fast fall while it is held, ended once, at the release (the
# program's trace of the keys it acted on).
# The game is set to fall fast while the key is held (no whole drop per press)
# and to blocks of three cells in one colour, which vanish as they land: the
# well stays empty however long a loaded machine makes the hold, so no game
# over (and its name entry, which takes the keys) comes before the release.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
source "$(dirname "$0")/xvfb-pelto.sh"
xvfb_setup "$program"
settings_file "$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg" \
    ColNumber=9 RowNumber=17 NumOfBlock=3 NumOfColor=1 BlockWidth=26 BlockHeight=22 StartLevel=1 \
    BlockPicture=1 GameMode=2 FastDropping=0 SoundOn=1 MusicOn=0 ShowNext=1 InnerMode=1 OuterMode=1 \
    InnerColor=0 OuterColor=8421504 InnerTile=0 OuterTile=0 LeftKey=37 RightKey=39 DropKey=40 \
    RColorKey=38 RBlockKey=32

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
QMV_TRACE="$out/trace" "$program" & pid=$!
win=$(wait_window '^Pelto 2000$') || { echo "no main window"; exit 1; }
xdotool windowfocus --sync "$win"
# F2 (again until the window took it: its release traced): a game
_started() { xdotool key F2; _traced_at_least "$out/trace" keyup 113 1; }
until_ok -- _started || { echo "no game"; exit 1; }
hold_key "$out/trace" Down 40 "$out/ups"
# the fast fall at the last press before the release ("keydown 40 fast=1")
awk '/ keyup 40$/ { exit } / keydown 40 / { last = $4 } END { print last }' "$out/trace" > "$out/last_down"
end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 150 1024x768x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/trace" 2>/dev/null; exit 1; }
expect_held_once "$work/ups"
expect_eq "the held key falls fast" "$(cat "$work/last_down")" fast=1
[ $fail = 0 ] || cat "$work/trace"
exit $fail
