#!/bin/bash
# End-to-end check under Xvfb of a page whose database file is missing, shown
# after a page with its database: its bound text, list and tree show nothing
# of the page before (each only its background), while the page before showed
# its record in all three. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

objects='
  {"Kind": "Text", "Id": 1, "Rect": [210, 100, 600, 130], "DataFieldName": "Feld01",
   "data": {"Text": "", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Listenfenster", "Id": 2, "Rect": [220, 350, 330, 470],
   "data": {"Flags": "0x11", "BackColor": "0xFFFFFF", "Font": {"Face": "Arial", "Height": 16, "Color": "0x000000"}}},
  {"Kind": "NaviBaum", "Id": 3, "Rect": [480, 350, 630, 470], "data": {"Flags": "0x1DD", "LineColor": "0x808080"}}'
cat > "$work/book.json" <<JSON
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "tiere.dbd", "categories": [{"Name": "Fische", "Id": 1, "subcategories": [
   {"Name": "See", "Id": 2, "entries": [{"Name": "Hecht", "Id": 3, "Row": ["Hecht"]}]}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "database": {"Name": "tiere.dbd", "Flags": 1},
   "objects": [$objects,
    {"Kind": "Schalter", "Id": 4, "Rect": [40, 400, 200, 440],
     "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Enabled": true, "Param": 2}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xD8E8F0"}, "database": {"Name": "fehlt.dbd", "Flags": 1},
   "objects": [$objects]}]}
JSON
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_wait_title
for i in $(seq 1 $(scaled 50)); do [ "$(probe 200 500)" = "#F8F0E8" ] && break; sleep 0.1; done
sleep 0.5
import -window root "$out/first.png"
qmvrun_key_from alt+w 200 500 "#F8F0E8" "#F0E8D8"
sleep 0.5
import -window root "$out/missing.png"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/book.zqv" "$work"
# The page at (192, 144): the text at page (210, 100) 390 x 30, the list at
# (220, 350) 110 x 120, the tree at (480, 350) 150 x 120.
expect_eq "the page with its database shown" "$(pixel "$work/first.png" 200 500)" "248,240,232"
expect_gt "its record's name shown" "$(colours "$work/first.png" 402 244 390 30)" 2
expect_gt "its list shows the category" "$(colours "$work/first.png" 412 494 110 120)" 2
expect_gt "its tree shows the category" "$(colours "$work/first.png" 672 494 150 120)" 2
expect_eq "the page without its database file shown" "$(pixel "$work/missing.png" 200 500)" "240,232,216"
expect_eq "its bound text shows nothing" "$(colours "$work/missing.png" 402 244 390 30)" 1
expect_eq "its list lists nothing" "$(colours "$work/missing.png" 412 494 110 120)" 1
expect_eq "its tree shows no node" "$(colours "$work/missing.png" 672 494 150 120)" 1
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
