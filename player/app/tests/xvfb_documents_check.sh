#!/bin/bash
# QMVRUN's documents under Xvfb, driven as a user would: on the demo book's
# documents page the transparent document scrolls by its bar and by Page Down
# (probed pixels), a document link leads to the first page and Esc then ends
# the show with 0; on a small book of its own a history box ("Der Anfang der
# Dokumentenliste ...") stays open across the page's timed change, the page
# changes after it is closed and the program lives on. Then document records
# of each form (explicit plain mode beside an RTF name, an RTF file named
# *.rtf.txt, an old record, a margin, a file cut at 32766 bytes, a missing RTF
# file, a document without scroll bars whose click leaves it no keys) and a
# content-driven document hidden by empty content; links: the first character
# of a link's text, single and double clicks, the pointing hand over a link,
# GOTOPAGE by part of a name, GOTODBREC, and the keyword order of a command.
# The three parts run side by side, each on a screen of its own.
# Exits 77 (skipped) when Xvfb, xclip or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
[ -x "$zqvmake" ] || { echo "zqvmake missing: $zqvmake"; exit 1; }
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }

verlauf_part() {
# Page 1 changes to page 2 three seconds after it is built; its document has
# one link, back in a history that holds nothing.
cat > "$work/history.json" <<'JSON'
{"options": {"Title": "Verlauf", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "info": {"Timing": {"TimeBase": 1000, "Phases": [3, 0, 0, 0]}},
   "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [{"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 620, 120],
                "data": {"Flags": "0x0783", "BackColor": "0xF0F0F0",
                         "Text": "{\\rtf1\\ansi\\fs48 \\\\BEGIN_QMVPARMZur\\u252?ck zum Anfang der Liste\\\\QMVPARM=\\{NAVIGATE=BACK\\}\\par}"}}]},
  {"PageId": 2, "Name": "Zwei", "info": {"Timing": {"TimeBase": 1000, "Phases": [60, 0, 0, 0]}},
   "background": {"Kind": 2, "Color1": "0x2020C0"}}]}
