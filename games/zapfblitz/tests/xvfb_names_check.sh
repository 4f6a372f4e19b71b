#!/bin/bash
# Two copies of Zapfblit under Xvfb on one score file whose ten scores are -1,
# so a game ended at once (Game, End game, Yes) earns a place: the first copy
# enters a name of 62 characters, the second, which read the table before
# that, "Bob". The file keeps both entries, the long name whole (124
# hexadecimal characters on its line): the name box sets no limit below what
# the file holds, and a copy that saves adds its entry to the table the file
# holds then.
# Exit 77 (skipped) when Xvfb or the helpers are missing.
set -u
program="${1:?usage: xvfb_names_check.sh PATH_TO_Zapfblit}"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xwininfo
xvfb_setup "$program"
# Ten entries with no name and the score -1 (the coded "-1" is 77C4).
scores="$work/data/qmv/Zapfblit/hiscore.res"
mkdir -p "$(dirname "$scores")"
for i in 1 2 3 4 5 6 7 8 9 10; do printf '\r\n77C4\r\n'; done > "$scores"
game_as_nobody "$work/data" "$work/config" "$work/home"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
# main_of PID: that copy's main window, once it shows at its width.
main_of() {
    local w X Y WIDTH HEIGHT SCREEN
    for w in $(xdotool search --all --onlyvisible --pid "$1" --name '^Zapfblitz!$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" = 441 ] && { echo "$w"; return 0; }
    done
    return 1
}
_window_of() { found=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | grep -vx "${3:-none}" | head -1); [ -n "$found" ]; }
# _window_of PID TITLE [EXCEPT]: a visible window of that copy with that title into $found.
# end_game PID NAME: Game, End game, Yes; NAME typed into the name window;
# done once the high-score window shows (the table is saved before it).
end_game() {
    local p=$1 main found X Y WIDTH HEIGHT SCREEN known
    pid=$p
    until_ok -- main_of "$p" >/dev/null || return 1
    main=$(main_of "$p")
    # both copies stand in one place: this one on top
    xdotool windowraise "$main" windowfocus --sync "$main" 2>/dev/null
    eval "$(client_geometry "$main")"
    known=$(xdotool search --onlyvisible --pid "$p" | tr '\n' ' ')
    # "Game", the first title of the menu bar
    xdotool mousemove $((X + 16)) $((Y + (HEIGHT - 324) / 2)) click 1
    wait_menu "$known" >/dev/null || return 2
    # "New game" is disabled while a game runs: the first Down reaches "End game"
    xdotool key Down Return
    until_ok -- _window_of "$p" '^Zapfblitz!$' "$main" || return 3
    xdotool windowfocus --sync "$found" 2>/dev/null
    # Yes, the box's default button
    xdotool key Return
    until_ok -- _window_of "$p" '^(Bitte Namen eingeben|Enter your name)$' || return 4
    xdotool windowfocus --sync "$found" 2>/dev/null
    xdotool type --delay 10 "$2"
    xdotool key Return
    until_ok -- _window_of "$p" '^(Bestenliste|High Scores)$' || return 5
}
game_start "$program" "$out/first.log"; first=$pid
game_start "$program" "$out/second.log"; second=$pid
until_ok -- main_of "$first" >/dev/null && until_ok -- main_of "$second" >/dev/null || exit 1
end_game "$first" "$(printf 'abcdefghij%.0s' 1 2 3 4 5 6)ab"; echo "first $?" >> "$out/steps"
cp "$XDG_DATA_HOME/qmv/Zapfblit/hiscore.res" "$out/after-first"
end_game "$second" Bob; echo "second $?" >> "$out/steps"
kill "$first" "$second"
echo done > "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 90 800x600x24 "$work/inner.sh" "$program" "$work" >"$work/run" 2>&1
[ -f "$work/done" ] || { echo "FAIL: the run did not end"; cat "$work/run"; exit 1; }
expect_eq "both copies reach the high-score window" "$(tr '\n' ' ' < "$work/steps")" "first 0 second 0 "
first_line() { tr -d '\r' < "$1" | awk 'NR == 1 { print length($0) }'; }
expect_eq "the first copy stores its 62 characters whole" "$(first_line "$work/after-first")" 124
lines=$(tr -d '\r' < "$scores" | awk 'NR == 1 || NR == 3 { printf "%s ", (length($0) > 8 ? length($0) : $0) }')
# "Bob" codes as 18E697
expect_eq "the second copy keeps the first one's entry and adds Bob" "$lines" "124 18E697 "
exit $fail
