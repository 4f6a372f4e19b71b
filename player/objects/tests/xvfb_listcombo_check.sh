#!/bin/bash
# End-to-end check of a drop-down list of pages and a list box of pages under
# Xvfb: what the filled controls select, which choices show a page, the closed
# field's height, where the list drops, and the keys typed into them. Then,
# with the frame holding the keyboard focus: a list box's keys with nothing
# selected, letters typed into a combo box (each a search of its own; with Alt
# none) and the wheel over a combo box without the focus; a letter typed into
# a list box with nothing selected.
# The three books run side by side. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# The three books are independent: they run side by side.
kombi_book() {
# A combo box of the pages Zwei and Drei whose rectangle holds the dropped
# list, a list box of Drei and Zwei, a tall quick-search field showing "Igel",
# a plain document of 30 lines with a vertical bar; the rest of the page is grey.
cat > "$work/kombi.json" <<'JSON'
{"options": {"Title": "Kombi", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [1, 2],
   "objects": [
    {"Kind": "Kombifenster", "Id": 1, "Rect": [20, 20, 200, 140], "data": {"Flags": "0x4", "PageIds": [2, 3], "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 2, "Rect": [240, 20, 420, 140], "data": {"Flags": "0x4", "PageIds": [3, 2], "BackColor": "0xFFFFFF"}},
    {"Kind": "Schnellsuche", "Id": 3, "Rect": [20, 300, 220, 360], "data": {"Text": "Igel", "BackColor": "0xFFFFFF"}},
    {"Kind": "Dokument", "Id": 4, "Rect": [240, 300, 480, 440], "data": {"Flags": "0x0083", "BackColor": "0xFFFFFF",
     "Text": "Zeile 1\r\nZeile 2\r\nZeile 3\r\nZeile 4\r\nZeile 5\r\nZeile 6\r\nZeile 7\r\nZeile 8\r\nZeile 9\r\nZeile 10\r\nZeile 11\r\nZeile 12\r\nZeile 13\r\nZeile 14\r\nZeile 15\r\nZeile 16\r\nZeile 17\r\nZeile 18\r\nZeile 19\r\nZeile 20\r\nZeile 21\r\nZeile 22\r\nZeile 23\r\nZeile 24\r\nZeile 25\r\nZeile 26\r\nZeile 27\r\nZeile 28\r\nZeile 29\r\nZeile 30"}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0x40A040"}},
  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x2040C0"}}]}
JSON
xvfb_book "$zqvmake" kombi

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
# still [MS]: until the page's upper half keeps still (the document's caret blinks below)
still() { "$py" "$XWAIT" still "$wait_seconds" "${1:-500}" 640 150 192 144 >/dev/null; }
# start: the player on page Eins, keeping still
start() { "$program" "$book" & pid=$!; until_window '^Kombi$'; until_is 700 600 "#E0E0E0"; still; }
# page NAME: "NAME COLOUR" of the page once it keeps still
page() { still 1000; echo "$1 $(probe 700 600)" >> "$out/pages"; }
# The page at screen (192, 144); the combo box's field at page (20, 20).
start
import -window root "$out/closed.png"
# A click on the field drops the list; its first row (Zwei) shows page 2.
xdotool mousemove 302 172 click 1; still
import -window root "$out/open.png"
xdotool mousemove 302 202 click 1; page first-row
qmvrun_quit $pid
# "d" typed into the field chooses Drei; Esc with the list dropped only closes the list.
start
xdotool mousemove 302 172 click 1; still
xdotool key Escape; still 1000
kill -0 $pid 2>/dev/null && echo running > "$out/esc"
xdotool mousemove 1010 750 key d; page typed-d
qmvrun_quit $pid
# Space in the document, after a click has given it the caret, scrolls nothing.
start
# Its first line, above the caret at the end of the second.
xdotool mousemove 532 470 click 1; still 1000
before=$(region 100 16 434 446)
xdotool key space; still 1000
[ "$(region 100 16 434 446)" = "$before" ] && echo still > "$out/space"
qmvrun_quit $pid
# The wheel over the field without the focus turns nothing.
start
xdotool mousemove 302 172 click 5; page wheel
qmvrun_quit $pid
# Down in the dropped list chooses the row it reaches (Zwei) at once.
start
xdotool mousemove 302 172 click 1; still
xdotool key Down; page dropped-down
qmvrun_quit $pid
# Tab from the page to the list box (first in the tab order): the focus shows
# no page; Down in the list then goes from the caret on its first row to the
# second (Zwei).
start
xdotool mousemove 792 544 click 1; still 300
xdotool key Tab; page tab-list
xdotool key Down; page list-down
qmvrun_quit $pid
# to_combo: a fresh start, then Tab past the list box on to the combo box
to_combo() { start; xdotool mousemove 792 544 click 1; still 300; xdotool key Tab; still 300; xdotool key Tab; }
# Tab on to the combo box; Down in the closed field from nothing chosen: its first row (Zwei).
to_combo; page tab-combo
xdotool key Down; page combo-down
qmvrun_quit $pid
# Page Down in the closed field moves by the dropped list's rows: past Zwei to Drei.
to_combo; still 300
xdotool key Next; page combo-pagedown
qmvrun_quit $pid "$out/exit"
echo done > "$out/done"
INNER
XVFB_SECONDS=150 xvfb_run_inner done "$program" "$work/kombi.zqv" "$work"
closed="$work/closed.png"
expect_eq "the page shows" "$(pixel "$closed" 700 600)" "224,224,224"
expect_ne "the closed field is drawn" "$(pixel "$closed" 302 168)" "224,224,224"
expect_eq "the closed field is one line high: grey below it" "$(pixel "$closed" 302 230)" "224,224,224"
# The field's shading runs top to bottom: with no text its left end equals its middle.
expect_eq "nothing is chosen: no text in the closed field" "$(signature "$closed" 50 116 216 165)" \
    "$(signature "$closed" 50 116 300 165)"
expect_gt "the dropped list shows its rows below the field" "$(colours "$work/open.png" 214 196 150 30)" 2
expect_eq "the dropped list has the object's back colour" "$(pixel "$work/open.png" 370 214)" "255,255,255"
expect_eq "the dropped list stays in the object's rectangle" "$(pixel "$work/open.png" 302 290)" "224,224,224"
# The quick-search field at page (20, 300), 200 x 60: its text in the top third.
expect_gt "the quick-search text starts at the field's top" "$(colours "$closed" 212 446 100 16)" 1
expect_eq "the quick-search field is empty below its first line" "$(colours "$closed" 212 470 100 30)" 1
expect_eq "Space in a document scrolls nothing" "$(cat "$work/space" 2>/dev/null)" "still"
expect_eq "pages shown" "$(tr '\n' ' ' < "$work/pages")" \
    "first-row #40A040 typed-d #C04020 wheel #E0E0E0 dropped-down #40A040 tab-list #E0E0E0 list-down #40A040 tab-combo #E0E0E0 combo-down #40A040 combo-pagedown #C04020 "
expect_eq "Esc with the list dropped keeps the player running" "$(cat "$work/esc" 2>/dev/null)" "running"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"

}

fokus_book() {
# A second book, run with the frame holding the keyboard focus (set and checked
# before each key): a list box of the pages Drei, Zwei and Vier; a combo box of
# Apfel, Banane, Birne and Brot that lists without jumping; a combo box of the
# pages Zwei and Drei below them.
cat > "$work/fokus.json" <<'JSON'
{"options": {"Title": "Fokus", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [3, 2, 1],
   "objects": [
    {"Kind": "Kombifenster", "Id": 1, "Rect": [20, 20, 200, 140], "data": {"Flags": "0x80", "PageIds": [5, 6, 7, 8], "BackColor": "0xFFFFFF"}},
    {"Kind": "Listenfenster", "Id": 2, "Rect": [240, 20, 420, 140], "data": {"Flags": "0x4", "PageIds": [3, 2, 4], "BackColor": "0xFFFFFF"}},
    {"Kind": "Kombifenster", "Id": 3, "Rect": [20, 200, 200, 320], "data": {"Flags": "0x4", "PageIds": [2, 3], "BackColor": "0xFFFFFF"}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0x40A040"}},
  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x2040C0"}},
  {"PageId": 4, "Name": "Vier", "background": {"Kind": 2, "Color1": "0x808000"}},
  {"PageId": 5, "Name": "Apfel"}, {"PageId": 6, "Name": "Banane"}, {"PageId": 7, "Name": "Birne"}, {"PageId": 8, "Name": "Brot"}]}
JSON
xvfb_book "$zqvmake" fokus

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
still() { "$py" "$XWAIT" still "$wait_seconds" "${1:-500}" 640 150 192 144 >/dev/null; }
# focused: the frame gets the keyboard focus; "NAME yes" in $out/focus when X reports it there.
focused() {
    xdotool windowfocus --sync "$frame" 2>/dev/null
    local f; f=$(xdotool getwindowfocus 2>/dev/null)
    echo "$1 $([ "$f" = "$frame" ] && echo yes || echo "no ($f, frame $frame)")" >> "$out/focus"
}
# start: the player on page Eins, its frame focused; a click on the page's free grey.
start() {
    "$program" "$book" & pid=$!
    frame=$(shown_window '^Fokus$')
    until_is 700 600 "#E0E0E0"; still
    focused start
    xdotool mousemove 792 544 click 1; still 300
    xdotool mousemove 1010 750
}
page() { still 1000; echo "$1 $(probe 700 600)" >> "$out/pages"; }
# The list box (Tab goes on from the first in the tab order to it), nothing
# selected: each key from its caret on the first item.
for key in End Next Down Up Home; do
    start
    xdotool key Tab; still 300
    focused "list $key"; xdotool key "$key"; page "caret-$key"
    qmvrun_quit $pid
done
# The field of the combo box without jumping (the second Tab), shown after keys typed into it.
field() { still 1000; echo "$1 $(region 160 14 222 168)" >> "$out/fields"; }
start
xdotool key Tab; still 300; xdotool key Tab; still 300
focused combo-downs
for n in 1 2 3; do xdotool key Down; sleep 0.2; done; field down3
xdotool key Down; field down4
xdotool key Home; field home
for n in 1 2 3; do xdotool key b; sleep 0.2; done; field b3
xdotool key Home; field home2
for n in 1 2; do xdotool key b; sleep 0.2; done; field b2
# Alt with a letter is a hot key of the page (none here): the field searches nothing.
xdotool key alt+a; field alt-a
qmvrun_quit $pid
# The wheel over the page combo box, which has not the focus, while the frame has it: no page.
start
focused wheel
xdotool mousemove 302 352 click 5; sleep 0.3; xdotool click 5
xdotool mousemove 1010 750; page focused-wheel
qmvrun_quit $pid "$out/exit2"
echo done > "$out/done2"
INNER
XVFB_SECONDS=200 xvfb_run_inner done2 "$program" "$work/fokus.zqv" "$work"
expect_eq "the frame held the keyboard focus at each step" "$(grep -vc ' yes$' "$work/focus")" "0"
grep -v ' yes$' "$work/focus"
# Drei, Zwei, Vier: End and Page Down reach the last item, Down the second; Up and Home stay on the first.
expect_eq "list box keys with nothing selected, from the caret on the first item" \
    "$(grep '^caret-' "$work/pages" | tr '\n' ' ')" \
    "caret-End #008080 caret-Next #008080 caret-Down #40A040 caret-Up #C04020 caret-Home #C04020 "
f() { awk -v n="$1" '$1 == n {print $2}' "$work/fields"; }
expect_ne "Down goes on in the combo box" "$(f down3)" "$(f home)"
expect_eq "b typed three times: Banane, Birne, Brot, as three Downs from Apfel" "$(f b3)" "$(f down4)"
expect_eq "b typed twice: Birne, as three Downs" "$(f b2)" "$(f down3)"
expect_eq "Alt+A leaves Birne in the combo box" "$(f alt-a)" "$(f down3)"
expect_eq "the wheel over a combo box without the focus shows no page" "$(grep '^focused-wheel' "$work/pages")" "focused-wheel #E0E0E0"
expect_eq "Esc ends with 0" "$(cat "$work/exit2" 2>/dev/null)" "0"

}

brief_book() {
# A third book: a list box (and a combo box) of the pages Drei and Dose, nothing selected. A
# letter searches from the row after the caret, which stands on the first
# row: "d" lands on Dose.
cat > "$work/brief.json" <<'JSON'
{"options": {"Title": "Brief", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [2, 1],
   "objects": [
    {"Kind": "Listenfenster", "Id": 1, "Rect": [20, 20, 200, 140], "data": {"Flags": "0x4", "PageIds": [3, 4], "BackColor": "0xFFFFFF"}},
    {"Kind": "Kombifenster", "Id": 2, "Rect": [240, 20, 420, 140], "data": {"Flags": "0x4", "PageIds": [3, 4], "BackColor": "0xFFFFFF"}}]},
  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x2040C0"}},
  {"PageId": 4, "Name": "Dose", "background": {"Kind": 2, "Color1": "0x808000"}}]}
JSON
xvfb_book "$zqvmake" brief

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
still() { "$py" "$XWAIT" still "$wait_seconds" "${1:-500}" 640 150 192 144 >/dev/null; }
"$program" "$book" & pid=$!
frame=$(shown_window '^Brief$')
until_is 700 600 "#E0E0E0"; still
xdotool windowfocus --sync "$frame" 2>/dev/null
# A click on the page's free grey, then Tab goes on from the first in the tab order to the list box.
xdotool mousemove 792 544 click 1; still 300; xdotool mousemove 1010 750
xdotool key Tab; still 300
xdotool key d; still 1000; echo "list-d $(probe 700 600)" > "$out/pages3"
qmvrun_quit $pid "$out/exit3"
echo done > "$out/done3"
INNER
xvfb_run_inner done3 "$program" "$work/brief.zqv" "$work"
expect_eq "d in a list box with nothing selected shows Dose, the row after the caret" "$(cat "$work/pages3")" "list-d #008080"
}

xvfb_side_by_side kombi_book fokus_book brief_book
[ $fail -eq 0 ] || cat "$work"/*_book/log
exit $fail