JSON
"$zqvmake" "$work/history.json" "$work/history.zqv" || { echo "zqvmake failed"; exit 1; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wait_title() {
    for i in $(seq 1 $(scaled 50)); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# The 640 x 480 pages lie at (192, 144) on the 1024 x 768 screen.

# History box across a timed page change.
"$program" "$out/history.zqv" & pid=$!
wait_title '^Verlauf$'
sleep 0.5
xdotool mousemove 342 184 click 1
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^KAVEL F' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 4
xdotool search --onlyvisible --name '^KAVEL F' >/dev/null 2>&1 && echo shown > "$out/box"
kill -0 $pid 2>/dev/null && echo alive > "$out/alive-open"
import -window root "$out/h1.png"
box=$(xdotool search --onlyvisible --name '^KAVEL F' 2>/dev/null | head -1)
[ -n "$box" ] && xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for i in $(seq 1 $(scaled 30)); do xdotool search --onlyvisible --name '^KAVEL F' >/dev/null 2>&1 || break; sleep 0.1; done
sleep 1.5
kill -0 $pid 2>/dev/null && echo alive > "$out/alive-after"
xdotool search --onlyvisible --name '^KAVEL F' >/dev/null 2>&1 || echo closed > "$out/box-closed"
import -window root "$out/h2.png"
kill $pid 2>/dev/null; wait $pid 2>/dev/null

# The demo's documents page: Alt+W to the objects page, Alt+D to the documents.
"$program" "$book" & pid=$!
qmvrun_wait_title
sleep 0.5
xdotool key alt+w
for i in $(seq 1 $(scaled 30)); do [ "$(probe 700 600)" = "#F0F0F0" ] && break; sleep 0.1; done
sleep 0.5
# The documents page's gradient has no one colour: wait until the objects page has gone.
xdotool key alt+d
"$py" "$XWAIT" not "$(scaled 10)" 700 600 "#F0F0F0" >/dev/null || { xdotool key alt+d; until_not 700 600 "#F0F0F0"; }
screen_still 1500
import -window root "$out/d0.png"
# moved: until the document's text has changed and kept still (the deadline: unchanged)
moved() { "$py" "$XWAIT" still "$wait_seconds" 300 360 150 214 388 "$1" >/dev/null; }
text=$("$py" "$XWAIT" region 360 150 214 388)
xdotool mousemove 604 540 click 1          # the bar's lower arrow
moved "$text"
import -window root "$out/d1.png"
text=$("$py" "$XWAIT" region 360 150 214 388)
xdotool mousemove 300 450 click 1          # into the document, then Page Down
xdotool key Next
moved "$text"
import -window root "$out/d2.png"
xdotool mousemove 532 197 click 1          # the link "zur ersten Seite"
sleep 1
import -window root "$out/d3.png"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"


expect_eq "history box open after the page's time" "$(cat "$work/box" 2>/dev/null)" "shown"
expect_eq "player alive with the box open" "$(cat "$work/alive-open" 2>/dev/null)" "alive"
expect_eq "page 1 stays while the box is open" "$(pixel "$work/h1.png" 822 614)" "224,224,224"
expect_eq "history box closed by Enter" "$(cat "$work/box-closed" 2>/dev/null)" "closed"
expect_eq "page 2 follows the box" "$(pixel "$work/h2.png" 822 614)" "192,32,32"
expect_eq "player alive after the page change" "$(cat "$work/alive-after" 2>/dev/null)" "alive"

text0=$(signature "$work/d0.png" 360 150 214 388)
text1=$(signature "$work/d1.png" 360 150 214 388)
text2=$(signature "$work/d2.png" 360 150 214 388)
expect_gt "documents page shows the transparent text" "$(colours "$work/d0.png" 214 388 360 150)" 2
expect_ne "the bar's arrow scrolls the transparent document" "$text0" "$text1"
expect_ne "Page Down scrolls the transparent document" "$text1" "$text2"
expect_eq "the page shows through beside the scrolled text" "$(pixel "$work/d2.png" 572 389)" "$(pixel "$work/d2.png" 642 389)"
expect_eq "the document link leads to the first page" "$(pixel "$work/d3.png" 512 146)" "16,48,96"
expect_eq "Esc after the link ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
}

dokumente_part() {
# Document records of each form on one page ("dokumente"; texts read back by
# selecting with the keys and Ctrl+C, with xclip) and a content-driven
# document bound to a database column ("inhalt": the first record, by name,
# holds an empty value).
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 RTF-Inhalt\\par}' > "$work/readme.rtf.txt"
printf 'Klartext aus Datei' > "$work/plain.txt"
head -c 32766 /dev/zero | tr '\0' 'A' > "$work/lang.txt"; printf 'ZZZZ' >> "$work/lang.txt"
cat > "$work/dokumente.json" <<'JSON'
{"options": {"Title": "Dokumente", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 300, 100], "data": {"Flags": "0x83", "Text": "Inline als Klartext", "FileName": "E:\\x.RTF", "BackColor": "0xFFFFFF"}},
  {"Kind": "Dokument", "Id": 2, "Rect": [340, 20, 620, 100], "data": {"Flags": "0x1003", "FileName": "E:\\readme.rtf.txt", "BackColor": "0xFFFFFF"}},
  {"Kind": "Dokument", "Id": 3, "Rect": [20, 120, 300, 200], "data": {"Flags": "0x403", "Text": "Alter Datensatz", "FileName": "E:\\fehlt.txt", "BackColor": "0xFFFFFF"}},
  {"Kind": "Dokument", "Id": 4, "Rect": [340, 120, 620, 200], "data": {"Flags": "0x1005", "FileName": "E:\\plain.txt", "BackColor": "0xFFFFFF", "Margin": 5}},
  {"Kind": "Dokument", "Id": 5, "Rect": [20, 220, 300, 300], "data": {"Flags": "0x1000", "FileName": "E:\\plain.txt", "BackColor": "0xFFFFFF"}},
  {"Kind": "Dokument", "Id": 6, "Rect": [340, 220, 620, 300], "data": {"Flags": "0x1000", "FileName": "E:\\fehlt.rtf", "BackColor": "0x00FFFF"}},
  {"Kind": "Dokument", "Id": 7, "Rect": [20, 320, 620, 460], "data": {"Flags": "0x1003", "FileName": "E:\\lang.txt", "BackColor": "0xFFFFFF"}}]}]}
JSON
cat > "$work/inhalt.json" <<'JSON'
{"options": {"Title": "Inhalt", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "inhalt.dbd", "categories": [{"Name": "A", "Id": 10, "subcategories": [{"Name": "A1", "Id": 11,
   "entries": [{"Name": "voll", "Id": 12, "Row": ["Inhalt da"]}, {"Name": "leer", "Id": 13, "Row": [""]}]}]}]}],
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "database": {"Name": "inhalt.dbd", "Flags": 1},
   "objects": [
    {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 300, 100], "StyleFlags": "0x200184", "DataFieldName": "Feld01",
     "data": {"Flags": "0x83", "Text": "anfangs", "BackColor": "0xFFFFFF"}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 140, 440], "data": {"Caption": "Voll",
     "actions": [{"Code": 24, "Flags": "0xC0", "Param": 1, "Enabled": true}]}}]}]}
