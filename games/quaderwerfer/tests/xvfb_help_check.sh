#!/bin/bash
# Runs the real Qwerfo under Xvfb at 800 x 600 with a stand-in desktop opener
# (xdg-open first on the search path) that fails with exit 3 ("no program for
# the type") three seconds or more after it starts: the help button returns at
# once, a shot fired while the opener runs shows on screen, and when
# the opener ends the box with text 12 appears. Box texts are copied with Ctrl+C.
# QWERFO_SHOTS=DIR keeps screenshots. Exit 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip
xvfb_setup "$program"
export QWERFO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-qwerfo.sh"
assets=$(cd "$(dirname "$program")" && pwd)
mkdir -p "$work/bin"
# It ends only when the check lets it ($work/go), and not before three seconds.
cat > "$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s' "\$1" > "$work/opened"
sleep 3
while [ ! -e "$work/go" ]; do sleep 0.05; done
exit 3
OPENER
chmod +x "$work/bin/xdg-open"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; assets="$3"
unset QT_QPA_PLATFORM
export PATH="$out/bin:$PATH"
source "$XVFB_GAMES"
source "$QWERFO_X_HELPERS"
"$program" >"$out/log" 2>&1 & pid=$!
wait_window '^Quaderwerfer$' >/dev/null
# the start pattern: colour 1 at (4, 5), (3, 5) empty
past_splash "$(asset_hex "$assets/red_bricks.bmp" 15 15)"
until_cell 3 5 "#000000"
import -window root "$out/pattern.png"
base=$(game_windows | tr '\n' ' ')  # the windows of that name before any box
# the help button, then at once a shot into lane 5 from the left edge
xdotool mousemove 200 500 click 1
until_ok -- test -e "$out/opened"
xdotool mousemove 205 285 click 1
shown=
until_ok -- eval '! _cell_is 3 5 "#000000"' && shown=yes
import -window root "$out/shot.png"
echo "${shown:-no}" > "$out/shown"
[ -e "$out/opened" ] && echo yes > "$out/opener-ran"
game_windows | grep -vxF -f <(tr ' ' '\n' <<< "$base" | grep .) | wc -l > "$out/boxes-while-running"
touch "$out/go"
if box=$(new_box "$base"); then
    import -window root "$out/box.png"
    box_text "$box" "$out/box.txt"
fi
quit "$out/exit"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 800x600x24 "$work/inner.sh" "$program" "$work" "$assets" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/exit" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }

expect_eq "the opener was asked for the English help" "$(cat "$work/opened" 2>/dev/null)" "$assets/Qwerfo0.html"
expect_eq "a shot fired while the opener runs shows" "$(cat "$work/shown")" "yes"
expect_eq "no box while the opener runs" "$(cat "$work/boxes-while-running")" "0"
expect_eq "text 12 when the opener fails" "$(grep -c "The help file cannot be shown." "$work/box.txt" 2>/dev/null)" "1"
expect_eq "quit ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || { cat "$work/log"; }
exit $fail
