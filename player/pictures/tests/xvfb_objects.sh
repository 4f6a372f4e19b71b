#!/bin/bash
# The player shows the objects' demo book under Xvfb: text, picture and
# buttons at probed points; a click on "Weiter" jumps to the second page, and
# Alt+Z (the hot key of "&Zurück") back to the first.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; book="$2"; out="$3"
unset QT_QPA_PLATFORM
"$program" "$book" & pid=$!
for i in $(seq 1 50); do
    xdotool search --name '^Texte, Bilder, Schalter$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1.5
import -window root "$out/p1.png"
# The centre of "Weiter" (page 500..620 x 400..440; the page stands at 192, 144).
xdotool mousemove 752 564 click 1
sleep 1.5
import -window root "$out/p2.png"
xdotool key alt+z
sleep 1.5
import -window root "$out/p3.png"
kill $pid 2>/dev/null; wait $pid 2>/dev/null
echo done > "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 90 1024x768x24 "$work/inner.sh" "$program" "$book" "$work" >"$work/log" 2>&1
if [ ! -f "$work/done" ]; then
    echo "run failed"; cat "$work/log"; exit 1
fi
[ -n "${QMVRUN_SHOTS:-}" ] && cp "$work"/*.png "$QMVRUN_SHOTS"/


expect_gt "page 1 title text" "$(colours "$work/p1.png" 392 164 240 50)" 2
expect_eq "picture, top left" "$(pixel "$work/p1.png" 232 244)" "224,32,32"
expect_eq "picture, top right" "$(pixel "$work/p1.png" 392 244)" "32,160,32"
expect_eq "picture, bottom left" "$(pixel "$work/p1.png" 232 324)" "32,32,224"
expect_eq "picture, bottom right" "$(pixel "$work/p1.png" 392 324)" "224,224,32"
expect_eq "button Weiter, raised corner" "$(pixel "$work/p1.png" 692 544)" "255,255,255"
expect_gt "button Weiter, caption" "$(colours "$work/p1.png" 712 552 80 24)" 2
expect_eq "page 2: no picture" "$(pixel "$work/p2.png" 232 244)" "192,192,192"
expect_eq "page 2: button Zurück, raised corner" "$(pixel "$work/p2.png" 212 544)" "255,255,255"
expect_gt "page 2: system icon" "$(colours "$work/p2.png" 508 540 32 32)" 3
expect_eq "Alt+Z: back on page 1" "$(pixel "$work/p3.png" 232 244)" "224,32,32"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
