#!/bin/bash
# End-to-end check of the demo's "Datenbank" page under Xvfb: the page shows
# the first record's texts, ">" shows the next record's, and "Vögel" the first
# bird's with its binding's hint, each compared with a rendering of the texts
# expected; the current category's button is drawn pressed.
# Then a book over database files made byte by byte (forms our writer never
# makes): each record the page moves to is saved by the export action (code
# 56) as a dBase table and judged by dbfdump; then the record step on a timer
# (repeat flag) and code 40 changing its interval. Exits 77 (skipped) when Xvfb
# or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
dbfdump="$4"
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
# The expected texts first, so that each step waits for what it is judged by.
qmvrun_reference "$out/expected.zqv" "#F8F0E8" "$out/expected.png" keep
aal=$(region 390 30 402 144); aal_text=$(region 390 60 402 264)
forelle=$(region 390 30 402 184); forelle_text=$(region 390 60 402 334)
adler=$(region 390 30 402 224); hint=$(region 340 40 452 404)
qmvrun_quit $pid
"$program" "$book" & pid=$!
qmvrun_feature d "#FFFFFF"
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

# The hand-made database: the settings name "hand.dat" (record file read on
# demand; the key index is Hand.DBX, rows held in memory come from HAND.DBD,
# whose texts are the same but not in capitals, the bindings from HAND.dbi:
# names found ignoring case, as where the books were made). Headers "DbD\7" and "dbdX";
# the key index says 5 columns. Categories Zebra before Affe on file; Affe's
# entries Gleich, Anton (a block of about 70000 bytes), Gleich, Ohne (no row),
# Kurz (identifier 0, a text length past its block's end); Zora's loaded byte
# is set on file; Zz's 100 entries stand on file in falling name order (a
# tree of several nodes). Binding 17 (kind 0) exports the record it is bound to.
mkdir -p "$work/hand"
cat > "$work/hand/gen.py" <<'PY'
import struct, sys
out = sys.argv[1]
def header(magic, cols): return magic + struct.pack('<hhI', cols, 1, 0xDEADBEEF)
def block(texts, lie_at=None):
    body = b''
    for i, t in enumerate(texts):
        t = t.encode('cp1252')
        body += struct.pack('<I', 500 if i == lie_at else len(t)) + t
    return struct.pack('<I', len(body)) + body
rows = {'Anton': ('Anton', 'x' * 69950), 'G1': ('Gleich eins', 'g1'), 'G2': ('Gleich zwei', 'g2'),
        'Kurz': ('Kurz', 'abcdefghij'), 'Zora': ('Zora', 'z')}
rows.update({'E%03d' % i: ('Eintrag %03d' % i, 'e') for i in range(100)})
def records(upper):
    data, offs = header(b'DbD\x07', 33), {}
    for k, (name, text) in rows.items():
        offs[k] = len(data)
        data += block(['Kat', 'Sub', k, name.upper() if upper else name, text, 'drei'],
                      lie_at=4 if k == 'Kurz' else None)
    return data, offs
dbd, offs = records(False)
open(out + '/HAND.DBD', 'wb').write(dbd)
open(out + '/hand.dat', 'wb').write(records(True)[0])
def key(name, off=0, ident=0, loaded=0):
    n = name.encode('cp1252')
    return n + b'\0' * (64 - len(n)) + struct.pack('<IIBB', off, ident, 0x5A, loaded)
