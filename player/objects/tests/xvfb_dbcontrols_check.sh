#!/bin/bash
# End-to-end check of the database controls on the demo's "Datenbank" page
# under Xvfb: a tree node, a category of the list and a value typed into the
# quick-search field each change the bound text; the list's choice moves the
# tree's selection; the player keeps running. Exits 77 (skipped) when Xvfb or
# the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
# Page 1 -> "Objekte" -> "Inhalt" -> "Datenbank" (the page at screen (192, 144)).
qmvrun_feature d "#F8F0E8"
sleep 0.5
import -window root "$out/first.png"
# The tree's fourth item (Fische / Süßwasser / Forelle) at page (560, 413).
xdotool mousemove 752 557 click 1; sleep 1.2
import -window root "$out/tree.png"
# The list's second category (Säugetiere) at page (260, 380).
xdotool mousemove 452 524 click 1; sleep 1.2
import -window root "$out/list.png"
# The quick-search field at page (400, 401): a name and Enter.
xdotool mousemove 592 545 click 1; sleep 0.5
xdotool type --delay 80 "igel "; sleep 0.3
xdotool key Return; sleep 1.2
import -window root "$out/search.png"
kill -0 $pid 2>/dev/null && echo running > "$out/alive"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"
# Feld01 (the record's name) at page (210, 100) 390 x 30; the tree at page (480, 350) 150 x 120.
name() { signature "$1" 390 30 402 244; }
tree() { signature "$1" 150 120 672 494; }
expect_eq "Datenbank page shown" "$(pixel "$work/first.png" 200 500)" "248,240,232"
expect_gt "tree drawn" "$(colours "$work/first.png" 672 494 150 120)" 3
expect_gt "list drawn" "$(colours "$work/first.png" 412 494 110 120)" 2
expect_ne "a tree node changes the text" "$(name "$work/first.png")" "$(name "$work/tree.png")"
expect_ne "a category of the list changes the text" "$(name "$work/tree.png")" "$(name "$work/list.png")"
expect_ne "the list's category moves the tree's selection" "$(tree "$work/tree.png")" "$(tree "$work/list.png")"
expect_ne "the quick search shows its record" "$(name "$work/list.png")" "$(name "$work/search.png")"
expect_gt "the found record's name shown" "$(colours "$work/search.png" 402 244 390 30)" 2
expect_eq "the player keeps running" "$(cat "$work/alive" 2>/dev/null)" "running"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
