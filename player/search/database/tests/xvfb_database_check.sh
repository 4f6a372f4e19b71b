#!/bin/bash
# End-to-end check of the demo's "Datenbank" page under Xvfb: the page shows
# the first record's texts, ">" changes them, and the current category's
# button is drawn pressed. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_feature d "#F8F0E8"
import -window root "$out/first.png"
# ">" at page (180, 320): the next fish.
xdotool mousemove 372 464 click 1; sleep 1.2
import -window root "$out/next.png"
# "Vögel" at page (500, 250): the first bird, its button pressed.
xdotool mousemove 692 394 click 1; sleep 1.2
import -window root "$out/birds.png"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"
# The 640 x 480 page is centred at (192, 144); its background is 248,240,232.
# Text regions: Feld01 (the name) at page (210, 100), Feld02 below it.
name_first=$(convert "$work/first.png" -crop 390x30+402+244 +repage -format "%#" info:)
name_next=$(convert "$work/next.png" -crop 390x30+402+244 +repage -format "%#" info:)
text_next=$(convert "$work/next.png" -crop 390x30+402+284 +repage -format "%#" info:)
text_first=$(convert "$work/first.png" -crop 390x30+402+284 +repage -format "%#" info:)
expect_eq "Datenbank page shown" "$(pixel "$work/first.png" 200 500)" "248,240,232"
expect_gt "first record's name shown" "$(colours "$work/first.png" 402 244 390 30)" 2
expect_gt "first record's description shown" "$(colours "$work/first.png" 402 284 390 30)" 2
if [ "$name_first" != "$name_next" ] && [ "$text_first" != "$text_next" ]; then
    echo "ok > changes both texts"
else
    echo "FAIL > changes both texts"; fail=1
fi
# A pressed button: dark top-left and light bottom-right edge.
expect_eq "current category Fische pressed" "$(pixel "$work/first.png" 232 374),$(pixel "$work/first.png" 391 413)" "128,128,128,255,255,255"
expect_eq "Vögel not pressed at first" "$(pixel "$work/first.png" 612 374)" "255,255,255"
expect_eq "Vögel pressed after its button" "$(pixel "$work/birds.png" 612 374),$(pixel "$work/birds.png" 771 413)" "128,128,128,255,255,255"
expect_eq "Fische released after Vögel" "$(pixel "$work/birds.png" 232 374)" "255,255,255"
expect_gt "the bird's binding shows its hint" "$(colours "$work/birds.png" 452 444 340 40)" 2
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
