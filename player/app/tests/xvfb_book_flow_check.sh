#!/bin/bash
# QMVRUN's book as a whole under Xvfb, case by case:
# - frames: books of versions 2.4 (the page rectangle as four 16-bit values),
#   1.5, 3.9 and 2.10 (= 3.0) open a centred frame of their page's 300 x 200
#   with the book's title (the application title "KAVEL FÜR WINDOWS V4.21"
#   when the book has none); a 1200 x 900 page on the 1024 x 768 screen gives
#   the screen at (0, 0); flag 0x40000 shapes the frame by its contour file;
#   hand-moved start block, page table and object table
#   are found; a page count of 0 gives an empty page; QMVRUN32.INI beside a
#   copy of the program picks the book by screen size and names the caption;
# - desk window (flag 0x40) at start and across pages with own options;
#   flag 0x100000 fills the work area and scales the objects (the size only
#   with style 0x80) when the page carries its page-options part;
# - media path modes 1, 2 (a copy of the program's folder) and 3, names of
#   259 and 260 characters; action 21 to another book and to a refused one
#   (named in a box, the book kept);
# - automatic advance: with flag 0x100 the pages follow after their time and
#   the last one ends the presentation (exit 0); with 0x200 as well the last
#   page goes back to the first; with 0x400 the page sequence's identifiers
#   decide, an unknown one stays on the page, and the next page built takes
#   the following position;
# - transparent pictures (stored and palette file), the page menu, object
#   show and hide times, a blinds transition before the new page;
# - actions in books 3.2 and 3.3: a default action does nothing; a button's
#   chain keeps its slot order, a menu item's the start-delay order (equal
#   delays in stored order); an
#   action with a negative identifier count keeps its head and the page;
# - tool tips: a text tip opens below the resting mouse on the tip's colour,
#   as wide as its wrapped text (a long text wraps inside 200 pixels); a
#   centred picture tip is its picture's size with its centre under the
#   mouse, 20 pixels below it; a right click closes the tip and no new one
#   opens until the mouse moves; a key reaches the page while the tip is
#   open, and the page change closes it.
# The third argument chooses the run: "books" (options forms, tables, damaged
# pages, the ini; the default), "pages" (desk windows, scaling, drawing order,
# media paths), "timed" (advance, sequences, object times, the transition) or
# "input" (the page menu, action chains, transparent pictures, tool tips). Judged by frame
# geometry and names (xdotool), probed pixels and exit codes.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
part="${3:-books}"  # books, pages, timed or input: the cases of one run
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# pic: a 40 x 40 blue picture object at the page's top left.
pic() {
    printf '{"Kind": "Grafik", "Id": 1, "Rect": [0, 0, 40, 40], "data": {"Embed": {"Width": 40, "Height": 40,
      "Colors": ["0xFF0000", "0xFF0000", "0xFF0000", "0xFF0000"]}}}'
}
# page ID COLOUR [EXTRA]: a page of one colour; EXTRA adds keys to the page.
page() { printf '{"PageId": %s, "background": {"Kind": 2, "Color1": "%s"}%s}' "$1" "$2" "${3:+, $3}"; }
# book NAME VERSION OPTIONS PAGES...: writes $work/NAME.zqv.
book() {
    local name="$1" version="$2" options="$3" pages
    shift 3
    pages=$(IFS=,; echo "$*")
    printf '{"version": "%s", "options": %s, "pages": [%s]}\n' "$version" "$options" "$pages" > "$work/$name.json"
    xvfb_book "$zqvmake" "$name"
}

# Frames.
book v24 2.4 '{"Title": "Alt24", "Rect": [0, 0, 300, 200]}' "$(page 1 0x0000FF)"
book v15 1.5 '{"Rect": [0, 0, 300, 200]}' "$(page 1 0x00FF00)"
book v39 3.9 '{"Title": "Neu39", "Rect": [0, 0, 300, 200]}' "$(page 1 0xFF0000)"
book big 3.9 '{"Title": "Gross", "Rect": [0, 0, 1200, 900]}' "$(page 1 0x00FFFF)"
# 2.10 is version 3.0 (minor numbers of 10 and more simply add).
book v210 2.10 '{"Title": "Zwei10", "Rect": [0, 0, 300, 200]}' "$(page 1 0xFF00FF "\"objects\": [$(pic)]")"
# Hand-moved tables: the start block and the page table at the end of the
# file behind gaps, their old places overwritten, page 1's object table with
# a stored position other than its own; a page table of count 0 whose
# entries follow.
book gap 3.9 '{"Title": "Luecken", "Rect": [0, 0, 300, 200]}' "$(page 1 0xFF00FF "\"objects\": [$(pic)]")"
book leer 3.9 '{"Title": "Leer", "Rect": [0, 0, 300, 200]}' "$(page 1 0xFF00FF)"
"$XVFB_PY" - "$work/gap.zqv" "$work/leer.zqv" <<'PY'
import struct, sys
def tables(b):
    table, start = struct.unpack_from('<ii', b, 0)
    count = struct.unpack_from('<i', b, table + 4)[0]
    return table, start, 8 + 8 * count
gap = bytearray(open(sys.argv[1], 'rb').read())
table, start, size = tables(gap)
# Page 1's object table as a moved editor leaves it: stored position 0x100,
# entries relative to it (the reader corrects by table offset - stored).
page1 = struct.unpack_from('<i', gap, table + 8)[0]
objects = struct.unpack_from('<i', gap, page1 + 12)[0]
count = struct.unpack_from('<h', gap, page1 + 44)[0]
struct.pack_into('<i', gap, objects, 0x100)
for i in range(count):
    at = objects + 4 + 4 * i
    struct.pack_into('<i', gap, at, struct.unpack_from('<i', gap, at)[0] - objects + 0x100)
old_table, old_start = bytes(gap[table:table + size]), bytes(gap[start:start + 16])
gap[table:table + size] = b'\xEE' * size
gap[start:start + 16] = b'\xEE' * 16
gap += b'\xEE' * 37
new_start = len(gap); gap += old_start + b'\xEE' * 11
new_table = len(gap); gap += old_table
struct.pack_into('<ii', gap, 0, new_table, new_start)
open(sys.argv[1], 'wb').write(gap)
leer = bytearray(open(sys.argv[2], 'rb').read())
struct.pack_into('<i', leer, tables(leer)[0] + 4, 0)
open(sys.argv[2], 'wb').write(leer)
PY

