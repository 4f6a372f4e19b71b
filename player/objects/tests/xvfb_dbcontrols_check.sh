#!/bin/bash
# End-to-end check of the database controls on the demo's "Datenbank" page
# under Xvfb: a tree node, a category of the list and a value typed into the
# quick-search field each show their record, whose name is compared with a
# rendering of the name expected; the list's choice moves the tree's
# selection; the player keeps running. Exits 77 (skipped) when Xvfb or the X
# tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

# The expected names in the font of "Feld01" on the page's background.
expected_book "$zqvmake" "0xE8F0F8" "$work/expected.zqv" <<'JSON'
  {"Kind": "Text", "Id": 1, "Rect": [210, 0, 600, 30],
   "data": {"Text": "Forelle", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Text", "Id": 2, "Rect": [210, 40, 600, 70],
   "data": {"Text": "Feldhase", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Text", "Id": 3, "Rect": [210, 80, 600, 110],
   "data": {"Text": "Igel", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
region() { "$py" "$XWAIT" region "$@"; }
# shown W H X Y HASH: until the rectangle shows what its HASH was taken from.
shown() { "$py" "$XWAIT" match "$wait_seconds" "$@" >/dev/null; }
# The expected names first, so that each step waits for what it is judged by.
qmvrun_reference "$out/expected.zqv" "#F8F0E8" "$out/expected.png" keep
forelle=$(region 390 30 402 144); feldhase=$(region 390 30 402 184); igel=$(region 390 30 402 224)
qmvrun_quit $pid
"$program" "$book" & pid=$!
# Page 1 -> "Objekte" -> "Inhalt" -> "Datenbank" (the page at screen (192, 144)).
qmvrun_feature d "#F8F0E8"
screen_still
import -window root "$out/first.png"
# The tree's fourth item (Fische / Süßwasser / Forelle) at page (560, 413).
xdotool mousemove 752 557 click 1
shown 390 30 402 244 "$forelle"
screen_still
import -window root "$out/tree.png"
# The list's second category (Säugetiere) at page (260, 380).
xdotool mousemove 452 524 click 1
shown 390 30 402 244 "$feldhase"
screen_still
import -window root "$out/list.png"
# The quick-search field at page (400, 401): a name and Enter.
xdotool mousemove 592 545 click 1; sleep 0.5
xdotool type --delay 80 "igel "; sleep 0.3
xdotool key Return
shown 390 30 402 244 "$igel"
import -window root "$out/search.png"
kill -0 $pid 2>/dev/null && echo running > "$out/alive"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"
# Feld01 (the record's name) at page (210, 100) 390 x 30, the expected names at
# the page's top; the tree at page (480, 350) 150 x 120.
name() { same_region "$1" "$2" 402 244 "$work/expected.png" 402 "$3" 390 30; }
tree() { signature "$1" 150 120 672 494; }
expect_eq "Datenbank page shown" "$(pixel "$work/first.png" 200 500)" "248,240,232"
expect_eq "expected names shown" "$(pixel "$work/expected.png" 200 500)" "248,240,232"
expect_gt "tree drawn" "$(colours "$work/first.png" 672 494 150 120)" 3
expect_gt "list drawn" "$(colours "$work/first.png" 412 494 110 120)" 2
name "the tree's node Forelle shows Forelle" "$work/tree.png" 144
name "the list's category Säugetiere shows its first record, Feldhase" "$work/list.png" 184
expect_ne "the list's category moves the tree's selection" "$(tree "$work/tree.png")" "$(tree "$work/list.png")"
name "the quick search for igel shows Igel" "$work/search.png" 224
expect_eq "the player keeps running" "$(cat "$work/alive" 2>/dev/null)" "running"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
