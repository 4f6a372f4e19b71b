#!/bin/bash
# End-to-end check of the database controls on the demo's "Datenbank" page
# under Xvfb: a tree node, a category of the list and a value typed into the
# quick-search field each show their record, whose name is compared with a
# rendering of the name expected; the list's choice moves the tree's
# selection; the player keeps running. Then a book of its own with every kind
# of list and combo box: the records their choices and keys show, empty items,
# scroll bars, choices that show no page, letters and Esc typed in a list.
# The three books run side by side, each on a screen of its own.
# Exits 77 (skipped) when Xvfb, xclip or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }

# The font of the fields and the expected records in the lists' and the search's books.
feld='"Font": {"Face": "Arial", "Height": 20, "Color": "0x000000"}'

demo_part() {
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
# The expected names first, so that each step waits for what it is judged by.
qmvrun_reference "$out/expected.zqv" "#F8F0E8" "$out/expected.png" keep
forelle=$(region 390 30 402 144); feldhase=$(region 390 30 402 184); igel=$(region 390 30 402 224)
qmvrun_quit $pid
"$program" "$book" & pid=$!
# Page 1 -> "Objekte" -> "Inhalt" -> "Datenbank" (the page at screen (192, 144)).
qmvrun_feature d "#FFFFFF"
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
[ $fail -eq 0 ] || cat "$work/log"
}