# Media paths: pictures named on drive C: (the home folder). Mode 3 keeps a
# name that exists, else tries the book's drive (its folder here), else the
# book's folder with the file name; mode 1 always takes the book's drive.
bmp() { mkdir -p "$(dirname "$2")"; convert -size 40x40 "xc:$1" "BMP3:$2"; }
bmp red "$HOME/bilder/a.bmp"; bmp lime "$work/unter/b.bmp"; bmp blue "$work/c.bmp"
bmp yellow "$work/bilder/d.bmp"; bmp magenta "$HOME/bilder/d.bmp"
named() { printf '{"Kind": "Grafik", "Id": %s, "Rect": [%s, 0, %s, 40], "data": {"FileName": "%s"}}' "$1" "$2" "$(($2 + 40))" "$3"; }
book pfade 3.9 '{"Title": "Pfade", "Rect": [0, 0, 300, 200], "PathMode": 3}' "$(page 1 0xC0C0C0 "\"objects\": [
    $(named 1 0 'C:\\bilder\\a.bmp'), $(named 2 60 'C:\\unter\\b.bmp'), $(named 3 120 'C:\\anders\\c.bmp')]")"
book modus1 3.9 '{"Title": "Modus1", "Rect": [0, 0, 300, 200]}' "$(page 1 0xC0C0C0 "\"objects\": [
    $(named 1 0 'C:\\bilder\\d.bmp')]")"
# Mode 3 takes a name without drive from the book's folder. Mode 2 reads from
# a copy of the program's folder, below the data folder (blanks and the
# leading backslash dropped) or, with an empty data folder, the folder itself.
# A name of 260 characters or more is never changed: on C: (the home folder)
# it is found there, while one of 259 is moved to the book's drive.
bmp red "$work/r.bmp"; bmp red "$work/prog2/bilder/m2.bmp"; bmp lime "$work/prog2/m2b.bmp"
long=$(printf 'a%.0s' $(seq 200))
for n in 51 52; do
    file="$long/$(printf 'b%.0s' $(seq $n)).bmp"
    bmp blue "$HOME/$file"; bmp yellow "$work/$file"
done
book modus3 3.9 '{"Title": "Modus3", "Rect": [0, 0, 300, 200], "PathMode": 3}' "$(page 1 0xC0C0C0 "\"objects\": [
    $(named 1 0 'unter\\r.bmp')]")"
book modus2 3.9 '{"Title": "Modus2", "Rect": [0, 0, 300, 200], "PathMode": 2, "DataFolder": "  \\bilder  "}' \
    "$(page 1 0xC0C0C0 "\"objects\": [$(named 1 0 'C:\\X\\m2.bmp')]")"
book modus2b 3.9 '{"Title": "Modus2b", "Rect": [0, 0, 300, 200], "PathMode": 2, "DataFolder": ""}' \
    "$(page 1 0xC0C0C0 "\"objects\": [$(named 1 0 'C:\\X\\m2b.bmp')]")"
book lang 3.9 '{"Title": "Lang", "Rect": [0, 0, 300, 200]}' "$(page 1 0xC0C0C0 "\"objects\": [
    $(named 1 0 "C:\\\\$long\\\\$(printf 'b%.0s' $(seq 51)).bmp"), $(named 2 60 "C:\\\\$long\\\\$(printf 'b%.0s' $(seq 52)).bmp")]")"

# Another book in the same window (action 21, its key Alt+W): by the action's
# own path mode 2 and folder, the name's extension made .ZQV; a book without
# the runtime-file marker leaves the window without a page.
switch() {
    printf '"objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 150, 110, 190],
      "data": {"Caption": "&Weiter", "actions": [{"Code": 21, "Enabled": true, %s}]}}]' "$1"
}
book ziel 3.9 '{"Title": "Ziel", "Rect": [0, 0, 300, 200]}' "$(page 1 0x00FF00)"
mkdir -p "$work/prog2/buecher"
cp "$work/ziel.zqv" "$work/prog2/buecher/ZIEL.zqv"
book wechsel 3.9 '{"Title": "Wechsel", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0x0000FF "$(switch '"PathMode1": 2, "Folder1": " \\buecher ", "Text1": "C:\\x\\ziel.dat"')")"
book ohne 3.9 '{"Title": "Ohne", "Rect": [0, 0, 300, 200]}' "$(page 1 0x0000FF)"
"$XVFB_PY" - "$work/ohne.zqv" <<'PY'
import struct, sys
# The options' flag word, behind the 16-byte header and the options' length;
# 0x2 marks a runtime file.
FLAGS_AT, RUNTIME_FILE = 20, 0x2
b = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<i', b, FLAGS_AT, struct.unpack_from('<i', b, FLAGS_AT)[0] & ~RUNTIME_FILE)
open(sys.argv[1], 'wb').write(b)
PY
book wechsel2 3.9 '{"Title": "Wechsel2", "Rect": [0, 0, 300, 200]}' "$(page 1 0x0000FF "$(switch '"Text1": "E:\\ohne.zqv"')")"

