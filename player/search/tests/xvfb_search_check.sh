#!/bin/bash
# End-to-end check of the demo's full-text search under Xvfb: "Suchen" on the
# "Datenbank" page opens "Suchfunktion", a typed word and Enter search every
# page, the count message is closed, the result list holds the hit, and
# choosing it shows the other database page with that record's name and
# document, both compared with a rendering of the record expected; the
# keyword list opens with the page's words and typing selects one.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

# Page "Suche" showing the record Katze: its name and its document, where the page shows them.
cp "$(dirname "$book")/suche_katze.txt" "$work/"
expected_book "$zqvmake" "0xD8E8F0" "$work/expected.zqv" <<'JSON'
  {"Kind": "Text", "Id": 1, "Rect": [20, 80, 620, 120],
   "data": {"Text": "Katze", "Font": {"Face": "Arial", "Height": 24, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Dokument", "Id": 2, "Rect": [20, 340, 620, 470],
   "data": {"Flags": "0x1003", "FileName": "E:\\suche_katze.txt", "BackColor": "0xFFFFFF",
            "Font": {"Face": "Arial", "Height": 20, "Color": "0x000000"}}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# region W H X Y: a hash of a screen rectangle; settled W H X Y [NOT]: its
# hash once it has kept still for 300 ms (and is not NOT).
region() { "$py" "$XWAIT" region "$@"; }
settled() { "$py" "$XWAIT" still "$wait_seconds" 300 "$@"; }
"$program" "$book" 2> "$out/stderr" & pid=$!
# Page 1 -> "Objekte" -> "Inhalt" -> "Datenbank".
qmvrun_feature d "#F8F0E8"
settled 1024 768 0 0 >/dev/null
# "Suchen" at page (82, 372); the 640 x 480 page is centred at (192, 144).
xdotool mousemove 274 516 click 1
until_window '^Suchfunktion$'
dialog=$(xdotool search --name '^Suchfunktion$' 2>/dev/null | head -1)
echo "${dialog:-none}" > "$out/dialog"
list="300 14 0 0"
if [ -n "$dialog" ]; then
    xdotool getwindowgeometry --shell "$dialog" > "$out/geometry"
    # The result list: dialog units (25, 91), 235 wide.
    eval "$(grep -E '^(X|Y)=' "$out/geometry")"
    list="300 14 $((X + 42)) $((Y + 151))"
fi
settled 1024 768 0 0 >/dev/null
import -window root "$out/open.png"
empty=$(region $list)
xdotool type --delay 50 "Schnurrhaare"
before=$(settled 1024 768 0 0)
# The count message: the screen changes and settles.
xdotool key Return
settled 1024 768 0 0 "$before" >/dev/null
import -window root "$out/message.png"
# The count message is closed; the list holds the hit.
xdotool key Return
settled $list "$empty" >/dev/null
settled 1024 768 0 0 >/dev/null
import -window root "$out/results.png"
# To the result list and choose its item.
xdotool key Tab Tab Tab Tab; sleep 0.3
import -window root "$out/tabbed.png"
xdotool key alt+Down; sleep 0.8
import -window root "$out/popup.png"
# The chosen record: page "Suche" (#F0E8D8) with its name and document.
xdotool key Return
until_is 822 344 "#F0E8D8"
settled 1024 768 0 0 >/dev/null
import -window root "$out/page.png"
# Escape closes the dialog, not the presentation.
xdotool key Escape
until_is 500 400 "#F0E8D8"
import -window root "$out/closed.png"
qmvrun_quit $pid "$out/exit"

# "Stichwörter" at page (172, 372): the keyword list of Feld01; typing picks a word.
"$program" "$book" & pid=$!
qmvrun_feature d "#F8F0E8"
settled 1024 768 0 0 >/dev/null
xdotool mousemove 364 516 click 1
keywords=
end=$((SECONDS + wait_seconds))
while [ -z "$keywords" ] && [ $SECONDS -lt $end ]; do
    keywords=$(xdotool search --onlyvisible --name '^Stichwortliste$' 2>/dev/null | head -1)
    [ -n "$keywords" ] || sleep 0.1
done
echo "${keywords:-none}" > "$out/keywords"
if [ -n "$keywords" ]; then
    xdotool getwindowgeometry --shell "$keywords" | grep -E '^(X|Y)=' > "$out/kwgeometry"
    eval "$(cat "$out/kwgeometry")"
    # The word list below the field: from (10, 60) of the dialog, 260 x 180.
    words=$(settled 260 180 $((X + 10)) $((Y + 60)))
    import -window root "$out/kwlist.png"
    xdotool type --delay 60 "Hund"
    settled 260 180 $((X + 10)) $((Y + 60)) "$words" >/dev/null
    import -window root "$out/kwtyped.png"
    xdotool key Escape
    for i in $(seq 1 100); do
        xdotool search --onlyvisible --name '^Stichwortliste$' >/dev/null 2>&1 || break
        sleep 0.1
    done
fi
qmvrun_quit $pid "$out/kwexit"
qmvrun_reference "$out/expected.zqv" "#F0E8D8" "$out/expected.png"
INNER
# Two runs of the demo and one of the expected record.
XVFB_SECONDS=${XVFB_SECONDS:-170} xvfb_run_inner exit "$program" "$book" "$work"

expect_ne "Suchfunktion opens" "$(cat "$work/dialog")" "none"
if [ -f "$work/geometry" ]; then
    source "$work/geometry"
    # The result list: dialog units (25, 91), 235 wide.
    lx=$((X + 38)); ly=$((Y + 148))
    expect_ne "result list holds the hit" "$(signature "$work/open.png" 300 14 $((lx + 4)) $((ly + 3)))" \
        "$(signature "$work/results.png" 300 14 $((lx + 4)) $((ly + 3)))"
    expect_gt "result list holds text" "$(colours "$work/results.png" $((lx + 4)) $((ly + 3)) 300 14)" 8
fi
expect_ne "a message box is shown after the search" "$(signature "$work/message.png" 1024 768 0 0)" \
    "$(signature "$work/results.png" 1024 768 0 0)"
# Page "Suche": background 240,232,216; Feld01 and the document of the chosen record.
expect_eq "the other database page is shown" "$(pixel "$work/page.png" 822 344)" "240,232,216"
expect_eq "Escape closed the dialog over the page" "$(pixel "$work/closed.png" 500 400)" "240,232,216"
expect_eq "expected record shown" "$(pixel "$work/expected.png" 822 344)" "240,232,216"
same_region "the hit shows the record Katze" "$work/page.png" 212 224 "$work/expected.png" 212 224 600 40
same_region "the hit shows Katze's document" "$work/page.png" 216 488 "$work/expected.png" 216 488 590 120
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
# What the player said when it did not end well.
[ "$(cat "$work/exit")" = 0 ] || sed "s/^/  player: /" "$work/stderr" 2>/dev/null
expect_ne "Stichwörter opens the keyword list" "$(cat "$work/keywords")" "none"
if [ -f "$work/kwgeometry" ]; then
    source "$work/kwgeometry"
    # The word list below the field: from (10, 60) of the dialog, 260 x 180.
    expect_gt "the keyword list holds the page's words" "$(colours "$work/kwlist.png" $((X + 10)) $((Y + 60)) 260 180)" 8
    expect_ne "typing a word selects it in the list" "$(signature "$work/kwlist.png" 260 180 $((X + 10)) $((Y + 60)))" \
        "$(signature "$work/kwtyped.png" 260 180 $((X + 10)) $((Y + 60)))"
fi
expect_eq "Escape closes the list, then the player ends with 0" "$(cat "$work/kwexit")" "0"
exit $fail
