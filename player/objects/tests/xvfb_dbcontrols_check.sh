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
# Opening and closing (the tree's flags without 0x200): Süßwasser's text at
# page (557, 376), Fische's expand box at page (489, 358).
step() { screen_still; import -window root "$out/$1.png"; }
xdotool mousemove 749 520 click 1; step t_click
xdotool key minus; step t_minus
xdotool key plus; step t_plus
xdotool mousemove 749 520 click --repeat 2 --delay 80 1; step t_dbl
xdotool mousemove 749 520 click --repeat 2 --delay 80 1; step t_dbl2
xdotool mousemove 681 502 click 1; step t_box
xdotool mousemove 681 502 click 1; step t_box2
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
# Rows of 18 pixels from page y 349: the third row at screen y 529.
rows() { same_region "$1" "$2" 668 "$3" "$work/$4.png" 668 "$5" 130 "$6"; }
rows "a click on a node's text neither opens nor closes it" "$work/t_click.png" 529 tree 529 18
expect_ne "'-' closes the selected node" "$(tree "$work/t_click.png")" "$(tree "$work/t_minus.png")"
expect_eq "'+' opens it again" "$(tree "$work/t_plus.png")" "$(tree "$work/t_click.png")"
expect_eq "a double click closes an open node" "$(tree "$work/t_dbl.png")" "$(tree "$work/t_minus.png")"
expect_eq "a double click opens a closed node" "$(tree "$work/t_dbl2.png")" "$(tree "$work/t_plus.png")"
rows "a click on the expand box closes Fische with its child" "$work/t_box.png" 511 t_minus 529 36
rows "opening Fische again shows one level, Süßwasser closed" "$work/t_box2.png" 529 t_minus 529 36
expect_ne "the list's category moves the tree's selection" "$(tree "$work/tree.png")" "$(tree "$work/list.png")"
name "the quick search for igel shows Igel" "$work/search.png" 224
expect_eq "the player keeps running" "$(cat "$work/alive" 2>/dev/null)" "running"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
