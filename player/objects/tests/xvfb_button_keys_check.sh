#!/bin/bash
# Enter on a focused button under Xvfb: each page's first button is the first
# of its tab order, so it has the focus when the page shows. Return presses page 1's
# "Weiter" (page 2 shows), keypad Enter page 2's "Vor" (page 3 shows), both
# although Enter is an exit key; on page 3, which has no button, Return ends
# QMVRUN with 0. Exit keys by the book's ExitKeys, one run per row on a page
# without buttons: Ctrl+C (0x4) and Ctrl+X (0x8) end QMVRUN with 0, C alone,
# Ctrl+keypad 3 and Ctrl+F9 do not; with Enter alone (0x1) Esc does not end
# it, Return does; with none (0) Esc does not. Judged by the pages' colours
# and the exit status. Then the button's looks and clicks (pressed and raised
# faces, a release outside, the three pictures' hover, a pressed picture's
# caption, a frame of a strip, icons, key colour, caption alignment, the
# database-bound pair, cursors, start delays of two slots) and hot keys
# (Alt+letter, the letter and Return on the focused button, captions without
# a hot key), judged by probed pixels, the cursor image and the page shown;
# the text object: shadow, an old record's shadow, alignment 3, an empty text,
# angles 90 and 400, judged against renderings of the expected look.
# The exit keys, the looks and the hot keys run side by side, each on a screen
# of its own.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