JSON
for b in dokumente inhalt; do "$zqvmake" "$work/$b.json" "$work/$b.zqv" || { echo "zqvmake failed on $b"; exit 1; }; done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# copied NAME X Y: a click at (X, Y), the whole text selected with the keys and
# copied; NAME's row holds what the clipboard then holds (its length for "lang").
copied() {
    printf 'leer' | xclip -i -selection clipboard
    xdotool mousemove "$2" "$3" click 1
    xdotool key ctrl+Home ctrl+shift+End ctrl+c
    screen_still 300
    local text; text=$(xclip -o -selection clipboard 2>/dev/null)
    [ "$1" = lang ] && text=${#text}
    echo "$1: $text" >> "$out/copied"
}
xdotool mousemove 1010 750
"$program" "$out/dokumente.zqv" & pid=$!
# The page's ground right of its documents: page (630, 466).
until_window '^Dokumente$'; until_is 822 610 "#E0E0E0"; screen_still
import -window root "$out/dokumente.png"
copied old 312 300
copied noscroll 300 404
copied lang 500 540
qmvrun_quit $pid
"$program" "$out/inhalt.zqv" & pid=$!
until_window '^Inhalt$'; until_is 700 600 "#E0E0E0"; screen_still
import -window root "$out/inhalt0.png"
xdotool mousemove 272 564 click 1
until_is 213 165 "#FFFFFF"; screen_still
import -window root "$out/inhalt1.png"
qmvrun_quit $pid "$out/inhalt.exit"
echo done > "$out/dokumente.done"
INNER
XVFB_SECONDS=150 xvfb_run_inner dokumente.done "$program" "$work/dokumente.zqv" "$work"
dok="$work/dokumente.png"
expect_gt "flags 0x80 without 0x100 and a .RTF name: plain, showing the record's text" "$(colours "$dok" 212 164 280 80)" 2
# The document without scroll bars takes no click and has a window, so the
# click on it leaves the focus in the one before, whose text the keys copy again.
expect_eq "texts read back" "$(tr '\n' '|' < "$work/copied")" \
    "old: Alter Datensatz|noscroll: Alter Datensatz|lang: 32766|"
# The RTF file: one line "RTF-Inhalt" in 20 points (its source, wrapped, would fill the width).
expect_gt "a .rtf.txt name: rich text, not its source (one short line)" 200 \
    "$(convert "$dok" -crop 260x80+532+164 +repage -trim -format "%w" info:)"
expect_gt "a .rtf.txt name: rich text in 20 points" "$(convert "$dok" -crop 260x80+532+164 +repage -trim -format "%h" info:)" 17
margin=$(convert "$dok" -crop 280x80+532+264 +repage -trim -format "%X %Y" info: | tr -d +)
expect_gt "margin 5: the text starts 5 pixels in (x)" "${margin% *}" 4
expect_gt "margin 5: the text starts 5 pixels in (y)" "${margin#* }" 4
expect_eq "a missing RTF file: an empty control in the document's colour" \
    "$(colours "$dok" 532 364 280 80) $(pixel "$dok" 600 400)" "1 255,255,0"
expect_eq "a content-driven document with empty content is hidden" "$(colours "$work/inhalt0.png" 212 164 280 80)" 1
expect_eq "hidden: the page shows" "$(pixel "$work/inhalt0.png" 213 165)" "224,224,224"
expect_gt "shown again with content" "$(colours "$work/inhalt1.png" 212 164 280 80)" 2
expect_eq "Esc ends with 0" "$(cat "$work/inhalt.exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
}