# Action chains (books 3.2 and 3.3, whose actions differ by the string list):
# A goes to page 2 after 600 ms, B to page 3 at once but waits for A. A
# button keeps its slot order: A runs, and its page change drops B (green). A
# menu item keeps its actions in start-delay order: B comes first and runs
# (blue). The button "Aus" holds a default action (not enabled, to page 3).
chain='{"Code": 11, "Param": 2, "Enabled": true, "StartDelay": 600}, {"Code": 11, "Param": 3, "Enabled": true, "WaitForPrevious": 1}'
# In "gleich" both start at 0: equal delays keep the stored order, so the
# menu item runs A too (green).
for v in 3.2 3.3 gleich; do
    [ $v = gleich ] && chain=${chain/\"StartDelay\": 600/\"StartDelay\": 0}
    book "kette${v/./}" "${v/gleich/3.9}" '{"Title": "Kette", "Rect": [0, 0, 300, 200]}' \
        "$(page 1 0x0000FF "\"objects\": [{\"Kind\": \"Schalter\", \"Id\": 1, \"Rect\": [10, 150, 110, 190],
            \"data\": {\"Caption\": \"&Los\", \"actions\": [$chain]}},
          {\"Kind\": \"Schalter\", \"Id\": 2, \"Rect\": [150, 150, 250, 190],
            \"data\": {\"Caption\": \"&Aus\", \"actions\": [{\"Code\": 11, \"Param\": 3}]}}],
          \"menu\": {\"MenuBarOn\": 1, \"items\": [{\"Title\": \"Seite\", \"MenuGroup\": \"0,0\"},
            {\"Title\": \"Los\", \"MenuGroup\": \"0,0\", \"Flags\": 0, \"actions\": [$chain]}]}")" \
        "$(page 2 0x00FF00)" "$(page 3 0xFF0000)"
done
# An action whose identifier count is negative: what was read before the count
# stays (code 11 to page 2, enabled), the rest of the button is not read (its
# caption is the default one); the page shows and a click runs the action.
book negativ 3.9 '{"Title": "Negativ", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0x0000FF "\"objects\": [{\"Kind\": \"Schalter\", \"Id\": 1, \"Rect\": [10, 150, 110, 190],
      \"data\": {\"Caption\": \"&Weg\", \"actions\": [{\"Code\": 11, \"Param\": 2, \"Enabled\": true, \"Text1\": \"x\"}]}}]")" \
    "$(page 2 0x00FF00)"
"$XVFB_PY" - "$work/negativ.zqv" <<'PY'
import struct, sys
# An action's head: code, target, flags (enabled, 0x3ECC, both on-file bits),
# parameter, page range, identifier count (the last i16).
head = struct.pack('<hiiiiih', 11, 0, 0x28003ECD, 2, -1, -1, 0)
b = bytearray(open(sys.argv[1], 'rb').read())
at = b.find(head)
assert at > 0 and b.count(head) == 1
struct.pack_into('<h', b, at + len(head) - 2, -1)
open(sys.argv[1], 'wb').write(b)
PY

# A shaped frame (flag 0x40000): the contour file, named on drive C: and
# found beside the book by path mode 1, is the triangle (0, 0), (300, 0),
# (0, 200) of the 300 x 200 page.
"$XVFB_PY" - "$work/form.knt" <<'PY'
import struct, sys
# "KONTUR", 4 bytes, the point count (i32 at 10), then x, y as i32 pairs.
points = [(0, 0), (300, 0), (0, 200)]
data = b'KONTUR' + bytes(4) + struct.pack('<i', len(points)) + b''.join(struct.pack('<ii', *p) for p in points)
open(sys.argv[1], 'wb').write(data)
PY
book form 3.9 '{"Title": "Form", "Flags": "0x40000", "Rect": [0, 0, 300, 200], "ContourFile": "C:\\form.knt"}' \
    "$(page 1 0x00FFFF)"

# Automatic advance: each page lasts 125 ms x 8.
timed='"info": {"Timing": {"TimeBase": 125, "Phases": [8, 0, 0, 0]}}'
book ende 3.9 '{"Title": "Ablauf", "Flags": "0x1100", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0x0000FF "$timed")" "$(page 2 0x00FF00 "$timed")"
book schleife 3.9 '{"Title": "Ablauf", "Flags": "0x1300", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0x0000FF "$timed")" "$(page 2 0x00FF00 "$timed")"
# Pages 10 (red), 20 (green), 30 (blue) in the order 30, 99 (none), 10; page
# 30's button goes to page 20 by its hot key.
to20='"objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 150, 110, 190],
        "data": {"Caption": "&Gruen", "actions": [{"Code": 11, "Param": 20, "Enabled": true}]}}]'
book folge 3.9 '{"Title": "Ablauf", "Flags": "0x1500", "Rect": [0, 0, 300, 200], "PageSequence": [30, 99, 10]}' \
    "$(page 10 0x0000FF "$timed")" "$(page 20 0x00FF00 "$timed")" "$(page 30 0xFF0000 "$timed, $to20")"

go2='"actions": [{"Code": 11, "Param": 2, "Enabled": true}]'
# Tool tips on a 600 x 400 page (frame at (212, 184)): a short and a long
# text tip (yellow ground, and yellow text so that probes miss no glyph) and a
# centred picture tip of 40 x 40 red.
yellow='"Color": "0x00FFFF", "Font": {"Color": "0x00FFFF"}'
convert -size 40x40 xc:red "BMP3:$work/tip.bmp"
tipobj() {
    printf '{"Kind": "Text", "Id": %s, "Rect": %s, "StyleFlags": "0x400184",
      "data": {"Text": ""}, "ToolTip": %s}' "$1" "$2" "$3"
}
book tipps 3.9 '{"Title": "Tipps", "Rect": [0, 0, 600, 400]}' \
    "$(page 1 0xC0C0C0 "\"objects\": [$(tipobj 1 '[20, 20, 120, 60]' "{\"Text\": \"Kurz\", $yellow}"),
      $(tipobj 2 '[20, 200, 120, 240]' "{\"Text\": \"Ein langer Hinweis, der nicht in eine Zeile passt und deshalb umbrochen wird\", $yellow}"),
      $(tipobj 3 '[300, 20, 400, 60]' '{"Kind": 1, "Flags": 1, "PictureFile": "E:\\tip.bmp"}'),
      {\"Kind\": \"Schalter\", \"Id\": 4, \"Rect\": [480, 350, 580, 390],
       \"data\": {\"Caption\": \"&Weiter\", $go2}}]")" "$(page 2 0xFFFFFF)"

# Transition: page 1 (red) leaves by effect 2 (blinds closing downwards, 16
# steps) over 125 ms x 48, long enough to be seen on a loaded machine; its
# button's hot key goes to page 2 (green).
book blende 3.9 '{"Title": "Blende", "Flags": "0x1080", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0x0000FF '"info": {"Transition": 2, "Timing": {"TimeBase": 125, "Phases": [0, 0, 0, 48]}},
      "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 150, 110, 190],
        "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]')" \
    "$(page 2 0x00FF00)"

# Work area: a 512 x 384 page with flag 0x100000 fills the 1024 x 768 screen
# and its objects are scaled by 2: the first (style 0x80) in place and size,
# the second (without 0x80) in place only. Both fill with their colour (0x40,
# with a border: the fill comes with the frame).
fill() { printf '{"Kind": "Text", "Id": %s, "Rect": %s, "StyleFlags": "%s", "Color": "%s", "Border": 1, "data": {"Text": ""}}' "$@"; }
# The page's extension block carries the page-options part with flag 0 (the
# book's rectangle is the reference); without that part nothing is scaled.
scaled_objects="\"objects\": [$(fill 1 '[100, 100, 140, 140]' 0x1C4 0x0000FF), $(fill 2 '[300, 100, 340, 140]' 0x144 0xFF0000)]"
book skala 3.9 '{"Title": "Skala", "Flags": "0x101000", "Rect": [0, 0, 512, 384]}' \
    "$(page 1 0xC0C0C0 "\"options\": {\"Flag\": 0}, $scaled_objects")"
book skala0 3.9 '{"Title": "Skala", "Flags": "0x101000", "Rect": [0, 0, 512, 384]}' "$(page 1 0xC0C0C0 "$scaled_objects")"