keys_part() {
# Three 640 x 480 pages at (192, 144); Enter and Esc are exit keys (3).
cat > "$work/tasten.json" <<'JSON'
{"options": {"Title": "Tasten", "Flags": "0x10A", "ExitKeys": 3, "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [1, 9],
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [20, 400, 180, 440],
                "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
               {"Kind": "Schalter", "Id": 9, "Rect": [240, 400, 400, 440], "data": {"Caption": "&Nichts"}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x40A040"}, "tabOrder": [2, 9],
   "objects": [{"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 180, 440],
                "data": {"Caption": "&Vor", "actions": [{"Code": 11, "Param": 3, "Enabled": true}]}},
               {"Kind": "Schalter", "Id": 9, "Rect": [240, 400, 400, 440], "data": {"Caption": "&Nichts"}}]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0x2040C0"}}]}
JSON
xvfb_book "$zqvmake" tasten
for keys in 0 1 4 8; do
    printf '{"options": {"Title": "Ende%s", "ExitKeys": %s, "Rect": [0, 0, 640, 480]},
      "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}}]}\n' "$keys" "$keys" > "$work/ende$keys.json"
    xvfb_book "$zqvmake" "ende$keys"
done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
until_window '^Tasten$'
xdotool mousemove 700 600
until_is 700 600 "#E0E0E0" && echo shown > "$out/first"
xdotool key Return
until_is 700 600 "#40A040" && echo reached > "$out/return"
import -window root "$out/keys2.png"
xdotool key KP_Enter
until_is 700 600 "#C04020" && echo reached > "$out/kp_enter"
xdotool key Return
( sleep "$wait_seconds"; kill "$pid" 2>/dev/null ) & guard=$!
wait "$pid"; echo $? > "$out/exit"
kill $guard 2>/dev/null

# Exit keys: BOOK KEY per row; "ends CODE" (the player traced its quit, or has
# ended, once the screen has kept still for a second after the key; a slow end is
# awaited) or "stays".
for row in 4:ctrl+c 4:c 4:ctrl+KP_3 8:ctrl+x 8:ctrl+F9 1:Escape 1:Return 0:Escape; do
    trace="$out/trace-${row/:/-}"
    QMV_TRACE="$trace" "$program" "$out/ende${row%%:*}.zqv" & pid=$!
    until_window "^Ende${row%%:*}\$"
    until_is 700 600 "#E0E0E0"
    xdotool key "${row#*:}"
    screen_still 1000
    if grep -q ' quit$' "$trace" 2>/dev/null || ! kill -0 $pid 2>/dev/null; then
        ( sleep "$wait_seconds"; kill -KILL "$pid" 2>/dev/null ) & guard=$!
        wait $pid; echo "$row ends $?" >> "$out/exitkeys"
        kill $guard 2>/dev/null
    else
        echo "$row stays" >> "$out/exitkeys"
        kill $pid; wait $pid 2>/dev/null
    fi
done
echo done > "$out/exitkeys.done"
INNER
XVFB_SECONDS=180 xvfb_run_inner exitkeys.done "$program" "$work/tasten.zqv" "$work"

expect_eq "page 1 shows with its focused button" "$(cat "$work/first" 2>/dev/null)" "shown"
expect_eq "Return presses the focused button: page 2" "$(cat "$work/return" 2>/dev/null)" "reached"
expect_eq "keypad Enter presses the focused button: page 3" "$(cat "$work/kp_enter" 2>/dev/null)" "reached"
expect_eq "Return without a button ends QMVRUN with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
expect_eq "exit keys by ExitKeys" "$(tr '\n' ' ' < "$work/exitkeys" 2>/dev/null)" \
    "4:ctrl+c ends 0 4:c stays 4:ctrl+KP_3 stays 8:ctrl+x ends 0 8:ctrl+F9 stays 1:Escape stays 1:Return ends 0 0:Escape stays "
[ $fail -eq 0 ] || cat "$work/log"
}

looks_part() {
# The button's looks and clicks, on "knopf" (pictures beside it; a database of
# two categories for the database-bound pair) and "alt" (a book of version 2.4
# storing the system icon by its resource number). No page advances by itself
# (Flags 0xA) here or in the hot keys' books, so a page that changes was
# changed by a key or a click.
bmp() { convert "$@"; }
bmp -size 80x40 xc:'#FF0000' BMP3:"$work/rot.bmp"
bmp -size 80x40 xc:'#00FF00' BMP3:"$work/gruen.bmp"
bmp -size 80x40 xc:'#0000FF' BMP3:"$work/blau.bmp"
bmp -size 120x40 xc:'#FFFF00' BMP3:"$work/gelb.bmp"
bmp -size 100x40 xc:'#FF0000' -size 100x40 xc:'#00FF00' -size 100x40 xc:'#0000FF' +append BMP3:"$work/streifen.bmp"
bmp -size 40x40 xc:'#000000' -size 40x40 xc:'#FF0000' +append BMP3:"$work/maske.bmp"
bmp -size 32x32 xc:'#00FFFF' "$work/c1.png"
bmp -size 32x32 xc:'#FF00FF' "$work/c2.png"
bmp "$work/c1.png" "$work/c2.png" "$work/zwei.ico"
knopf_objects='
    {"Kind": "Schalter", "Id": 11, "Rect": [20, 20, 140, 60], "data": {"Caption": "Leer"}},
    {"Kind": "Schalter", "Id": 12, "Rect": [160, 20, 280, 60],
     "data": {"Caption": "Weg", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 13, "Rect": [300, 20, 380, 60],
     "data": {"Style": 6, "Flags": "0x1002", "Picture1": "E:\\rot.bmp", "Picture2": "E:\\gruen.bmp", "Picture3": "E:\\blau.bmp"}},
    {"Kind": "Schalter", "Id": 14, "Rect": [400, 20, 520, 60],
     "data": {"Style": 1, "ExtFlags": 16, "Caption": "Bild", "Picture1": "E:\\gelb.bmp"}},
    {"Kind": "Schalter", "Id": 15, "Rect": [20, 80, 120, 120],
     "data": {"Style": 1, "Flags": "0x1002", "Picture1": "E:\\streifen.bmp", "ExtFlags": 16, "FrameCount": 3, "FrameIndex": 2}},
    {"Kind": "Schalter", "Id": 16, "Rect": [140, 80, 200, 130], "data": {"Style": 2, "IconIndex": 2}}'
cat > "$work/knopf.json" <<JSON
{"options": {"Title": "Knopf", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "knopf.dbd", "categories": [
   {"Name": "Alpha", "Id": 10, "subcategories": [{"Name": "A1", "Id": 11, "entries": [{"Name": "a", "Id": 12, "Row": ["a"]}]}]},
   {"Name": "Beta", "Id": 20, "subcategories": [{"Name": "B1", "Id": 21, "entries": [{"Name": "b", "Id": 22, "Row": ["b"]}]}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "database": {"Name": "knopf.dbd", "Flags": 1},
   "objects": [$knopf_objects,
    {"Kind": "Schalter", "Id": 17, "Rect": [220, 80, 280, 130],
     "data": {"Style": 5, "Picture1": "E:\\\\fehlt.ico", "FaceColor": "0x0000FF"}},
    {"Kind": "Schalter", "Id": 18, "Rect": [300, 80, 360, 130], "data": {"Style": 5, "Picture1": "", "FaceColor": "0xFF0000"}},
    {"Kind": "Schalter", "Id": 19, "Rect": [380, 80, 500, 120],
     "data": {"Caption": "Zwei", "actions": [{"Code": 17, "TargetId": 17, "Enabled": true}, {"Code": 17, "TargetId": 16},
        {"Code": 17, "TargetId": 18, "Enabled": true, "StartDelay": 2000}]}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 150, 200, 190], "data": {"Caption": "Links", "Alignment": 1}},
    {"Kind": "Schalter", "Id": 21, "Rect": [220, 150, 400, 190], "data": {"Caption": "Rechts", "Alignment": 2}},
    {"Kind": "Schalter", "Id": 22, "Rect": [420, 150, 540, 190], "data": {"Caption": "Nichts", "Flags": "0x1002"}},
    {"Kind": "Schalter", "Id": 23, "Rect": [20, 210, 100, 250],
     "data": {"Style": 1, "Flags": "0x1002", "Picture1": "E:\\maske.bmp", "Transparent1": 1, "KeyColor1": 0}},
    {"Kind": "Schalter", "Id": 24, "Rect": [140, 210, 240, 250],
     "data": {"Caption": "Kat0", "actions": [{"Code": 24, "Flags": "0x90", "Param": 0, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 25, "Rect": [260, 210, 360, 250],
     "data": {"Caption": "Kat1", "actions": [{"Code": 24, "Flags": "0x90", "Param": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 26, "Rect": [380, 210, 440, 260],
     "data": {"Style": 5, "Picture1": "E:\\\\zwei.ico", "IconIndex": 0, "FaceColor": "0x00FF00"}},
    {"Kind": "Schalter", "Id": 27, "Rect": [460, 210, 520, 260],
     "data": {"Style": 5, "Picture1": "E:\\\\zwei.ico", "IconIndex": 1, "FaceColor": "0x00FF00"}},
    {"Kind": "Schalter", "Id": 28, "Rect": [20, 280, 120, 320], "data": {"Style": 3, "CursorIndex": 6}},
    {"Kind": "Schalter", "Id": 29, "Rect": [140, 280, 240, 320], "data": {"CursorIndex": 6, "Caption": "Pfeil"}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x40A040"}}]}
JSON
cat > "$work/alt.json" <<JSON
{"version": "2.4", "options": {"Title": "Alt", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [$knopf_objects]}]}
JSON
# Texts: a shadow (5, 1) beside its rendering by two plain texts (the first
# object is on top), the shadow (-3, -3) of a version 2.4 record beside a 3.9
# one, Alignment 3 beside 0, an empty text with fill and frame, angles 90 and
# 400 beside the unrotated text.
font='"Font": {"Face": "Arial", "Height": 24, "Color": "0x000000"}'
schatten='"Text": "Schatten", "Flags": 2, "ShadowColor": "0x0000FF"'
cat > "$work/texte.json" <<JSON
{"options": {"Title": "Texte", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Text", "Id": 1, "Rect": [20, 20, 300, 60], "data": {$schatten, "ShadowOffset": [5, 1], $font}},
  {"Kind": "Text", "Id": 2, "Rect": [340, 20, 620, 60], "data": {"Text": "Schatten", "Flags": 0, $font}},
  {"Kind": "Text", "Id": 3, "Rect": [341, 25, 621, 65], "data": {"Text": "Schatten", "Flags": 0,
   "Font": {"Face": "Arial", "Height": 24, "Color": "0x0000FF"}}},
  {"Kind": "Text", "Id": 4, "Rect": [20, 80, 300, 120], "data": {"Text": "Links", "Alignment": 3, $font}},
  {"Kind": "Text", "Id": 5, "Rect": [340, 80, 620, 120], "data": {"Text": "Links", "Alignment": 0, $font}},
  {"Kind": "Text", "Id": 6, "Rect": [20, 140, 300, 180], "StyleFlags": "0x1C4", "Border": 1, "Color": "0xFFFFFF",
   "data": {"Text": "", $font}},
  {"Kind": "Text", "Id": 7, "Rect": [340, 140, 620, 180], "data": {$schatten, "ShadowOffset": [-3, -3], $font}},
  {"Kind": "Text", "Id": 8, "Rect": [20, 200, 300, 440], "data": {"Text": "Hoch", "Angle": 90, $font}},
  {"Kind": "Text", "Id": 9, "Rect": [340, 200, 620, 260], "data": {"Text": "Hoch", $font}},
  {"Kind": "Text", "Id": 10, "Rect": [340, 300, 620, 440], "data": {"Text": "Vierhundert", "Angle": 400, $font}}]}]}
JSON
cat > "$work/texte24.json" <<JSON
{"version": "2.4", "options": {"Title": "Texte24", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Text", "Id": 7, "Rect": [340, 140, 620, 180], "data": {$schatten, "ShadowOffset": [-3, -3], $font}}]}]}
JSON
for b in knopf alt texte texte24; do xvfb_book "$zqvmake" $b; done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
xdotool mousemove 1010 750
"$program" "$out/alt.zqv" & pid=$!
until_window '^Alt$'; until_is 700 600 "#E0E0E0"; screen_still
region 60 50 332 224 > "$out/icon_old"
qmvrun_quit $pid

for b in texte texte24; do
    "$program" "$out/$b.zqv" & pid=$!
    until_window "^$b\$"; until_is 700 600 "#E0E0E0"; screen_still
    import -window root "$out/$b.png"
    qmvrun_quit $pid
done

# the player's own record of when each action was queued and ran (QMV_TRACE)
QMV_TRACE="$out/knopf.trace" "$program" "$out/knopf.zqv" & pid=$!
until_window '^Knopf$'; until_is 700 600 "#E0E0E0"; screen_still
region 60 50 332 224 > "$out/icon_new"
import -window root "$out/knopf.png"
# Leer (page (20, 20)): sunken while held, raised after; its frame's left edge at (212, 170).
xdotool mousemove 272 184 mousedown 1
until_is 212 170 "#808080" && echo sunken > "$out/leer"
xdotool mouseup 1
until_is 212 170 "#FFFFFF" && echo raised >> "$out/leer"
# Weg (page (160, 20)): pressed, released outside.
xdotool mousemove 412 184 mousedown 1
until_is 352 170 "#808080" && echo sunken > "$out/weg"
xdotool mousemove 700 600
xdotool mouseup 1
until_is 352 170 "#FFFFFF" && echo raised >> "$out/weg"
screen_still 1000
probe 700 600 >> "$out/weg"
# Three pictures (page (300, 20)): hover, leave, press, held outside, released outside.
xdotool mousemove 532 184
until_is 532 184 "#0000FF" && echo hover3 > "$out/drei"
xdotool mousemove 700 600
until_is 532 184 "#FF0000" && echo left1 >> "$out/drei"
xdotool mousemove 532 184; until_is 532 184 "#0000FF"
xdotool mousedown 1
until_is 532 184 "#00FF00" && echo pressed2 >> "$out/drei"
xdotool mousemove 700 600
screen_still 500
echo "held outside $(probe 532 184)" >> "$out/drei"
xdotool mouseup 1
until_is 532 184 "#FF0000" && echo released1 >> "$out/drei"
# Picture with caption (page (400, 20)): the caption one pixel right and down.
caption=$(region 60 30 622 169)
xdotool mousemove 652 184 mousedown 1
"$py" "$XWAIT" match "$wait_seconds" 60 30 623 170 "$caption" >/dev/null && echo moved > "$out/bild"
probe 594 166 >> "$out/bild"
xdotool mouseup 1
"$py" "$XWAIT" match "$wait_seconds" 60 30 622 169 "$caption" >/dev/null && echo back >> "$out/bild"
# Kat1, then Kat0 (page (260, 210), (140, 210)): the one whose category is current stands down.
echo "start $(probe 332 360) $(probe 452 360)" > "$out/kat"
xdotool mousemove 502 374 click 1
until_is 452 360 "#808080" && echo "kat1 $(probe 332 360) $(probe 452 360)" >> "$out/kat"
xdotool mousemove 382 374 click 1
until_is 332 360 "#808080" && echo "kat0 $(probe 332 360) $(probe 452 360)" >> "$out/kat"
# Cursors: the hot spot's hand (cursor 6), a text button's arrow although its record names 6.
xdotool mousemove 262 444
"$py" "$XWAIT" cursor "$wait_seconds" 32x32+6+0 > "$out/cursor"
xdotool mousemove 382 444
screen_still 300
"$py" "$XWAIT" cursor >> "$out/cursor"
# Zwei (page (380, 80)): slot 0 hides the icon-file face (page (220, 80)) at once, slot 2 the
# other (page (300, 80)) 2000 ms after the click (the times from the trace).
xdotool mousemove 632 244 click 1
until_not 442 249 "#FF0000" && echo "first hidden" > "$out/zwei"
until_not 522 249 "#0000FF" && echo "second hidden" >> "$out/zwei"
qmvrun_quit $pid "$out/knopf.exit"

echo done > "$out/looks.done"
INNER
XVFB_SECONDS=300 xvfb_run_inner looks.done "$program" "$work/knopf.zqv" "$work"
knopf="$work/knopf.png"
expect_eq "a button without enabled actions: sunken while held, raised on release" "$(tr '\n' ' ' < "$work/leer")" "sunken raised "
expect_eq "released outside: up look, no page change" "$(tr '\n' ' ' < "$work/weg")" "sunken raised #E0E0E0 "
expect_eq "three pictures: hover 3, leave 1, press 2, held outside 2, released outside 1" \
    "$(tr '\n' ' ' < "$work/drei")" "hover3 left1 pressed2 held outside #00FF00 released1 "
expect_eq "a pressed picture button keeps its picture; only the caption moves by (1, 1)" \
    "$(tr '\n' ' ' < "$work/bild")" "moved #FFFF00 back "
expect_eq "frame 2 of 3 of a 300-pixel strip: columns 100 to 199" \
    "$(pixel "$knopf" 213 230) $(pixel "$knopf" 262 244) $(pixel "$knopf" 311 263)" "0,255,0 0,255,0 0,255,0"
expect_eq "system icon 2 on the face" "$(pixel "$knopf" 334 226) $(pixel "$knopf" 362 249)" "192,192,192 0,0,255"
expect_eq "version 2.4 storing 32514 reads as icon 2" "$(cat "$work/icon_old")" "$(cat "$work/icon_new")"
expect_eq "icon file missing or not named: only the face" "$(pixel "$knopf" 442 249) $(pixel "$knopf" 522 249)" "255,0,0 0,0,255"
expect_eq "icon 0 of an icon file shown; icon 1 of a one-icon file: only the face" \
    "$(pixel "$knopf" 574 356) $(pixel "$knopf" 602 379) $(pixel "$knopf" 682 379)" "0,255,0 0,255,255 0,255,0"
expect_eq "caption left: text in the left half only" "$(colours "$knopf" 302 296 88 36)" 1
expect_gt "caption left: text in the left half" "$(colours "$knopf" 214 296 88 36)" 1
expect_eq "caption right: text in the right half only" "$(colours "$knopf" 414 296 88 36)" 1
expect_gt "caption right: text in the right half" "$(colours "$knopf" 502 296 88 36)" 1
expect_eq "caption flag 0x2: the face only" "$(colours "$knopf" 614 296 116 36)" 1
expect_eq "key colour shows the page" "$(pixel "$knopf" 232 374) $(pixel "$knopf" 272 374)" "224,224,224 255,0,0"
expect_eq "database-bound buttons down while their category is current" "$(tr '\n' ' ' < "$work/kat")" \
    "start #808080 #FFFFFF kat1 #FFFFFF #808080 kat0 #808080 #FFFFFF "
expect_eq "the hot spot shows the hand (32 x 32, hot spot (6, 0))" "$(sed -n 1p "$work/cursor")" "32x32+6+0"
expect_ne "a text button shows the arrow although its record names the hand" "$(sed -n 2p "$work/cursor")" "32x32+6+0"
# slot TARGET: the milliseconds from the click (Zwei's actions queued) to the run
# of its slot hiding TARGET, by the player's clock; "none" when it did not run.
slot() {
    awk -v t="target=$1" '$5 == "sender=19" && $6 == t { if ($2 == "queue") q = $1; else if ($2 == "run" && q) r = $1 }
        END { print r ? r - q : "none" }' "$work/knopf.trace"
}
first=$(slot 17); second=$(slot 18)
echo "start delays (ms, the player's clock): slot 0 $first, slot 2 $second"
expect_eq "both slots' targets hidden on the screen" "$(tr '\n' ' ' < "$work/zwei")" "first hidden second hidden "
expect_gt "slot 0 (delay 0) falls due at once" 1500 "${first/none/9999}"
expect_gt "slot 2 (delay 2000) falls due two seconds after the click" "${second/none/0}" 1900
expect_gt "slot 2's target still shown when slot 0's is hidden" "${second/none/0}" "${first/none/9999}"
expect_eq "Esc ends with 0" "$(cat "$work/knopf.exit" 2>/dev/null)" "0"
texte="$work/texte.png"
# trim FILE X Y W H: the box "WxH+X+Y" of what is not background inside the rectangle.
trim() { convert "$1" -crop "$4x$5+$2+$3" +repage -trim -format "%@" info:; }
same_region "shadow (5, 1): 5 pixels lower, 1 to the right, under the text" "$texte" 212 164 "$texte" 532 164 280 45
same_region "a version 2.4 record's shadow (-3, -3) as the 3.9 one's" "$work/texte24.png" 532 279 "$texte" 532 279 280 45
same_region "Alignment 3 drawn left-aligned" "$texte" 212 224 "$texte" 532 224 280 40
expect_eq "an empty text: frame and fill only" "$(colours "$texte" 213 285 278 38)" 1
rot=$(trim "$texte" 212 344 280 240); flat=$(trim "$texte" 532 344 280 60)
flatw=${flat%%x*}; flath=${flat#*x}; flath=${flath%%+*}; rotw=${rot%%x*}; roth=${rot#*x}; roth=${roth%%+*}
expect_eq "angle 90: from the left edge, W pixels of text upward from W below the top" \
    "${rot#*+} $rotw $roth" "0+0 $flath $flatw"
expect_eq "angle 400: at the top-left corner without offset" "$(trim "$texte" 532 444 280 140 | cut -d+ -f2-)" "0+0"
[ $fail -eq 0 ] || cat "$work/log"
}

heiss_part() {
# Hot keys on "heiss" and "heiss2" (its "&" button first in the tab order).
hot_objects='
    {"Kind": "Schalter", "Id": 1, "Rect": [20, 400, 140, 440],
     "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 2, "Rect": [160, 400, 280, 440],
     "data": {"Caption": "Ab&", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 3, "Rect": [300, 400, 420, 440],
     "data": {"Caption": "&", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 4, "Rect": [440, 400, 560, 440],
     "data": {"Caption": "&\u00d6l", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}'
for order in "heiss:1, 2, 3, 4" "heiss2:3, 1, 2, 4"; do
    cat > "$work/${order%%:*}.json" <<JSON
{"options": {"Title": "${order%%:*}", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "tabOrder": [${order#*:}], "objects": [$hot_objects]},
           {"PageId": 2, "background": {"Kind": 2, "Color1": "0x40A040"}}]}
JSON
done
for b in heiss heiss2; do xvfb_book "$zqvmake" $b; done

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# the pointer on the page, where the keys go without a window manager
xdotool mousemove 632 244
# Hot keys: BOOK:KEY per row; the page it shows once the screen has kept still.
for row in heiss:alt+w heiss:w heiss:shift+w heiss:Return heiss:alt+a heiss:alt+ampersand heiss:alt+odiaeresis \
           heiss2:w heiss2:alt+w; do
    "$program" "$out/${row%%:*}.zqv" & pid=$!
    until_window "^${row%%:*}\$"; until_is 700 600 "#E0E0E0"
    xdotool key "${row#*:}"
    screen_still 1000
    echo "$row $(probe 700 600)" >> "$out/heiss"
    qmvrun_quit $pid
done
echo done > "$out/heiss.done"
INNER
XVFB_SECONDS=200 xvfb_run_inner heiss.done "$program" "$work/heiss.zqv" "$work"
expect_eq "hot keys" "$(tr '\n' ' ' < "$work/heiss")" \
    "heiss:alt+w #40A040 heiss:w #40A040 heiss:shift+w #40A040 heiss:Return #40A040 heiss:alt+a #E0E0E0 heiss:alt+ampersand #E0E0E0 heiss:alt+odiaeresis #E0E0E0 heiss2:w #E0E0E0 heiss2:alt+w #40A040 "
[ $fail -eq 0 ] || cat "$work/log"
}

# The exit keys, the looks and the hot keys are independent: they run side by side.
xvfb_side_by_side keys_part looks_part heiss_part
exit $fail
