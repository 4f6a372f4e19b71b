#!/bin/bash
# QMVRUN's frame across pages with and without window options of their own,
# under Xvfb: a book of 600 x 400 "BuchTitel" whose page 2 has its own
# options (300 x 200 "SeiteB"): page 1 -> 2 -> 1 by the pages' hot keys gives
# the frame 600 x 400 "BuchTitel", 300 x 200 "SeiteB", then 600 x 400
# "BuchTitel" again with page 1 whole (its lower right corner shows); a book
# whose start page has its own options (300 x 200 "SeiteA") and page 2 none:
# 300 x 200 "SeiteA", 600 x 400 "BuchTitel", 300 x 200 "SeiteA". Judged by the
# frame's size and title (xdotool getwindowgeometry, getwindowname) and
# probed pixels; Esc then ends each run with 0. A page whose own options
# have an empty title gives the frame an empty caption, not the program's name.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# page ID COLOUR BUTTON-CAPTION TARGET [OPTIONS]: a page of one colour with a
# marker square at its lower right (page 560..600 x 360..400, blue) and a
# button whose hot key goes to page TARGET.
page() {
    printf '{"PageId": %s, "background": {"Kind": 2, "Color1": "%s"}%s,
      "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [10, 10, 110, 40],
                   "data": {"Caption": "%s", "actions": [{"Code": 11, "Param": %s, "Enabled": true}]}},
                  {"Kind": "Grafik", "Id": 2, "Rect": [560, 360, 600, 400],
                   "data": {"Embed": {"Width": 40, "Height": 40,
                            "Colors": ["0xFF0000", "0xFF0000", "0xFF0000", "0xFF0000"]}}}]}' \
        "$1" "$2" "${5:+, \"options\": $5}" "$3" "$4"
}
book_of() {
    printf '{"options": {"Title": "BuchTitel", "Flags": "0x2", "Rect": [0, 0, 600, 400]}, "pages": [%s, %s]}\n' "$1" "$2"
}
# Page 1 grey, page 2 yellow.
own_b='{"Title": "SeiteB", "Flags": "0x2", "Rect": [0, 0, 300, 200]}'
own_a='{"Title": "SeiteA", "Flags": "0x2", "Rect": [0, 0, 300, 200]}'
book_of "$(page 1 0xC0C0C0 '&Zwei' 2)" "$(page 2 0x00FFFF '&Eins' 1 "$own_b")" > "$work/second.json"
book_of "$(page 1 0xC0C0C0 '&Zwei' 2 "$own_a")" "$(page 2 0x00FFFF '&Eins' 1)" > "$work/first.json"
xvfb_book "$zqvmake" second
xvfb_book "$zqvmake" first
book_of "$(page 1 0xC0C0C0 '&Zwei' 2)" "$(page 2 0x00FFFF '&Eins' 1 '{"Title": "", "Flags": "0x2", "Rect": [0, 0, 300, 200]}')" \
    > "$work/blank.json"
xvfb_book "$zqvmake" blank

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
name="$4"
# frame ID: "WxH TITLE" of the frame.
frame() {
    echo "$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: //p') $(xdotool getwindowname "$1" 2>/dev/null)"
}
# until_frame ID WANT: until the frame is WANT ("WxH TITLE").
until_frame() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(frame "$1")" = "$2" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
# shown W H COLOUR: until the centred frame of W x H shows COLOUR near its
# top left, and for a 600 x 400 frame the page's marker at its lower right;
# prints what it saw.
shown() {
    local x=$(( (1024 - $1) / 2 )) y=$(( (768 - $2) / 2 ))
    if [ "$1" = 600 ]; then
        "$py" "$XWAIT" is "$wait_seconds" $((x + 200)) $((y + 100)) "$3" $((x + 595)) $((y + 395)) "#0000FF" >/dev/null
        echo "$(probe $((x + 200)) $((y + 100))) $(probe $((x + 595)) $((y + 395)))"
    else
        until_is $((x + 200)) $((y + 100)) "$3"
        probe $((x + 200)) $((y + 100))
    fi
}
"$program" "$book" & pid=$!
id=$(shown_window '^(BuchTitel|SeiteA)$')
if [ "$name" = blank ]; then
    xdotool key alt+z
    until_is $(( (1024 - 300) / 2 + 200 )) $(( (768 - 200) / 2 + 100 )) "#FFFF00"
    echo "[$(xdotool getwindowname "$id" 2>/dev/null | tr -d ' ')]" > "$out/blank.title"
    qmvrun_quit $pid "$out/blank.exit"
    exit 0
fi
if [ "$name" = second ]; then steps="600x400:BuchTitel:#C0C0C0 300x200:SeiteB:#FFFF00 600x400:BuchTitel:#C0C0C0"
else steps="300x200:SeiteA:#C0C0C0 600x400:BuchTitel:#FFFF00 300x200:SeiteA:#C0C0C0"; fi
n=0; key=""
for step in $steps; do
    size=${step%%:*}; rest=${step#*:}; title=${rest%%:*}; colour=${rest#*:}
    [ -n "$key" ] && xdotool key "$key"
    until_frame "$id" "$size $title"
    n=$((n + 1))
    echo "$(frame "$id") $(shown "${size%x*}" "${size#*x}" "$colour")" > "$out/$name.$n"
    [ "$colour" = "#C0C0C0" ] && key=alt+z || key=alt+e
done
qmvrun_quit $pid "$out/$name.exit"
INNER
xvfb_run_inner second.exit "$program" "$work/second.zqv" "$work" second
xvfb_run_inner first.exit "$program" "$work/first.zqv" "$work" first
xvfb_run_inner blank.exit "$program" "$work/blank.zqv" "$work" blank

expect_eq "start page without options: the book's frame" "$(cat "$work/second.1" 2>/dev/null)" \
    "600x400 BuchTitel #C0C0C0 #0000FF"
expect_eq "page 2: its own 300 x 200 \"SeiteB\"" "$(cat "$work/second.2" 2>/dev/null)" "300x200 SeiteB #FFFF00"
expect_eq "page 1 again: the book's 600 x 400 \"BuchTitel\", the page whole" "$(cat "$work/second.3" 2>/dev/null)" \
    "600x400 BuchTitel #C0C0C0 #0000FF"
expect_eq "start page with options: its own 300 x 200 \"SeiteA\"" "$(cat "$work/first.1" 2>/dev/null)" \
    "300x200 SeiteA #C0C0C0"
expect_eq "page 2 without options: the book's frame, the page whole" "$(cat "$work/first.2" 2>/dev/null)" \
    "600x400 BuchTitel #FFFF00 #0000FF"
expect_eq "page 1 again: its own options" "$(cat "$work/first.3" 2>/dev/null)" "300x200 SeiteA #C0C0C0"
expect_eq "a page's own empty title: an empty caption" "$(cat "$work/blank.title" 2>/dev/null)" "[]"
expect_eq "Esc ends the runs with 0" "$(cat "$work/second.exit" "$work/first.exit" "$work/blank.exit" 2>/dev/null | tr '\n' ' ')" "0 0 0 "
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
