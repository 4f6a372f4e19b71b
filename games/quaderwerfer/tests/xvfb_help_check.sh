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
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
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
cell() { convert "$1" -format "%[fx:int(255*p{$((160 + 30 * $2 + 75)),$((60 + 30 * $3 + 75))}.r)],%[fx:int(255*p{$((160 + 30 * $2 + 75)),$((60 + 30 * $3 + 75))}.g)],%[fx:int(255*p{$((160 + 30 * $2 + 75)),$((60 + 30 * $3 + 75))}.b)]" info:; }
visible() { xdotool search --onlyvisible --name '^Quaderwerfer$' 2>/dev/null | wc -l; }
"$program" >"$out/log" 2>&1 & pid=$!
for i in $(seq 1 100); do [ "$(visible)" -ge 1 ] && break; sleep 0.1; done
sleep 0.5
xdotool mousemove 400 300 click 1
# the start pattern: colour 1 at (4, 5), (3, 5) empty
for i in $(seq 1 50); do
    import -window root "$out/pattern.png"
    [ "$(cell "$out/pattern.png" 3 5)" = "0,0,0" ] && [ "$(cell "$out/pattern.png" 4 5)" != "0,0,0" ] && break
    sleep 0.1
done
base=$(visible)  # windows of that name before any box
# the help button, then at once a shot into lane 5 from the left edge
xdotool mousemove 200 500 click 1
for i in $(seq 1 100); do [ -e "$out/opened" ] && break; sleep 0.05; done
xdotool mousemove 205 285 click 1
shown=
for i in $(seq 1 100); do
    import -window root "$out/shot.png"
    if [ "$(cell "$out/shot.png" 3 5)" != "0,0,0" ]; then shown=yes; break; fi
    sleep 0.1
done
echo "${shown:-no}" > "$out/shown"
[ -e "$out/opened" ] && echo yes > "$out/opener-ran"
echo $(($(visible) - base)) > "$out/boxes-while-running"
touch "$out/go"
box=
for i in $(seq 1 150); do [ "$(visible)" -gt "$base" ] && { box=yes; break; }; sleep 0.1; done
if [ -n "$box" ]; then
    sleep 0.5
    import -window root "$out/box.png"
    xdotool key ctrl+c
    sleep 0.3
    xclip -selection clipboard -o > "$out/box.txt" 2>/dev/null
    xdotool key Return
    sleep 0.5
fi
xdotool mousemove 670 420 click 1
( sleep 8; kill $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"
kill $guard 2>/dev/null
INNER
chmod +x "$work/inner.sh"
xvfb_exec 120 800x600x24 "$work/inner.sh" "$program" "$work" "$assets" >"$work/xlog" 2>&1
[ -n "${QWERFO_SHOTS:-}" ] && mkdir -p "$QWERFO_SHOTS" && cp "$work"/*.png "$QWERFO_SHOTS"/ 2>/dev/null
[ -f "$work/exit" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }

expect_eq "the opener was asked for the English help" "$(cat "$work/opened" 2>/dev/null)" "$assets/Qwerfo0.html"
expect_eq "a shot fired while the opener runs shows" "$(cat "$work/shown")" "yes"
expect_eq "no box while the opener runs" "$(cat "$work/boxes-while-running")" "0"
expect_eq "text 12 when the opener fails" "$(grep -c "The help file cannot be shown." "$work/box.txt" 2>/dev/null)" "1"
expect_eq "quit ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || { cat "$work/log"; }
exit $fail
