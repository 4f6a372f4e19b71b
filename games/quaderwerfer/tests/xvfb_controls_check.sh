#!/bin/bash
# Qwerfo under Xvfb, full screen: the windows without a cancel button (name
# entry, hall of fame, options) stay open on Escape, as the Windows forms do,
# and the options window's language list, without the focus, lets the wheel
# pass. A game one step from its end (score 100) waits in slot 1: the name
# typed in small letters is stored in capitals after Escape and Enter, and the
# language stays English after a wheel turn over the list. The new-game
# question of the English game answers with Yes and No. Then a game ending
# with 0 points: its game-over window stays on Shift, an arrow and F5 (keys
# that type no character) and goes on a letter.
# Exit 77 (skipped) when Xvfb or the X tools are missing. QWERFO_SHOTS=DIR keeps screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need python3 xclip
xvfb_setup "$program"
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
data="$XDG_DATA_HOME/qmv/Qwerfo"
mkdir -p "$data"
# slot 1 of 7 colours: the centre's outer ring filled with alternating colours
# (every lane blocked, no group), with the score given
ending() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
board = bytearray(432)
for x in range(1, 11):
    for y in range(1, 11):
        if x in (1, 10) or y in (1, 10):
            board[36 * x + 3 * y] = (x + y) % 2 + 1
nexts = bytes(i % 7 + 1 for i in range(160))
open(sys.argv[1], "wb").write(bytes(board) + nexts + struct.pack("<ii", int(sys.argv[2]), 1))
PY
}
ending "$data/qw.g31" 100
ending "$work/ending.g31" 0
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; data="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
# stays NAME TAG: after a settling wait a window of that name still shows
stays() {
    sleep "$(scaled 1)"
    [ -n "$(windows "$1")" ] && echo "$2 stays" >> "$out/seen" || echo "$2 closed" >> "$out/seen"
}
"$program" >"$out/log" 2>&1 & pid=$!
# the step after loading ends the game: the name entry comes over the splash
entry=$(wait_window '^Good work!$') || { echo "no name entry"; exit 1; }
xdotool windowfocus --sync "$entry"
xdotool type abc
xdotool key Escape
stays '^Good work!$' "name entry"
xdotool windowfocus --sync "$entry" 2>/dev/null
xdotool key Return
wait_window '^Hall Of Fame$' >/dev/null || { echo "no hall of fame"; exit 1; }
xdotool key Escape
stays '^Hall Of Fame$' "hall of fame"
import -window root "$out/hall.png"
xdotool mousemove 20 20 click 1            # its close button
wait_no_window '^Hall Of Fame$' || { echo "the hall of fame stays"; exit 1; }
brick=$(asset_hex "$(dirname "$program")/red_bricks.bmp" 15 15)
past_splash "$brick" || { echo "no start pattern"; exit 1; }
known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
xdotool mousemove 595 495 click 1          # options corner
options=$(new_box "$known") || { echo "no options window"; exit 1; }
sleep "$(scaled 1)"
xdotool mousemove 370 312                  # over the language list at (300, 300)
xdotool click 5
xdotool key Escape
stays '^Quaderwerfer$' "options"
import -window root "$out/options.png"
xdotool mousemove 20 20 click 1            # its close button
until_ok -- _gone "$options" || { echo "the options window stays"; exit 1; }
known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
xdotool mousemove 205 105 click 1          # new-game corner
question=$(new_box "$known") || { echo "no new-game question"; exit 1; }
box_text "$question" "$out/question.txt" || echo "the question gave no text" >> "$out/seen"
quit "$out/exit"
cp "$out/ending.g31" "$data/qw.g31"
"$program" >>"$out/log" 2>&1 & pid=$!
over=$(wait_window '^Good work!$') || { echo "no game-over window"; exit 1; }
xdotool windowfocus --sync "$over"
xdotool key shift Right F5
stays '^Good work!$' "game over"
xdotool windowfocus --sync "$over" 2>/dev/null
xdotool key x
wait_no_window '^Good work!$' && echo "game over closed" >> "$out/seen"
brick=$(asset_hex "$(dirname "$program")/red_bricks.bmp" 15 15)
past_splash "$brick" || { echo "no start pattern after the game over"; exit 1; }
quit "$out/exit2"
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" "$data" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" "$work/seen" 2>/dev/null; exit 1; }
cat "$work/xlog"
# "name score" of place 1 of the seven-colour table in the written file
place1() {
    python3 - "$data/Qwerfo.hig" <<'PY'
import struct, sys
length, name, _pad, score = struct.unpack_from("<B100s3si", open(sys.argv[1], "rb").read(), 108 * 11)
print(name[:length].decode("cp1252"), score)
PY
}
expect_eq "Escape on the three windows, keys on the game over" "$(tr '\n' ',' < "$work/seen")" \
    "name entry stays,hall of fame stays,options stays,game over stays,game over closed,"
expect_eq "the name stored in capitals" "$(place1)" "ABC 100"
expect_eq "the language after the wheel" "$(grep -a '^LangFile=' "$XDG_DATA_HOME/qmv/windows/qw15.ini" | tr -d '\r')" "LangFile=0"
expect_eq "the question's buttons" "$(sed -n 6p "$work/question.txt")" "Yes   No"
expect_eq "exit code" "$(cat "$work/exit")" 0
expect_eq "exit code after the game over" "$(cat "$work/exit2")" 0
exit $fail