count = lambda n: struct.pack('<I', n)
dbx = header(b'dbdX', 5) + count(17) + count(3) + key('Index')
dbx += count(1) + key('Zebra', 0, 1) + count(1) + key('Z1', 0, 2) + key('Zora', offs['Zora'], 3, 1)
dbx += count(1) + key('Affe', 0, 4) + count(5) + key('A1', 0, 5)
dbx += key('Gleich', offs['G1'], 6) + key('Anton', offs['Anton'], 7) + key('Gleich', offs['G2'], 8)
dbx += key('Ohne', 0, 9) + key('Kurz', offs['Kurz'], 0)
dbx += count(1) + key('Zz', 0, 10) + count(100) + key('Z', 0, 11)
dbx += b''.join(key('E%03d' % i, offs['E%03d' % i], 100 + i) for i in reversed(range(100)))
open(out + '/Hand.DBX', 'wb').write(dbx)
PY
columns='"Columns": ["CAT", "SUBCAT", "KEY", "Name", "Text", "Drei"]'
text='"Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}'
cat > "$work/hand/book.json" <<JSON
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "hand.dbd", "categories": [{"Name": "Platz", "Row": ["Platz"]}],
   "bindings": [{"Id": 17, "Kind": 0, "actions": [{"Code": 56, "Enabled": true}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "database": {"Name": "hand.dat", "Flags": 3, $columns},
   "objects": [
    {"Kind": "Text", "Id": 1, "Rect": [210, 100, 600, 130], "DataFieldName": "NAME", "data": {"Text": "", $text}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 120, 440],
     "data": {"Style": 0, "Caption": "E&xport", "actions": [{"Code": 56, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 3, "Rect": [140, 400, 240, 440],
     "data": {"Style": 0, "Caption": "&n", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x108041", "Param": 1}]}},
    {"Kind": "Schalter", "Id": 4, "Rect": [260, 400, 360, 440],
     "data": {"Style": 0, "Caption": "&k", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x91", "Param": 1}]}},
    {"Kind": "Schalter", "Id": 5, "Rect": [380, 400, 480, 440],
     "data": {"Style": 0, "Caption": "&s", "actions": [{"Code": 11, "Enabled": true, "Param": 2}]}},
    {"Kind": "Schalter", "Id": 6, "Rect": [20, 340, 120, 380],
     "data": {"Style": 0, "Caption": "&m", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x91", "Param": 2}]}},
    {"Kind": "Schalter", "Id": 7, "Rect": [140, 340, 240, 380],
     "data": {"Style": 0, "Caption": "&e", "actions": [{"Code": 24, "Enabled": true, "Flags": "0xC1", "Param": 66}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xD8E8F0"}, "database": {"Name": "HAND.DAT", "Flags": 1, $columns},
   "objects": [
    {"Kind": "Text", "Id": 1, "Rect": [210, 100, 600, 130], "DataFieldName": "name", "data": {"Text": "", $text}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 120, 440],
     "data": {"Style": 0, "Caption": "E&xport", "actions": [{"Code": 56, "Enabled": true}]}}]}]}
JSON
# zqvmake writes the book and the binding file; the record and key index files are replaced.
make_book "$zqvmake" "$work/hand/book.json" "$work/hand/book.zqv"
"$XVFB_PY" "$work/hand/gen.py" "$work/hand"
rm -f "$work/hand/hand.dbd" "$work/hand/hand.dbx"
mv "$work/hand/hand.dbi" "$work/hand/HAND.dbi"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
region() { "$py" "$XWAIT" region 390 30 402 244; }
# step KEY NAME: presses KEY, then waits until the bound text (page (210, 100))
# differs from before and the screen keeps still; NAME is noted when it does not.
step() {
    screen_still
    local before end=$((SECONDS + wait_seconds))
    before=$(region)
    xdotool key "$1"
    until [ "$(region)" != "$before" ]; do
        [ $SECONDS -lt $end ] || { echo "$2" >> "$out/unchanged"; return 1; }
        sleep 0.1
    done
    screen_still
}
# wins_are N: until N visible windows are the player's frame or the file dialog.
wins_are() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(xdotool search --onlyvisible --name '^(QMV Demo|Speichern unter)$' 2>/dev/null | wc -l)" = "$1" ]; do
        [ $SECONDS -lt $end ] || return 1; sleep 0.1
    done
}
# save NAME: NAME.dbf typed into the file dialog; until the dialog has gone.
save() { wins_are 2; xdotool key ctrl+a; xdotool type --delay 20 "$out/$1.dbf"; save_new; wins_are 1; }
export_as() { xdotool key alt+x; save "$1"; }
"$program" "$book" & pid=$!
qmvrun_wait_title
until_is 200 500 "#F8F0E8"
export_as anton; until_filled "$out/anton.dbf"
step alt+n g1
export_as g1; until_filled "$out/g1.dbf"
step alt+n g2
export_as g2; until_filled "$out/g2.dbf"
# Kurz: its binding opens the export by itself.
xdotool key alt+n; save kurz; until_filled "$out/kurz.dbf"
xdotool key alt+n; screen_still; export_as ohne
step alt+k zora
export_as zora; until_filled "$out/zora.dbf"
step alt+m e000
step alt+e e066
import -window root "$out/e066.png"
export_as e066; until_filled "$out/e066.dbf"
qmvrun_key_from alt+s 200 500 "#F8F0E8" "#F0E8D8"
screen_still
export_as demand; until_filled "$out/demand.dbf"
qmvrun_quit $pid "$out/exit"
INNER
rm -f "$work/exit"
xvfb_run_inner exit "$program" "$work/hand/book.zqv" "$work"
# record NAME: the exported table's field names and values, "|"-separated; a
# text of 250 characters or more as its first character times its length.
record() {
    "$dbfdump" "$work/$1.dbf" | "$XVFB_PY" -c 'import json, sys
t = json.load(sys.stdin)
short = lambda v: v if len(v) < 250 else "%s*%d" % (v[0], len(v))
print("|".join([f["name"] + ":" + f["type"] for f in t["fields"]] + [short(v) for v in t["records"][0]["values"]]))'
}
expect_eq "hand-made files: the first record is Affe's first entry Anton, 5 columns held in memory from HAND.DBD" \
    "$(record anton)" "Name:C|Text:M|Anton|x*69950"
# The table of Anton (a C field of width 5 and a memo): version 0x83, today's
# date (year modulo 100, month, day), header length 97, record length 16; the memo of 69950 bytes and its end mark fill
# blocks 1 to 137 of the .DBT, whose first 4 bytes name block 138 as the next.
expect_eq "Anton's table: version, header and record length; its memo file's next block and size; written today" \
    "$("$XVFB_PY" -c 'import struct, sys
d, m = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
import datetime
t = datetime.date.today()
print(d[0], *struct.unpack("<HH", d[8:12]), struct.unpack("<I", m[:4])[0], len(m),
      "today" if tuple(d[1:4]) == (t.year % 100, t.month, t.day) else tuple(d[1:4]))' "$work/anton.dbf" "$work/anton.DBT")" \
    "131 97 16 138 70656 today"
expect_eq "the first of two equal names, as read" "$(record g1)" "Name:C|Text:C|Gleich eins|g1"
expect_eq "the second of two equal names" "$(record g2)" "Name:C|Text:C|Gleich zwei|g2"
expect_eq "identifier 0 takes the counter 17 (its binding exports it); a length past the block leaves the text empty" \
    "$(record kurz)" "Name:C|Kurz"
expect_eq "an entry without a row exports nothing" "$([ -e "$work/ohne.dbf" ] && echo written || echo none)" "none"
expect_eq "category 1 is Zebra (sorted), its entry's loaded byte on file ignored" "$(record zora)" "Name:C|Text:C|Zora|z"
expect_eq "entry 66 of 100 read in falling order is E066" "$(record e066)" "Name:C|Text:C|Eintrag 066|e"
# Buttons bound by "set" record steps show the position: &m (category 2) at
# page (20, 340) and &e (entry 66) at (140, 340) pressed, &k (category 1) at
# (260, 400) not; a pressed button's top-left edge is dark grey.
expect_eq "at category 2, entry 66: &m and &e pressed, &k released" \
    "$(pixel "$work/e066.png" 212 484) $(pixel "$work/e066.png" 332 484) $(pixel "$work/e066.png" 452 544)" \
    "128,128,128 128,128,128 255,255,255"
expect_eq "rows on demand come from hand.dat itself (named HAND.DAT on page 2), all 33 columns" "$(record demand)" \
    "Name:C|Text:M|Drei:C|ANTON|x*69950|drei"
expect_eq "each move changed the bound text" "$(cat "$work/unchanged" 2>/dev/null)" ""
expect_eq "hand-made files: Esc ends with 0" "$(cat "$work/exit")" "0"
# The record step on a timer: "&r" steps the entry every RepeatDelay (1000 ms)
# with the repeat flag; "&w", queued before it, steps too but waits a minute
# and repeats not; "&t" (code 40) sets the running step's interval to 250 ms.
# The times between the step's runs are judged by the player's own clock (its
# trace, QMV_TRACE) before and after "&t"; that the bound text changes with
# them, by the screen (a hash of its rectangle, recorded again and again).
cat > "$work/hand/step.json" <<JSON
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "database": {"Name": "hand.dat", "Flags": 3, $columns},
   "objects": [
    {"Kind": "Text", "Id": 1, "Rect": [210, 100, 600, 130], "DataFieldName": "NAME", "data": {"Text": "", $text}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 120, 440],
     "data": {"Style": 0, "Caption": "&z", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x91", "Param": 2}]}},
    {"Kind": "Schalter", "Id": 3, "Rect": [140, 400, 240, 440],
     "data": {"Style": 0, "Caption": "&w", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x108041", "Param": 1,
      "StartDelay": 60000, "RepeatDelay": 1000}]}},
    {"Kind": "Schalter", "Id": 4, "Rect": [260, 400, 360, 440],
     "data": {"Style": 0, "Caption": "&r", "actions": [{"Code": 24, "Enabled": true, "Flags": "0x10C041", "Param": 1,
      "RepeatDelay": 1000}]}},
    {"Kind": "Schalter", "Id": 5, "Rect": [380, 400, 480, 440],
     "data": {"Style": 0, "Caption": "&t", "actions": [{"Code": 40, "Enabled": true, "Param": 250}]}}]}]}
JSON
make_book "$zqvmake" "$work/hand/step.json" "$work/hand/step.zqv"
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# changes FROM: the times (ms) at which the recording's hash changed after its
# line FROM; changes within 100 ms of one are one (a text is redrawn in stages).
changes() {
    awk -v from="$1" 'NR > from && seen && $2 != p && $1 - t >= 100 { print $1; t = $1 } { p = $2; seen = 1 }' "$out/steps"
}
# until_changes FROM K: until the recording shows K changes after its line FROM.
until_changes() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(changes "$1" | wc -l)" -ge "$2" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
qmvrun_wait_title
until_is 200 500 "#F8F0E8"
screen_still
before=$(region 390 30 402 244)
xdotool key alt+z
"$py" "$XWAIT" still "$wait_seconds" 500 390 30 402 244 "$before" >/dev/null
xdotool key alt+w
# the bound text's hash every few tens of milliseconds: "MS HASH" lines (a new reader
# each time: one reader held open saw the text's changes late or not at all)
while :; do echo "$(date +%s%3N) $(region 390 30 402 244)"; sleep 0.01; done > "$out/steps" & rec=$!
until_filled "$out/steps"
xdotool key alt+r
until_changes 0 3
echo "$(date +%s%3N)" > "$out/faster"
xdotool key alt+t
until_changes "$(wc -l < "$out/steps")" 6
kill $rec; wait $rec 2>/dev/null
qmvrun_quit $pid "$out/exit"
INNER
rm -f "$work/exit"
xvfb_run_inner exit "$program" "$work/hand/step.zqv" "$work"
# The recording waited for 3 changes before "&t" and 6 after; changes within
# 100 ms of one are one.
expect_gt "the bound text follows the timed steps (8 changes at least)" \
    "$(awk 'seen && $2 != p && (!t || $1 - t >= 100) { n++; t = $1 } { p = $2; seen = 1 } END { print n + 0 }' "$work/steps")" 7
# runs FROM TO: the times between the record step's runs (code 24) from the
# first of "&r" (object 4) on, as the player traced them, from FROM to TO (ms of
# its clock), space-separated.
runs() {
    awk -v from="$1" -v to="$2" '$2 == "run" && $4 == "code=24" && ($5 == "sender=4" || on) && $1 >= from && $1 <= to {
        if (t) { printf "%s%d", s, $1 - t; s = " " } t = $1 } $2 == "run" && $5 == "sender=4" { on = 1 }' "$work/trace"
}
faster=$(awk '$2 == "run" && $4 == "code=40" { print $1; exit }' "$work/trace")
# Before "&t" about 1000 ms apart; the first run after it still comes from the
# run before, the ones from it on 250 ms apart. Each repeat is queued when its
# run has ended, so each interval holds the run's own time too (a few ms; a few
# hundred on a busy machine), and one run may come late: judged by the middle
# intervals, and by how much sooner the runs come after code 40 (750 ms).
slow=$(runs 0 "${faster:-0}")
after=$(runs "${faster:-0}" 9999999999999)
echo "record step intervals (ms, the player's clock): before code 40: $slow; after: $after"
# middle "INTERVALS" LEAST: the middle interval when there are LEAST at least.
middle() {
    [ "$(echo "$1" | wc -w)" -ge "$2" ] || return 0
    echo "$1" | tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)] }'
}
slow_mid=$(middle "$slow" 2); after_mid=$(middle "$after" 4)
expect_eq "the repeated record step: 1000 ms apart before code 40 (the middle interval 700 to 2000 ms)" \
    "$([ -n "$slow_mid" ] && [ "$slow_mid" -ge 700 ] && [ "$slow_mid" -le 2000 ] && echo ok || echo "$slow")" "ok"
expect_eq "code 40 with 250: the step's later runs come 750 ms sooner (550 to 950 ms between the middle intervals)" \
    "$([ -n "$slow_mid" ] && [ -n "$after_mid" ] && [ "$after_mid" -ge 150 ] &&
        [ $((slow_mid - after_mid)) -ge 550 ] && [ $((slow_mid - after_mid)) -le 950 ] && echo ok || echo "$after")" "ok"
expect_eq "record step on a timer: Esc ends with 0" "$(cat "$work/exit")" "0"
exit $fail