# Object times on a 300 x 200 page: A (red) shows at 125 ms x 4 and hides
# 125 ms x 40 later; B (blue, timing flag 0x2) shows at 125 ms x 4 and stays;
# C (green, timing flag 0x1) is there from the start.
timedfill() {
    printf '{"Kind": "Text", "Id": %s, "Rect": %s, "StyleFlags": "0x1C4", "Color": "%s", "Border": 1, "data": {"Text": ""},
      "Timing": {"Flags": %s, "TimeBase": 125, "Phases": %s}}' "$@"
}
book zeiten 3.9 '{"Title": "Zeiten", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0xC0C0C0 "\"objects\": [$(timedfill 1 '[0, 0, 40, 40]' 0x0000FF 0 '[4, 40, 0, 0]'),
      $(timedfill 2 '[60, 0, 100, 40]' 0xFF0000 2 '[4, 40, 0, 0]'), $(timedfill 3 '[120, 0, 160, 40]' 0x00FF00 1 '[0, 0, 0, 0]')]")"

# Transparent pictures on a grey page: quarters red, blue / blue, red with
# blue as the key colour, stored in the book (A) and a palette file (B).
convert -size 20x20 xc:red xc:blue +append \( -size 20x20 xc:blue xc:red +append \) -append \
    -type Palette "BMP3:$work/pal.bmp"
book durchsicht 3.9 '{"Title": "Durchsicht", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0xC0C0C0 '"objects": [{"Kind": "Grafik", "Id": 1, "Rect": [0, 0, 40, 40],
        "data": {"Transparent": 1, "KeyColor": "0xFF0000",
                 "Embed": {"Width": 40, "Height": 40, "Colors": ["0x0000FF", "0xFF0000", "0xFF0000", "0x0000FF"]}}},
      {"Kind": "Grafik", "Id": 2, "Rect": [60, 0, 100, 40],
        "data": {"Transparent": 1, "KeyColor": "0xFF0000", "FileName": "E:\\pal.bmp"}}]')"

# Page menu: page 1 (red) has the menu "Seite" with the command "Zwei" (go to
# page 2); page 2 (green) has items but MenuBarOn 0: no menu bar.
book menue 3.9 '{"Title": "Menue", "Rect": [0, 0, 300, 200]}' \
    "$(page 1 0x0000FF "\"menu\": {\"MenuBarOn\": 1, \"items\": [{\"Title\": \"Seite\", \"MenuGroup\": \"0,0\"},
      {\"Title\": \"Zwei\", \"MenuGroup\": \"0,0\", \"Flags\": 0, $go2}]}")" \
    "$(page 2 0x00FF00 "\"menu\": {\"MenuBarOn\": 0, \"items\": [{\"Title\": \"Seite\", \"MenuGroup\": \"0,0\"}]}")"

# Desk window: flag 0x40 puts a desk window of the book's background (blue)
# behind the frame, unless the first page has options of its own without 0x40.
desk='{"Title": "Tisch", "Flags": "0x1040", "Rect": [0, 0, 300, 200], "Background": {"Kind": 2, "Color1": "0xFF0000"}}'
book desk 3.9 "$desk" "$(page 1 0x0000FF)"
book nodesk 3.9 "$desk" "$(page 1 0x0000FF '"options": {"Title": "Tisch", "Flags": "0x1002", "Rect": [0, 0, 300, 200]}')"
# Across pages: page 2's options without 0x40 close the desk window and page 1
# opens it again; a book without 0x40 whose page 2 has it (green desk).
hop() {
    printf '"objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 150, 110, 190],
      "data": {"Caption": "%s", "actions": [{"Code": 11, "Param": %s, "Enabled": true}]}}]' "$1" "$2"
}
book tischweg 3.9 "$desk" "$(page 1 0x0000FF "$(hop '&Zwei' 2)")" \
    "$(page 2 0x00FF00 "\"options\": {\"Title\": \"Tisch\", \"Flags\": \"0x1002\", \"Rect\": [0, 0, 300, 200]}, $(hop '&Eins' 1)")"
book tischneu 3.9 '{"Title": "Tisch", "Rect": [0, 0, 300, 200]}' "$(page 1 0x0000FF "$(hop '&Zwei' 2)")" \
    "$(page 2 0x00FF00 "\"options\": {\"Title\": \"Tisch\", \"Flags\": \"0x1042\", \"Rect\": [0, 0, 300, 200],
      \"Background\": {\"Kind\": 2, \"Color1\": \"0x00FF00\"}}, $(hop '&Eins' 1)")"

