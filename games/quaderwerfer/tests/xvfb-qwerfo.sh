# Sourced by the inner scripts of the Qwerfo X checks after $XVFB_GAMES: the
# game fills the 800 x 600 screen, its board of 30 x 30 cells at (220, 120).
# (The outer scripts source it too, for qw_slot.)
# qw_slot FILE SCORE: a saved game of 5 colours whose field is full but for the
# left lane's cell of row 5, no two touching bricks alike; every lane holds
# colour 5, so the shot into that cell ends the game.
qw_slot() {
    python3 - "$@" <<'PY'
import struct, sys
board = bytearray(432)
for x in range(1, 11):
    for y in range(1, 11):
        if (x, y) != (1, 5):
            struct.pack_into("<bBB", board, 36 * x + 3 * y, 1 + x % 2 + 2 * (y % 2), 0, 1)
open(sys.argv[1], "wb").write(bytes(board) + bytes([5] * 160) + struct.pack("<ii", int(sys.argv[2]), 0))
PY
}
# cell_at X Y: "#RRGGBB" at the middle of board cell (X, Y)
cell_at() { probe $((160 + 30 * $1 + 75)) $((60 + 30 * $2 + 75)); }
# asset_hex FILE X Y: "#RRGGBB" of one pixel of a picture
asset_hex() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
_cell_is() { [ "$(cell_at "$1" "$2")" = "$3" ]; }
# until_cell X Y COLOUR: until board cell (X, Y) shows COLOUR
until_cell() { until_ok -- _cell_is "$@"; }
# game_windows: the visible windows called "Quaderwerfer" (the splash and the boxes)
game_windows() { windows '^Quaderwerfer$'; }
# boxes: those other than the 502 x 377 splash
boxes() {
    local w
    for w in $(game_windows); do xdotool getwindowgeometry "$w" | grep -q 'Geometry: 502x377' || echo "$w"; done
}
_count_at_least() { [ "$(windows "$1" | wc -l)" -ge "$2" ]; }
# wait_count NAME COUNT: until that many visible windows have the name
wait_count() { until_ok -- _count_at_least "$@"; }
# The splash, a window of the game's name, shows before the game window and
# leaves it after a click or five seconds.
# splash_or_board BRICK: until the splash's first brick shows at (208, 350) or
# the game window's start pattern, colour 1 at (4, 5) in the colour BRICK
_splash_or_board() { _probe_is 208 350 "#DC2828" || _cell_is 4 5 "$1"; }
splash_or_board() { until_ok -- _splash_or_board "$1"; }
# past_splash BRICK: a click leads past the splash once it shows; waits for the
# start pattern
past_splash() {
    splash_or_board "$1" || return 1
    xdotool mousemove 400 300 click 1
    until_cell 4 5 "$1"
}
# new_box KNOWN: prints the first visible "Quaderwerfer" window not in the list KNOWN
_new_box() { found=$(game_windows | grep -vxF -f <(tr ' ' '\n' <<< "$1" | grep .) | head -1); [ -n "$found" ]; }
new_box() {
    local found=
    until_ok -- _new_box "$1" || return 1
    echo "$found"
}
# quit FILE: the quit button; the exit code into FILE
quit() {
    xdotool mousemove 670 420 click 1
    wait_exit $pid "$1"
}