liste_part() {
# Lists and combo boxes of every kind on one page ("liste"): categories then
# the current category's subcategories (0x31), the current subcategory's
# entries in a combo box (0x40), a page list whose third identifier names no
# page and whose fourth is the page shown (0x5), page names without jumping
# (0x81), keywords (0xD), a page list without (0x4) and with (0x5) its
# vertical bar, more items than fit; Feld01 shows the record.
cat > "$work/liste.json" <<JSON
{"options": {"Title": "Liste", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "liste.dbd", "categories": [
   {"Name": "Alpha", "Id": 10, "subcategories": [
     {"Name": "A1", "Id": 11, "entries": [{"Name": "a1x", "Id": 12, "Row": ["a1x"]}, {"Name": "a1y", "Id": 13, "Row": ["a1y"]}]},
     {"Name": "A2", "Id": 14, "entries": [{"Name": "a2x", "Id": 15, "Row": ["a2x"]}]}]},
   {"Name": "Beta", "Id": 20, "subcategories": [{"Name": "B1", "Id": 21, "entries": [{"Name": "b1x", "Id": 22, "Row": ["b1x"]}]}]}]}],
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "database": {"Name": "liste.dbd", "Flags": 1},
   "tabOrder": [1, 2, 3, 4, 5],
   "objects": [
    {"Kind": "Listenfenster", "Id": 1, "Rect": [20, 20, 160, 140], "data": {"Flags": "0x31", "BackColor": "0xFFFFFF"}},
    {"Kind": "Kombifenster", "Id": 2, "Rect": [180, 20, 320, 50], "data": {"Flags": "0x40", "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 3, "Rect": [340, 20, 480, 140], "data": {"Flags": "0x5", "PageIds": [2, 3, 99, 1], "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 4, "Rect": [500, 20, 620, 140], "data": {"Flags": "0x81", "PageIds": [2, 3], "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 5, "Rect": [20, 160, 160, 200], "data": {"Flags": "0x4", "PageIds": [2, 3, 2, 3, 2, 3, 2, 3], "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 6, "Rect": [180, 160, 320, 260], "data": {"Flags": "0xD", "PageIds": [2, 3], "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 8, "Rect": [20, 210, 160, 250], "data": {"Flags": "0x5", "PageIds": [2, 3, 2, 3, 2, 3, 2, 3], "BackColor": "0xFFFFFF"}},
    {"Kind": "Text", "Id": 7, "Rect": [340, 160, 620, 200], "DataFieldName": "Feld01", "data": {"Text": "leer", $feld}}]},
  {"PageId": 2, "Name": "Zwei", "info": {"Keyword": "zwei-k"}, "background": {"Kind": 2, "Color1": "0x40A040"}},
  {"PageId": 3, "Name": "Drei", "info": {"Keyword": "drei-k"}, "background": {"Kind": 2, "Color1": "0x2040C0"}}]}
JSON
xvfb_book "$zqvmake" liste
# The records expected in Feld01, 100, 150 and 200 pixels below it; the items
# expected in the keyword list, as a page list of pages so named.
expected_book "$zqvmake" "0xE0E0E0" "$work/erwartet.zqv" <<JSON
  {"Kind": "Text", "Id": 1, "Rect": [340, 260, 620, 300], "data": {"Text": "b1x", $feld}},
  {"Kind": "Text", "Id": 2, "Rect": [340, 310, 620, 350], "data": {"Text": "a1y", $feld}},
  {"Kind": "Text", "Id": 3, "Rect": [340, 360, 620, 400], "data": {"Text": "a2x", $feld}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
qmvrun_reference "$out/erwartet.zqv" "#E0E0E0" "$out/erwartet.png" keep
b1x=$(region 280 40 532 404); a1y=$(region 280 40 532 454); a2x=$(region 280 40 532 504)
qmvrun_quit $pid
# page LIST-CLICK: "NAME COLOUR" of the page once the screen keeps still
page() { screen_still 1000; echo "$1 $(probe 700 600)" >> "$out/pages"; }
"$program" "$out/liste.zqv" & pid=$!
until_window '^Liste$'; until_is 700 600 "#E0E0E0"; screen_still
import -window root "$out/liste.png"
# Alpha (the category shown) in the first list, Tab to the combo box (next in
# the tab order), Down: the next entry of A1.
xdotool mousemove 240 173 click 1; screen_still 300
xdotool key Tab; screen_still 300
xdotool key Down
shown 280 40 532 304 "$a1y" && echo a1y > "$out/records"
# A2 (fourth item of the first list): its only entry.
xdotool mousemove 240 224 click 1
shown 280 40 532 304 "$a2x" && echo a2x >> "$out/records"
# Beta (second item): category 1, its subcategory B1 and entry b1x.
xdotool mousemove 240 190 click 1
shown 280 40 532 304 "$b1x" && echo b1x >> "$out/records"
import -window root "$out/beta.png"
# Drei in the list without jumping; the empty third item and Eins (the page shown) of the page list.
xdotool mousemove 752 190 click 1; page norun-drei
xdotool mousemove 552 207 click 1; page empty
xdotool mousemove 552 224 click 1; page eins
# "d" typed in the page list selects Drei, which shows page 3.
xdotool key d; page typed-d
qmvrun_quit $pid
# Esc typed in a list reaches the page's exit keys.
"$program" "$out/liste.zqv" & pid=$!
until_window '^Liste$'; until_is 700 600 "#E0E0E0"
xdotool mousemove 752 190 click 1
screen_still 500
qmvrun_quit $pid "$out/liste.exit"
echo done > "$out/liste.done"
INNER
xvfb_run_inner liste.done "$program" "$work/liste.zqv" "$work"
liste="$work/liste.png"
expect_eq "records after the combo's Down, A2 and Beta" "$(tr '\n' ' ' < "$work/records")" "a1y a2x b1x "
expect_eq "page list: an identifier naming no page is an empty item" "$(colours "$liste" 534 199 130 14)" 1
expect_gt "page list: items of pages that exist" "$(colours "$liste" 534 165 130 14)" 1
expect_eq "flag 0x1 clear: no vertical bar although the items do not fit" "$(colours "$liste" 342 304 10 40)" 1
expect_gt "flag 0x1: the vertical bar" "$(colours "$liste" 342 354 10 40)" 1
expect_ne "Beta refills the subcategories" "$(signature "$liste" 140 120 212 164)" "$(signature "$work/beta.png" 140 120 212 164)"
expect_eq "choices that show no page" "$(tr '\n' ' ' < "$work/pages")" \
    "norun-drei #E0E0E0 empty #E0E0E0 eins #E0E0E0 typed-d #C04020 "
expect_eq "Esc in the list ends with 0" "$(cat "$work/liste.exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
}

suche_part() {
# Quick search ("suche"): column "NAME" of a database whose column is "Name",
# two records whose names differ only in case, a field naming no column, a
# page without a database; Enter is an exit key of the book. The message
# boxes' texts are read from the clipboard (Ctrl+C in the box).
cat > "$work/suche.json" <<JSON
{"options": {"Title": "Suche", "Flags": "0xA", "ExitKeys": 3, "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "suche.dbd", "categories": [
   {"Name": "Tiere", "Id": 10, "subcategories": [{"Name": "Wald", "Id": 11, "entries": [
     {"Name": "e1", "Id": 12, "Row": ["Igel", "Hecke"]}, {"Name": "e2", "Id": 13, "Row": ["Fuchs", "Bau"]},
     {"Name": "e3", "Id": 14, "Row": ["Doppel", "erstes"]}, {"Name": "e4", "Id": 15, "Row": ["Reh", "Lichtung"]},
     {"Name": "e5", "Id": 16, "Row": ["doppel", "zweites"]}]}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "database": {"Name": "suche.dbd", "Flags": 1, "Columns": ["K", "U", "E", "Name", "Ort"]}, "tabOrder": [1, 2],
   "objects": [
    {"Kind": "Schnellsuche", "Id": 1, "Rect": [20, 20, 220, 50], "data": {"ColumnName": "NAME", "BackColor": "0xFFFFFF"}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 140, 440], "data": {"Caption": "Los", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
    {"Kind": "Schnellsuche", "Id": 3, "Rect": [20, 80, 220, 110], "data": {"ColumnName": "Fehlt", "BackColor": "0xFFFFFF"}},
    {"Kind": "Text", "Id": 4, "Rect": [340, 160, 620, 200], "DataFieldName": "Ort", "data": {"Text": "leer", $feld}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x40A040"},
   "objects": [{"Kind": "Schnellsuche", "Id": 1, "Rect": [20, 20, 220, 50], "data": {"ColumnName": "Name", "BackColor": "0xFFFFFF"}}]}]}
JSON
xvfb_book "$zqvmake" suche
expected_book "$zqvmake" "0xE0E0E0" "$work/gefunden.zqv" <<JSON
  {"Kind": "Text", "Id": 1, "Rect": [340, 260, 620, 300], "data": {"Text": "Bau", $feld}},
  {"Kind": "Text", "Id": 2, "Rect": [340, 310, 620, 350], "data": {"Text": "erstes", $feld}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
qmvrun_reference "$out/gefunden.zqv" "#E0E0E0" "$out/gefunden.png" keep
bau=$(region 280 40 532 404); erstes=$(region 280 40 532 454)
qmvrun_quit $pid
# search X Y TEXT: TEXT typed into the field at screen (X, Y) in place of its text, then Enter.
search() { xdotool mousemove "$1" "$2" click 1; xdotool key ctrl+a; xdotool type --delay 40 "$3"; xdotool key Return; }
# box NAME: until a message box shows (a window of the player's title; the frame
# carries the book's), its text
# (fourth line of what Ctrl+C copies) as NAME's row; Return closes it.
box() {
    printf 'leer' | xclip -i -selection clipboard
    windows_are 1 && focus_window '^KAVEL ' && xdotool key ctrl+c
    local end=$((SECONDS + wait_seconds))
    while [ "$(xclip -o -selection clipboard 2>/dev/null)" = leer ] && [ $SECONDS -lt $end ]; do sleep 0.1; done
    echo "$1: $(xclip -o -selection clipboard 2>/dev/null | sed -n 4p)" >> "$out/boxes"
    xdotool key Return
    windows_are 0
}
"$program" "$out/suche.zqv" & pid=$!
until_window '^Suche$'; until_is 700 600 "#E0E0E0"; screen_still
search 312 179 "  fUCHS  "
shown 280 40 532 304 "$bau" && echo bau > "$out/found"
search 312 179 "fuc"; box prefix
search 312 179 "DOPPEL"
shown 280 40 532 304 "$erstes" && echo erstes >> "$out/found"
search 312 239 "Igel"; box column1
search 312 239 "Igel"; box column2
kill -0 $pid 2>/dev/null && echo running > "$out/suche.alive"
# Tab from the field to "Los", whose Return shows page 2 (no database).
xdotool mousemove 312 179 click 1; xdotool key Tab; xdotool key Return
until_is 700 600 "#40A040"
search 312 179 "Igel"; box nodatabase
qmvrun_quit $pid "$out/suche.exit"
echo done > "$out/suche.done"
INNER
XVFB_SECONDS=150 xvfb_run_inner suche.done "$program" "$work/suche.zqv" "$work"
expect_eq "whole values found ignoring blanks and case, column named in another case; of two equal values the first met" \
    "$(tr '\n' ' ' < "$work/found")" "bau erstes "
expect_eq "message boxes" "$(tr '\n' '|' < "$work/boxes")" \
    "prefix: Der Eintrag wurde nicht gefunden.|column1: Es wurde noch kein Datenfeld ausgewählt.|column2: Es wurde noch kein Datenfeld ausgewählt.|nodatabase: Kann Datenbank nicht finden.|"
expect_eq "Enter in the field is no exit key" "$(cat "$work/suche.alive" 2>/dev/null)" "running"
expect_eq "Esc ends with 0" "$(cat "$work/suche.exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
}

# The demo, the lists and the quick search are independent: they run side by side.
xvfb_side_by_side demo_part liste_part suche_part
exit $fail