# Start-up from QMVRUN32.INI beside a copy of the program: the key FILE1024x768
# names two books (the second is taken above 8 bits per pixel), "\" starts
# from the program folder, and TASKNAME is the caption of a book without title.
mkdir -p "$work/prog"
cp "$program" "$(dirname "$program")"/*.so "$work/prog/" 2>/dev/null
[ "$part" != pages ] || { mkdir -p "$work/prog2"; cp "$program" "$(dirname "$program")"/*.so "$work/prog2/" 2>/dev/null; }
cp "$work/v24.zqv" "$work/prog/eins.zqv"
cp "$work/v15.zqv" "$work/prog/zwei.zqv"
printf '[AUTOSTART]\r\nFILE=eins.zqv\r\nFILE1024x768= \\eins.zqv , \\zwei.zqv \r\nTASKNAME=Meine Schau\r\n' > "$work/prog/QMVRUN32.INI"

# Drawing order and book-wide objects: a book-wide red square lies above a
# page object of the same group (blue) where they overlap; of two page objects
# read A (yellow), B (magenta), A lies on top; C (cyan, group 1) lies above
# B although it is read first. Page 2 hides the book-wide square ("hidden").
order() { printf '{"Kind": "Text", "Id": %s, "Rect": %s, "StyleFlags": "0x1C4", "Color": "%s", "Border": 1, "Group": %s, "data": {"Text": ""}}' "$@"; }
cat > "$work/weit.json" <<JSON
{"version": "3.9", "options": {"Title": "Weit", "Rect": [0, 0, 300, 200]},
 "global": [{"Kind": "Text", "Id": 50, "Rect": [0, 0, 40, 40], "StyleFlags": "0x1C1", "Color": "0x0000FF", "Border": 1,
             "Timing": {"Flags": 1}, "data": {"Text": ""}}],
 "pages": [$(page 1 0xC0C0C0 "\"objects\": [$(order 11 '[20, 20, 60, 60]' 0xFF0000 0), $(order 14 '[140, 20, 180, 60]' 0xFFFF00 1),
             $(order 12 '[100, 0, 140, 40]' 0x00FFFF 0), $(order 13 '[120, 20, 160, 60]' 0xFF00FF 0), $(hop '&Zwei' 2 | sed 's/^"objects": \[//; s/\]$//')]"),
           $(page 2 0x00FF00 "\"hidden\": [50], $(hop '&Eins' 1)")]}
JSON
xvfb_book "$zqvmake" weit

# Damaged pages: page 3 stops at an object of the first number that is no kind
# (after the kinds zqvmake lists) after a blue square and its button (both
# shown on the green page); page 2 has no readable header: the page keeps the
# background of the page before and has no objects.
nokind=$(bash "$(dirname "$0")/../../../scripts/zqv-kinds" "$zqvmake" | wc -l)
cat > "$work/kaputt.json" <<JSON
{"options": {"Title": "Kaputt", "Rect": [0, 0, 300, 200]},
 "pages": [$(page 1 0x0000FF "$(hop '&Zwei' 2 | sed 's/\]$//'), $(hop '&Drei' 3 | sed 's/^"objects": \[//; s/"Id": 1,/"Id": 2,/; s/10, 150, 110, 190/150, 150, 250, 190/')"),
   {"PageId": 2, "readable": false},
   $(page 3 0x00FF00 "$(hop '&Eins' 1 | sed 's/\]$//'), $(fill 5 '[0, 0, 40, 40]' 0x1C4 0xFF0000)], \"endKind\": $nokind")]}
JSON
xvfb_book "$zqvmake" kaputt

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# frame NAME-REGEX: "WxH X,Y NAME" of the first window of that name.
frame() {
    local id
    id=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] || return
    local g
    g=$(xdotool getwindowgeometry "$id" 2>/dev/null)
    echo "$(echo "$g" | sed -n 's/.*Geometry: //p') $(echo "$g" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p') $(xdotool getwindowname "$id")"
}
# until_frame REGEX WANT: until frame REGEX reads WANT.
until_frame() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(frame "$1")" = "$2" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
# wait_exit PID FILE: the player's exit code once it ends by itself.
wait_exit() {
    ( sleep "$wait_seconds"; kill "$1" 2>/dev/null ) & local guard=$!
    wait "$1"; echo $? > "$2"
    kill $guard 2>/dev/null
}

part="$4"
if [ "$part" = books ]; then
# Frames: "WxH X,Y TITLE" and the page colour at the frame's centre.
for c in "v24:Alt24:#FF0000" "v15:KAVEL F.*:#00FF00" "v39:Neu39:#0000FF" "big:Gross:#FFFF00" \
         "v210:Zwei10:#FF00FF" "gap:Luecken:#FF00FF" "leer:Leer:"; do
    name=${c%%:*}; rest=${c#*:}; title=${rest%%:*}; colour=${rest#*:}
    "$program" "$out/$name.zqv" & pid=$!
    until_window "^$title\$"
    if [ -n "$colour" ]; then until_is 512 384 "$colour"; else screen_still; fi
    echo "$(frame "^$title\$") $(probe 512 384) $(probe 382 304)" > "$out/$name.frame"
    qmvrun_quit $pid "$out/$name.exit"
done

fi
if [ "$part" = pages ]; then
# Desk window across pages: the corner on pages 1, 2, 1.
for name in tischweg tischneu; do
    "$program" "$out/$name.zqv" & pid=$!
    until_window '^Tisch$'
    until_is 512 384 "#FF0000"
    screen_still
    probe 10 10 > "$out/$name.seen"
    xdotool key alt+z
    until_is 512 384 "#00FF00"
    screen_still
    probe 10 10 >> "$out/$name.seen"
    xdotool key alt+e
    until_is 512 384 "#FF0000"
    screen_still
    probe 10 10 >> "$out/$name.seen"
    qmvrun_quit $pid "$out/$name.exit"
done

fi
if [ "$part" = pages ]; then
# Drawing order, then the hidden list of page 2, then page 1 again.
"$program" "$out/weit.zqv" & pid=$!
until_window '^Weit$'
until_is 372 294 "#FF0000"
screen_still
echo "$(probe 392 314) $(probe 412 334) $(probe 492 314) $(probe 512 314)" > "$out/weit.seen"
xdotool key alt+z
until_is 512 384 "#00FF00"
screen_still
probe 372 294 >> "$out/weit.seen"
xdotool key alt+e
until_is 512 384 "#C0C0C0"
until_is 372 294 "#FF0000" && echo back >> "$out/weit.seen"
qmvrun_quit $pid "$out/weit.exit"

fi
if [ "$part" = books ]; then
# Damaged pages: 1 -> 3 -> 1 -> 2; probes of the page centre, the square's
# place and the place of page 1's second button.
"$program" "$out/kaputt.zqv" & pid=$!
until_window '^Kaputt$'
until_is 512 384 "#FF0000"
xdotool key alt+d
until_is 512 384 "#00FF00" && echo "drei $(probe 372 294)" > "$out/kaputt.seen"
xdotool key alt+e
until_is 512 384 "#FF0000"
until_not 600 454 "#FF0000"
xdotool key alt+z
until_is 600 454 "#FF0000" && echo "zwei $(probe 512 384) $(probe 420 454)" >> "$out/kaputt.seen"
qmvrun_quit $pid "$out/kaputt.exit"

fi
if [ "$part" = books ]; then
# Start-up from the ini: no argument.
"$out/prog/QMVRUN" & pid=$!
until_window '^Meine Schau$'
until_is 512 384 "#00FF00"
echo "$(frame '^Meine Schau$') $(probe 512 384)" > "$out/ini.seen"
qmvrun_quit $pid "$out/ini.exit"

fi
if [ "$part" = pages ]; then
# Desk window: the screen's corner beside the frame.
for name in desk nodesk; do
    "$program" "$out/$name.zqv" & pid=$!
    until_window '^Tisch$'
    until_is 512 384 "#FF0000"
    screen_still
    probe 10 10 > "$out/$name.seen"
    qmvrun_quit $pid "$out/$name.exit"
done

fi
if [ "$part" = pages ]; then
# Work area: the frame, then the scaled objects.
for name in skala skala0; do
    "$program" "$out/$name.zqv" & pid=$!
    until_window '^Skala$'
    until_is 1000 700 "#C0C0C0"
    screen_still
    echo "$(frame '^Skala$') $(probe 270 270) $(probe 290 290) $(probe 630 230) $(probe 650 230) $(probe 120 120)" > "$out/$name.seen"
    qmvrun_quit $pid "$out/$name.exit"
done

fi
if [ "$part" = pages ]; then
# Media paths: the pictures' colours 20 pixels into the page.
"$program" "$out/pfade.zqv" & pid=$!
until_window '^Pfade$'
until_is 382 304 "#FF0000"
screen_still
echo "$(probe 382 304) $(probe 442 304) $(probe 502 304)" > "$out/pfade.seen"
qmvrun_quit $pid "$out/pfade.exit"
"$program" "$out/modus1.zqv" & pid=$!
until_window '^Modus1$'
until_not 382 304 "#C0C0C0"
screen_still
probe 382 304 > "$out/modus1.seen"
qmvrun_quit $pid "$out/modus1.exit"
"$program" "$out/modus3.zqv" & pid=$!
until_window '^Modus3$'
until_not 382 304 "#C0C0C0"
screen_still
probe 382 304 > "$out/modus3.seen"
qmvrun_quit $pid "$out/modus3.exit"
for name in modus2 modus2b; do
    "$out/prog2/QMVRUN" "$out/$name.zqv" & pid=$!
    until_window "^${name^}\$"
    until_not 382 304 "#C0C0C0"
    screen_still
    probe 382 304 > "$out/$name.seen"
    qmvrun_quit $pid "$out/$name.exit"
done
"$program" "$out/lang.zqv" & pid=$!
until_window '^Lang$'
until_not 382 304 "#C0C0C0"
until_not 442 304 "#C0C0C0"
screen_still
echo "$(probe 382 304) $(probe 442 304)" > "$out/lang.seen"
qmvrun_quit $pid "$out/lang.exit"
# Another book by action 21: the book found in the program's folder, then a
# refused one (a box names it; the book stays).
for name in wechsel wechsel2; do
    "$out/prog2/QMVRUN" "$out/$name.zqv" & pid=$!
    until_window "^${name^}\$"
    until_is 512 384 "#FF0000"
    xdotool key alt+w
    if [ $name = wechsel ]; then until_not 512 384 "#FF0000"; else box_line $name; fi
    screen_still
    probe 512 384 > "$out/$name.seen"
    qmvrun_quit $pid "$out/$name.exit"
done

fi
if [ "$part" = timed ]; then
# Automatic advance (frame 300 x 200 at (362, 284); probe its centre).
"$program" "$out/ende.zqv" & pid=$!
until_is 512 384 "#FF0000" && echo red > "$out/ende.seen"
until_is 512 384 "#00FF00" && echo green >> "$out/ende.seen"
wait_exit $pid "$out/ende.exit"

"$program" "$out/schleife.zqv" & pid=$!
for colour in "#FF0000" "#00FF00" "#FF0000" "#00FF00"; do
    until_is 512 384 "$colour" && echo "$colour" >> "$out/schleife.seen"
done
qmvrun_quit $pid "$out/schleife.exit"

# The pages in the order built, from the player's trace: one shown for its
# time only may pass between two looks at the screen of a loaded machine.
built() { sed -n 's/.* page [0-9]* id=\([0-9]*\)$/\1/p' "$out/folge.trace" 2>/dev/null; }
QMV_TRACE="$out/folge.trace" "$program" "$out/folge.zqv" & pid=$!
until_traced "$out/folge.trace" ' page [0-9]* id=' 2 && until_is 512 384 "#0000FF"
built | head -n 2 >> "$out/folge.seen"
# Page 99 does not exist: page 30 stays past three of its times.
screen_still 3000
[ "$(probe 512 384)" = "#0000FF" ] && [ "$(built | wc -l)" = 2 ] && echo 30-stays >> "$out/folge.seen"
xdotool key alt+g
until_traced "$out/folge.trace" ' page [0-9]* id=' 5
built | sed -n 3,5p >> "$out/folge.seen"
qmvrun_quit $pid "$out/folge.exit"

fi
if [ "$part" = input ]; then
# Transparent pictures: the four quarters of A and of B.
"$program" "$out/durchsicht.zqv" & pid=$!
until_window '^Durchsicht$'
until_is 372 294 "#FF0000"
until_is 432 294 "#FF0000"
screen_still
for x in 362 422; do
    echo "$(probe $((x + 10)) 294) $(probe $((x + 30)) 294) $(probe $((x + 10)) 314) $(probe $((x + 30)) 314)"
done > "$out/durchsicht.seen"
qmvrun_quit $pid "$out/durchsicht.exit"

fi
if [ "$part" = input ]; then
# Page menu: the bar on top of the frame, its popup, its command.
"$program" "$out/menue.zqv" & pid=$!
until_window '^Menue$'
until_is 512 384 "#FF0000"
[ "$(probe 400 288)" != "#FF0000" ] && echo bar > "$out/menue.seen"
xdotool mousemove 375 294 click 1
until_not 390 322 "#FF0000"
xdotool mousemove 390 322 click 1
until_is 512 384 "#00FF00" && echo "page2 $(probe 400 288)" >> "$out/menue.seen"
qmvrun_quit $pid "$out/menue.exit"

fi
if [ "$part" = timed ]; then
# Object times (probes 20 pixels into A, B and C).
"$program" "$out/zeiten.zqv" & pid=$!
until_window '^Zeiten$'
until_is 502 304 "#00FF00"
until_is 382 304 "#FF0000" && echo "shown $(probe 442 304) $(probe 502 304)" > "$out/zeiten.seen"
until_is 382 304 "#C0C0C0" && echo "hidden $(probe 442 304) $(probe 502 304)" >> "$out/zeiten.seen"
screen_still 1500
echo "later $(probe 382 304) $(probe 442 304) $(probe 502 304)" >> "$out/zeiten.seen"
qmvrun_quit $pid "$out/zeiten.exit"

fi
if [ "$part" = timed ]; then
# Transition: the first line of each row of cells (y = 284 + 16k) goes black
# while the last line (y = 284 + 16k + 15) still shows the page; then page 2.
"$program" "$out/blende.zqv" & pid=$!
until_window '^Blende$'
until_is 512 384 "#FF0000"
xdotool key alt+w
until_is 512 364 "#000000" && echo "first $(probe 512 379)" > "$out/blende.seen"
until_is 512 384 "#00FF00" && echo "page2 $(probe 512 364) $(probe 512 379)" >> "$out/blende.seen"
qmvrun_quit $pid "$out/blende.exit"

fi
if [ "$part" = input ]; then
# Tool tips (page at (212, 184)).
"$program" "$out/tipps.zqv" & pid=$!
until_window '^Tipps$'
until_is 512 384 "#C0C0C0"
# tip X Y: rests the mouse at page point (X, Y) until its tip's ground shows
# 5 pixels right of the mouse, 25 below it.
tip() {
    local x=$((212 + $1)) y=$((184 + $2))
    xdotool mousemove $x $y
    until_is $((x + 5)) $((y + 25)) "#FFFF00"
}
# Short text: yellow below the mouse, the tip much narrower than 200 pixels.
tip 70 40 && echo "shown $(probe $((282 + 100)) $((224 + 25)))" > "$out/short"
# Right click: the tip closes and stays closed while the mouse rests.
xdotool click 3
until_is $((282 + 5)) $((224 + 25)) "#C0C0C0" && echo closed >> "$out/short"
screen_still 1500
echo "rest $(probe $((282 + 5)) $((224 + 25)))" >> "$out/short"
tip 72 41 && echo "moved $(probe $((284 + 5)) $((225 + 25)))" >> "$out/short"
# Long text: wraps inside the first 200 pixels and grows downwards.
tip 70 220 && echo "$(probe $((282 + 120)) $((404 + 25))) $(probe $((282 + 215)) $((404 + 25))) $(probe $((282 + 5)) $((404 + 60)))" > "$out/long"
# Picture: 40 x 40 centred under the mouse, 20 pixels below it.
x=$((212 + 350)) y=$((184 + 40))
xdotool mousemove $x $y
until_is $x $((y + 21)) "#FF0000"
echo "$(probe $((x - 19)) $((y + 21))) $(probe $((x + 18)) $((y + 58))) $(probe $((x - 21)) $((y + 30))) $(probe $((x + 20)) $((y + 30))) $(probe $x $((y + 60)))" > "$out/picture"
# A key while the tip is open acts on the page: its hot key goes to page 2
# (white), and the page change closes the tip.
xdotool key alt+w
until_is 512 384 "#FFFFFF"
screen_still
echo "$(probe $x $((y + 21))) $(probe $((x + 10)) $((y + 40)))" > "$out/tipgone"
qmvrun_quit $pid "$out/tipps.exit"
fi
if [ "$part" = books ]; then
# The shaped frame: inside and outside the triangle.
"$program" "$out/form.zqv" & pid=$!
until_window '^Form$'
until_is 402 304 "#FFFF00"
screen_still
echo "$(frame '^Form$') $(probe 402 304) $(probe 612 434)" > "$out/form.seen"
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove 402 304
qmvrun_quit $pid "$out/form.exit"
fi
if [ "$part" = input ]; then
# Action chains: Alt+A (a default action) does nothing, then Alt+L; then the
# menu's command.
for v in 32 33 gleich; do
    "$program" "$out/kette$v.zqv" & pid=$!
    until_window '^Kette$'
    until_is 512 384 "#FF0000"
    screen_still
    # Without a window manager the keys go to the window under the pointer.
    xdotool mousemove 512 384
    xdotool key alt+a alt+l
    until_not 512 384 "#FF0000"
    screen_still 1000
    probe 512 384 > "$out/kette$v.seen"
    qmvrun_quit $pid "$out/kette$v.exit"
    "$program" "$out/kette$v.zqv" & pid=$!
    until_window '^Kette$'
    until_is 512 384 "#FF0000"
    xdotool mousemove 375 294 click 1
    until_not 390 322 "#FF0000"
    xdotool mousemove 390 322 click 1
    until_not 512 384 "#FF0000"
    screen_still 1000
    probe 512 384 >> "$out/kette$v.seen"
    qmvrun_quit $pid "$out/kettem$v.exit"
done
"$program" "$out/negativ.zqv" & pid=$!
until_window '^Negativ$'
until_is 512 384 "#FF0000"
until_is 382 454 "#C0C0C0"
xdotool mousemove 392 454 click 1
until_is 512 384 "#00FF00" && echo page2 > "$out/negativ.seen"
qmvrun_quit $pid "$out/negativ.exit"
fi
echo done > "$out/$part.done"
INNER
XVFB_SECONDS=400 xvfb_run_inner "$part.done" "$program" "" "$work" "$part"

if [ "$part" = books ]; then
expect_eq "2.4 book: the page rectangle of 16-bit values" "$(cat "$work/v24.frame" 2>/dev/null)" \
    "300x200 362,284 Alt24 #FF0000 #FF0000"
expect_eq "1.5 book without a title: the application title" "$(cat "$work/v15.frame" 2>/dev/null)" \
    "300x200 362,284 KAVEL FÜR WINDOWS V4.21 #00FF00 #00FF00"
expect_eq "3.9 book" "$(cat "$work/v39.frame" 2>/dev/null)" "300x200 362,284 Neu39 #0000FF #0000FF"
expect_eq "a page larger than the screen: the screen at (0, 0)" "$(cat "$work/big.frame" 2>/dev/null)" \
    "1024x768 0,0 Gross #FFFF00 #FFFF00"
expect_eq "2.10 book: read as 3.0, page and picture" "$(cat "$work/v210.frame" 2>/dev/null)" \
    "300x200 362,284 Zwei10 #FF00FF #0000FF"
expect_eq "tables moved behind gaps: found by the header's offsets" "$(cat "$work/gap.frame" 2>/dev/null)" \
    "300x200 362,284 Luecken #FF00FF #0000FF"
leer=$(cat "$work/leer.frame" 2>/dev/null)
expect_eq "page count 0 with entries: the book's frame" "${leer%% #*}" "300x200 362,284 Leer"
expect_ne "page count 0 with entries: an empty page, not page 1" "${leer#* Leer }" "#FF00FF #FF00FF"
expect_eq "flag 0x40000: the frame shaped by the contour file (root black outside)" "$(cat "$work/form.seen" 2>/dev/null)" \
    "300x200 362,284 Form #FFFF00 #000000"
expect_eq "QMVRUN32.INI: the second book of FILE1024x768, TASKNAME as the caption" "$(cat "$work/ini.seen" 2>/dev/null)" \
    "300x200 362,284 Meine Schau #00FF00"
expect_eq "damaged pages: objects before the stop shown; an unreadable page keeps the background, no objects" \
    "$(tr '\n' ' ' < "$work/kaputt.seen" 2>/dev/null)" "drei #0000FF zwei #FF0000 #FF0000 "
fi
if [ "$part" = pages ]; then
expect_eq "flag 0x40: the desk window's blue beside the frame" "$(cat "$work/desk.seen" 2>/dev/null)" "#0000FF"
expect_ne "first page's options without 0x40: no desk window" "$(cat "$work/nodesk.seen" 2>/dev/null)" "#0000FF"
expect_eq "desk window closed by page 2's options, back on page 1" "$(tr '\n' ' ' < "$work/tischweg.seen" 2>/dev/null)" \
    "#0000FF #000000 #0000FF "
expect_eq "desk window opened by page 2's options only" "$(tr '\n' ' ' < "$work/tischneu.seen" 2>/dev/null)" \
    "#000000 #00FF00 #000000 "
expect_eq "drawing order: book-wide above page objects, A above B, group 1 above group 0; hidden on page 2" \
    "$(tr '\n' ' ' < "$work/weit.seen" 2>/dev/null)" "#FF0000 #0000FF #FFFF00 #00FFFF #00FF00 back "
expect_eq "work area: the screen, objects scaled by 2 (the size with 0x80 only)" "$(cat "$work/skala.seen" 2>/dev/null)" \
    "1024x768 0,0 Skala #FF0000 #C0C0C0 #0000FF #C0C0C0 #C0C0C0"
expect_eq "work area without the page-options part: the screen, nothing scaled" "$(cat "$work/skala0.seen" 2>/dev/null)" \
    "1024x768 0,0 Skala #C0C0C0 #C0C0C0 #C0C0C0 #C0C0C0 #FF0000"
expect_eq "path mode 3: kept, the book's drive, the book's folder" "$(cat "$work/pfade.seen" 2>/dev/null)" \
    "#FF0000 #00FF00 #0000FF"
expect_eq "path mode 1: the book's drive, not C:" "$(cat "$work/modus1.seen" 2>/dev/null)" "#FFFF00"
expect_eq "path mode 3: a name without drive from the book's folder" "$(cat "$work/modus3.seen" 2>/dev/null)" "#FF0000"
expect_eq "path mode 2: the program's folder and the data folder" "$(cat "$work/modus2.seen" 2>/dev/null)" "#FF0000"
expect_eq "path mode 2, empty data folder: the program's folder" "$(cat "$work/modus2b.seen" 2>/dev/null)" "#00FF00"
expect_eq "a name of 259 characters on the book's drive, one of 260 unchanged" "$(cat "$work/lang.seen" 2>/dev/null)" \
    "#FFFF00 #0000FF"
expect_eq "action 21: the book by the action's mode 2 and folder" "$(cat "$work/wechsel.seen" 2>/dev/null)" "#00FF00"
expect_eq "action 21 to a book without the marker: a box, and the book stays" \
    "$(cat "$work/wechsel2.box" 2>/dev/null) $(cat "$work/wechsel2.seen" 2>/dev/null)" "Kann Datei nicht laden! #FF0000"
fi
if [ "$part" = timed ]; then
expect_eq "advance: both pages in turn" "$(tr '\n' ' ' < "$work/ende.seen" 2>/dev/null)" "red green "
expect_eq "advance: the last page ends the presentation with 0" "$(cat "$work/ende.exit" 2>/dev/null)" "0"
expect_eq "advance with 0x200: back to the first page" "$(tr '\n' ' ' < "$work/schleife.seen" 2>/dev/null)" \
    "#FF0000 #00FF00 #FF0000 #00FF00 "
expect_eq "page sequence: identifiers, an unknown one stays, the next build goes on" \
    "$(tr '\n' ' ' < "$work/folge.seen" 2>/dev/null)" "10 30 30-stays 20 10 30 "
expect_eq "object times: shown together, A hidden, B and C stay" "$(tr '\n' ' ' < "$work/zeiten.seen" 2>/dev/null)" \
    "shown #0000FF #00FF00 hidden #0000FF #00FF00 later #C0C0C0 #0000FF #00FF00 "
expect_eq "transition: blinds line by line, then the new page" "$(tr '\n' ' ' < "$work/blende.seen" 2>/dev/null)" \
    "first #FF0000 page2 #00FF00 #00FF00 "
fi
if [ "$part" = input ]; then
expect_eq "transparent pictures: the key colour shows the page" "$(tr '\n' ' ' < "$work/durchsicht.seen" 2>/dev/null)" \
    "#FF0000 #C0C0C0 #C0C0C0 #FF0000 #FF0000 #C0C0C0 #C0C0C0 #FF0000 "
expect_eq "page menu: a bar, its command goes to page 2, whose MenuBarOn 0 removes it" \
    "$(tr '\n' ' ' < "$work/menue.seen" 2>/dev/null)" "bar page2 #00FF00 "
expect_eq "short text tip: shown, narrow" "$(sed -n 1p "$work/short" 2>/dev/null)" "shown #C0C0C0"
expect_eq "right click closes the tip" "$(sed -n 2p "$work/short" 2>/dev/null)" "closed"
expect_eq "no tip while the mouse rests after the click" "$(sed -n 3p "$work/short" 2>/dev/null)" "rest #C0C0C0"
expect_eq "a move opens it again" "$(sed -n 4p "$work/short" 2>/dev/null)" "moved #FFFF00"
expect_eq "long text tip: wrapped inside 200 pixels, more than one line" "$(cat "$work/long" 2>/dev/null)" \
    "#FFFF00 #C0C0C0 #FFFF00"
expect_eq "picture tip: its size, centred, 20 below" "$(cat "$work/picture" 2>/dev/null)" \
    "#FF0000 #FF0000 #C0C0C0 #C0C0C0 #C0C0C0"
for v in 32 33; do
    expect_eq "$v: a default action does nothing; a button's chain in slot order, a menu's by start delay" \
        "$(tr '\n' ' ' < "$work/kette$v.seen" 2>/dev/null)" "#00FF00 #0000FF "
done
expect_eq "equal start delays: the menu item keeps the stored order" "$(tr '\n' ' ' < "$work/kettegleich.seen" 2>/dev/null)" \
    "#00FF00 #00FF00 "
expect_eq "a negative identifier count: the page and the action's head kept" "$(cat "$work/negativ.seen" 2>/dev/null)" "page2"
expect_eq "a key with the tip open reaches the page; the page change closes the tip" "$(cat "$work/tipgone" 2>/dev/null)" \
    "#FFFFFF #FFFFFF"
fi
case "$part" in
    books) runs="v24 v15 v39 big v210 gap leer kaputt ini form" ;;
    pages) runs="desk nodesk tischweg tischneu weit skala skala0 pfade modus1 modus3 modus2 modus2b lang wechsel wechsel2" ;;
    timed) runs="ende schleife folge zeiten blende" ;;
    input) runs="menue durchsicht tipps kette32 kettem32 kette33 kettem33 kettegleich kettemgleich negativ" ;;
esac
codes=""; want=""
for r in $runs; do codes="$codes$(cat "$work/$r.exit" 2>/dev/null) "; want="${want}0 "; done
expect_eq "Esc ends the runs with 0" "$codes" "$want"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
