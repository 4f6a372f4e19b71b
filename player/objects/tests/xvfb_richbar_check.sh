#!/bin/bash
# A rich document's vertical bar (data flag 0x2) shows in QMVRUN only while its
# text does not fit, and a text that fits never scrolls. A first run measures
# how high five highlighted lines stand (the first white row below them); the
# book of the second run holds a one-line document, one of those five lines
# whose window is exactly that high, one a row lower than they need, a long
# one, and a short plain document. Three clicks on the place of the bar's down
# arrow, three wheel notches and the keys Down, Page Down and Ctrl+End leave
# the fitting documents' pixels as they were, their bar place the background;
# the other two show their bar, which scrolls them. The plain document keeps
# the bar its flag asks for, and its text stays in place too.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need python3
xvfb_setup "$program"

# book NAME EXACT-HEIGHT: the measuring book (height 0) or the checked one.
book() {
    python3 - "$work/$1.json" "$2" <<'PY'
import json, sys
head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green200\\blue0;}\\f0\\fs28 "
short = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 Kurzer Text\\par}"
five = head + "\\highlight1 " + "\\par ".join("Zeile %d" % i for i in range(1, 6)) + "}"
long = head + "\\par ".join("Zeile %d" % i for i in range(1, 61)) + "}"
h = int(sys.argv[2])
def doc(i, rect, flags, text):
    return {"Kind": "Dokument", "Id": i, "Rect": rect, "data": {"Flags": flags, "Text": text, "BackColor": "0xFFFFFF"}}
if h == 0:
    objects = [doc(1, [20, 20, 300, 460], "0x181", five)]
else:
    objects = [doc(1, [20, 20, 300, 220], "0x183", short),
               doc(2, [320, 20, 600, 20 + h], "0x183", five),
               doc(3, [620, 20, 900, 20 + h - 1], "0x183", five),
               doc(4, [20, 260, 300, 460], "0x183", long),
               doc(5, [320, 260, 600, 460], "0x3", "Kurz")]
book = {"options": {"Title": "Balken", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 920, 480]},
        "pages": [{"PageId": 1, "Name": "Balken", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
                   "objects": objects}]}
json.dump(book, open(sys.argv[1], "w"))
PY
    xvfb_book "$zqvmake" "$1"
}

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
mode="$4"
"$program" "$book" & pid=$!
frame=$(shown_window '^Balken$') || { echo "no frame"; exit 1; }
eval "$(client_geometry "$frame")"
xdotool windowfocus --sync "$frame"; screen_still
if [ "$mode" = measure ]; then
    # the first white row in the column of the lines' first letters
    import -window root "$out/measure.png"
    convert "$out/measure.png" -crop 1x440+$((X + 21))+$((Y + 20)) +repage txt:- |
        awk -F'[,:]' '/#FFFFFF/ { print $2; exit }' > "$out/height"
    kill $pid; wait $pid 2>/dev/null
    echo done > "$out/inner.done"
    exit 0
fi
h=$(cat "$out/height")
# NAME X Y W H: each document's page rectangle
declare -A rect=([short]="20 20 280 200" [exact]="320 20 280 $h" [over]="620 20 280 $((h - 1))"
                 [long]="20 260 280 200" [plain]="320 260 280 200")
# text NAME: a hash of the document's pixels left of the bar's place; of the
# plain one only its first letters, where its caret (it takes the focus by a
# click on its bar) never stands
text() {
    local x y w hh
    read -r x y w hh <<< "${rect[$1]}"
    if [ "$1" = plain ]; then region 20 "$hh" $((X + x + 3)) $((Y + y)); else region $((w - 24)) "$hh" $((X + x)) $((Y + y)); fi
}
# bar NAME: whether the bar's place (the middle of the right edge) shows the background
bar() {
    local x y w hh
    read -r x y w hh <<< "${rect[$1]}"
    [ "$(probe $((X + x + w - 6)) $((Y + y + hh / 2)))" = "#FFFFFF" ] && echo none || echo shown
}
# act NAME: clicks on the bar's down arrow, the wheel over the text, the keys
act() {
    local x y w hh
    read -r x y w hh <<< "${rect[$1]}"
    xdotool mousemove $((X + x + w - 6)) $((Y + y + hh - 6)) click --repeat 3 --delay 150 1; screen_still 300
    echo "$1 $(bar "$1") $([ "$(text "$1")" = "${before[$1]}" ] && echo still || echo moved) after clicks" >> "$out/bar"
    xdotool mousemove $((X + x + w / 3)) $((Y + y + hh / 2)) click --repeat 3 --delay 60 5; screen_still 300
    xdotool key Down Down Down Next ctrl+End; screen_still 300
    echo "$1 $(bar "$1") $([ "$(text "$1")" = "${before[$1]}" ] && echo still || echo moved) after wheel and keys" >> "$out/bar"
}
declare -A before
for name in short exact over long plain; do before[$name]=$(text $name); done
# the short document's line (its strip differs from an empty one) and the last of the five are there
[ "$(region 200 24 $((X + 20)) $((Y + 20)))" != "$(region 200 24 $((X + 20)) $((Y + 150)))" ] &&
    echo "short line drawn" >> "$out/probes"
probes last-line $((X + 321)) $((Y + 20 + h - 2))
for name in short exact over long plain; do
    echo "$name $(bar $name) at the start" >> "$out/bar"
    act $name
done
kill $pid; wait $pid 2>/dev/null
echo done > "$out/inner.done"
INNER

book measure 0
XVFB_SECONDS=90 xvfb_run_inner inner.done "$program" "$work/measure.zqv" "$work" measure
height=$(cat "$work/height" 2>/dev/null)
[[ "$height" =~ ^[0-9]+$ ]] && [ "$height" -gt 20 ] && [ "$height" -lt 200 ] ||
    { echo "FAIL no height measured: '$height'"; cat "$work/log"; exit 1; }
echo "five lines stand $height rows high"
rm -f "$work/inner.done"
book balken "$height"
XVFB_SECONDS=150 xvfb_run_inner inner.done "$program" "$work/balken.zqv" "$work" check
expect_eq "the short line and the last of five fitting lines are drawn" "$(tr '\n' '|' < "$work/probes")" \
    "short line drawn|last-line #FFC800|"
expect_eq "a bar shows only while the text does not fit, and a fitting text stays in place" \
    "$(tr '\n' '|' < "$work/bar")" \
    "short none at the start|short none still after clicks|short none still after wheel and keys|\
exact none at the start|exact none still after clicks|exact none still after wheel and keys|\
over shown at the start|over shown moved after clicks|over shown moved after wheel and keys|\
long shown at the start|long shown moved after clicks|long shown moved after wheel and keys|\
plain shown at the start|plain shown still after clicks|plain shown still after wheel and keys|"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