links_part() {
# Links in rich documents ("links"): each document's text is one link of six
# W in 48 half-points, so its first character lies at the left edge; single-click
# links (0x783) and one double-click link (0x383); Feld01 shows the record.
feld='"Font": {"Face": "Arial", "Height": 20, "Color": "0x000000"}'
w='\\\\BEGIN_QMVPARMWWWWWW\\\\QMVPARM=\\{'
cat > "$work/links.json" <<JSON
{"options": {"Title": "Links", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "links.dbd", "categories": [{"Name": "a", "Id": 10, "subcategories": [
   {"Name": "a", "Id": 11, "entries": [{"Name": "a", "Id": 12, "Row": ["falsch"]}]},
   {"Name": "b", "Id": 13, "entries": [{"Name": "a", "Id": 14, "Row": ["falsch"]}, {"Name": "b", "Id": 15, "Row": ["falsch"]},
                                       {"Name": "c", "Id": 16, "Row": ["gefunden"]}]}]}]}],
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "database": {"Name": "links.dbd", "Flags": 1},
   "objects": [
    {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 620, 80], "data": {"Flags": "0x783", "BackColor": "0xFFFFFF",
     "Text": "{\\\\rtf1\\\\ansi\\\\fs48 ${w}GOTOPAGE=wei\\\\}\\\\par}"}},
    {"Kind": "Dokument", "Id": 2, "Rect": [20, 100, 620, 160], "data": {"Flags": "0x783", "BackColor": "0xFFFFFF",
     "Text": "{\\\\rtf1\\\\ansi\\\\fs48 ${w}GOTODBREC=1, 2 ,3\\\\}\\\\par}"}},
    {"Kind": "Dokument", "Id": 3, "Rect": [20, 180, 620, 240], "data": {"Flags": "0x783", "BackColor": "0xFFFFFF",
     "Text": "{\\\\rtf1\\\\ansi\\\\fs48 ${w}OPENURL=GOTOPAGE=dre\\\\}\\\\par}"}},
    {"Kind": "Dokument", "Id": 4, "Rect": [20, 260, 620, 320], "data": {"Flags": "0x383", "BackColor": "0xFFFFFF",
     "Text": "{\\\\rtf1\\\\ansi\\\\fs48 ${w}GOTOPAGE=Zwei\\\\}\\\\par}"}},
    {"Kind": "Text", "Id": 5, "Rect": [20, 400, 620, 440], "DataFieldName": "Feld01", "data": {"Text": "", $feld}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0x40A040"}},
  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x2040C0"}}]}
JSON
"$zqvmake" "$work/links.json" "$work/links.zqv" || { echo "zqvmake failed on links"; exit 1; }
expected_book "$zqvmake" "0xE0E0E0" "$work/gefunden.zqv" <<JSON
  {"Kind": "Text", "Id": 5, "Rect": [20, 400, 620, 440], "data": {"Text": "gefunden", $feld}}
JSON
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# page NAME: NAME's row holds the page's colour once the screen keeps still.
page() { screen_still 1000; echo "$1 $(probe 700 600)" >> "$out/links"; }
links() { "$program" "$out/links.zqv" & pid=$!; until_window '^Links$'; until_is 700 600 "#E0E0E0"; screen_still; }
xdotool mousemove 1010 750
qmvrun_reference "$out/gefunden.zqv" "#E0E0E0" "$out/gefunden.png"
links
# The links' third W at screen x 290; the first W at 217.
xdotool mousemove 217 184 click 1; page first-character
xdotool mousemove 290 184
"$py" "$XWAIT" cursor "$wait_seconds" 32x32+6+0 > "$out/cursors"
xdotool mousemove 760 184; screen_still 300
"$py" "$XWAIT" cursor >> "$out/cursors"
xdotool mousemove 290 264 click 1; screen_still 1000
import -window root "$out/record.png"
xdotool mousemove 290 424 click 1; page double-click-link-single
xdotool click --repeat 2 --delay 80 1; page double-click-link-double
qmvrun_quit $pid
links; xdotool mousemove 290 184 click 1; page gotopage; qmvrun_quit $pid
links; xdotool mousemove 290 344 click 1; page openurl-gotopage; qmvrun_quit $pid "$out/links.exit"
echo done > "$out/links.done"
INNER
XVFB_SECONDS=150 xvfb_run_inner links.done "$program" "$work/links.zqv" "$work"
expect_eq "links: the first character does not run; single click, double click; GOTOPAGE by part of a name; keyword order" \
    "$(tr '\n' '|' < "$work/links")" \
    "first-character #E0E0E0|double-click-link-single #E0E0E0|double-click-link-double #40A040|gotopage #40A040|openurl-gotopage #C04020|"
expect_eq "the hand over a link" "$(sed -n 1p "$work/cursors")" "32x32+6+0"
expect_ne "no hand beside it" "$(sed -n 2p "$work/cursors")" "32x32+6+0"
same_region "GOTODBREC=1, 2 ,3: category 1, subcategory 2, entry 3" "$work/record.png" 212 544 "$work/gefunden.png" 212 544 600 40
expect_eq "Esc ends with 0" "$(cat "$work/links.exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
}

# The three parts are independent: they run side by side.
xvfb_side_by_side verlauf_part dokumente_part links_part
exit $fail
