#!/bin/bash
# End-to-end check of the demo's "Datenbank" page under Xvfb: the page shows
# the first record's texts, ">" shows the next record's, and "Vögel" the first
# bird's with its binding's hint, each compared with a rendering of the texts
# expected; the current category's button is drawn pressed. Exits 77 (skipped)
# when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

# The expected texts in the fonts of "Feld01", "Feld02" and "Hinweis", on the
# page's background, one above the other.
expected_book "$zqvmake" "0xE8F0F8" "$work/expected.zqv" <<'JSON'
  {"Kind": "Text", "Id": 1, "Rect": [210, 0, 600, 30],
   "data": {"Text": "Aal", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Text", "Id": 2, "Rect": [210, 40, 600, 70],
   "data": {"Text": "Forelle", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Text", "Id": 3, "Rect": [210, 80, 600, 110],
   "data": {"Text": "Adler", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Text", "Id": 4, "Rect": [210, 120, 600, 180],
   "data": {"Text": "Wandert zum Laichen bis ins Meer.", "Font": {"Face": "Arial", "Height": 18, "Color": "0x000000"}}},
  {"Kind": "Text", "Id": 5, "Rect": [210, 190, 600, 250],
   "data": {"Text": "Liebt kühle, klare Bäche.", "Font": {"Face": "Arial", "Height": 18, "Color": "0x000000"}}},
  {"Kind": "Text", "Id": 6, "Rect": [260, 260, 600, 300],
   "data": {"Text": "Der Adler ist ein Greifvogel!", "Font": {"Face": "Arial", "Height": 20, "Color": "0x006000"}}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
region() { "$py" "$XWAIT" region "$@"; }
# shown W H X Y HASH ...: until each rectangle shows what its HASH was taken from.
shown() { "$py" "$XWAIT" match "$wait_seconds" "$@" >/dev/null; }
# The expected texts first, so that each step waits for what it is judged by.
qmvrun_reference "$out/expected.zqv" "#F8F0E8" "$out/expected.png" keep
aal=$(region 390 30 402 144); aal_text=$(region 390 60 402 264)
forelle=$(region 390 30 402 184); forelle_text=$(region 390 60 402 334)
adler=$(region 390 30 402 224); hint=$(region 340 40 452 404)
qmvrun_quit $pid
"$program" "$book" & pid=$!
qmvrun_feature d "#F8F0E8"
shown 390 30 402 244 "$aal" 390 60 402 284 "$aal_text"
import -window root "$out/first.png"
# ">" at page (180, 320): the next fish.
xdotool mousemove 372 464 click 1
shown 390 30 402 244 "$forelle" 390 60 402 284 "$forelle_text"
import -window root "$out/next.png"
# "Vögel" at page (500, 250): the first bird, its button pressed.
xdotool mousemove 692 394 click 1
shown 390 30 402 244 "$adler"
# the hint follows the name
"$py" "$XWAIT" match 5 340 40 452 444 "$hint" >/dev/null
import -window root "$out/birds.png"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"
# The 640 x 480 page is centred at (192, 144); its background is 248,240,232.
# Feld01 (the name) at page (210, 100), 390 x 30; Feld02 at (210, 140), 390 x 60;
# the hint at (260, 300), 340 x 40. The expected texts lie at the page's top.
name() { same_region "$1" "$2" 402 244 "$work/expected.png" 402 "$3" 390 30; }
text() { same_region "$1" "$2" 402 284 "$work/expected.png" 402 "$3" 390 60; }
expect_eq "Datenbank page shown" "$(pixel "$work/first.png" 200 500)" "248,240,232"
expect_eq "expected texts shown" "$(pixel "$work/expected.png" 200 500)" "248,240,232"
name "the first record's name is Aal" "$work/first.png" 144
text "the first record's description is Aal's" "$work/first.png" 264
name "> shows the name Forelle" "$work/next.png" 184
text "> shows Forelle's description" "$work/next.png" 334
name "Vögel shows the first bird, Adler" "$work/birds.png" 224
# A pressed button: dark top-left and light bottom-right edge.
expect_eq "current category Fische pressed" "$(pixel "$work/first.png" 232 374),$(pixel "$work/first.png" 391 413)" "128,128,128,255,255,255"
expect_eq "Vögel not pressed at first" "$(pixel "$work/first.png" 612 374)" "255,255,255"
expect_eq "Vögel pressed after its button" "$(pixel "$work/birds.png" 612 374),$(pixel "$work/birds.png" 771 413)" "128,128,128,255,255,255"
expect_eq "Fische released after Vögel" "$(pixel "$work/birds.png" 232 374)" "255,255,255"
same_region "the bird's binding shows its hint" "$work/birds.png" 452 444 "$work/expected.png" 452 404 340 40
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
