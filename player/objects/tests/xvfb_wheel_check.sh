#!/bin/bash
# The wheel in QMVRUN goes to the window with the keyboard focus, as on the
# desktop the documents and the tree stand for: over a plain document, a rich
# document or the navigation tree that has not the focus (the frame holds it)
# it scrolls nothing; a click gives the plain document and the tree the focus,
# and then the wheel scrolls them. Run without and with a window manager
# (openbox), each control judged by its pixels before and after. A wrapping
# document whose data asks for a horizontal bar has no bar at all, so a click
# leaves it the keyboard neither: Ctrl+A and Ctrl+C then copy nothing. A
# short plain document shows the bar its flag 0x2 asks for. A list box of
# pages follows the same wheel rule. The two runs go side by side, each on a
# screen of its own.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xwininfo xclip python3
xvfb_setup "$program"

# rad_book: the book of the check, in the part's own folder.
rad_book() {
python3 - "$work/rad.json" <<'PY'
import json, sys
plain = "\r\n".join("Zeile %d des Klartexts" % i for i in range(1, 61))
rich = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + "\\par ".join("Zeile %d" % i for i in range(1, 61)) + "}"
cats, n = [], 100
for c in range(20):
    subs = []
    for s in range(2):
        subs.append({"Name": "K%02d-%d" % (c, s), "Id": n + 1,
                     "entries": [{"Name": "e%d%d" % (c, s), "Id": n + 2, "Row": ["e%d%d" % (c, s)]}]})
        n += 3
    cats.append({"Name": "Kat%02d" % c, "Id": n, "subcategories": subs})
    n += 1
book = {"options": {"Title": "Rad", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 800, 480]},
        "databases": [{"Name": "rad.dbd", "categories": cats}],
        "pages": [{"PageId": 1, "Name": "Rad", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
                   "database": {"Name": "rad.dbd", "Flags": 1}, "objects": [
            {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 300, 220],
             "data": {"Flags": "0x3", "Text": plain, "BackColor": "0xFFFFFF"}},
            {"Kind": "Dokument", "Id": 2, "Rect": [340, 20, 620, 220],
             "data": {"Flags": "0x183", "Text": rich, "BackColor": "0xFFFFFF"}},
            {"Kind": "NaviBaum", "Id": 3, "Rect": [20, 240, 220, 460],
             "data": {"Flags": "0x1CD", "BackColor": "0xFFFFFF"}},
            {"Kind": "Dokument", "Id": 4, "Rect": [340, 240, 620, 460],
             "data": {"Flags": "0x5", "Text": plain, "BackColor": "0xFFFFFF"}},
            {"Kind": "Dokument", "Id": 5, "Rect": [240, 240, 320, 460],
             "data": {"Flags": "0x3", "Text": "Kurz", "BackColor": "0xFFFFFF"}},
            {"Kind": "Listenfenster", "Id": 6, "Rect": [640, 20, 780, 120],
             "data": {"Flags": "0x5", "PageIds": list(range(2, 22)), "BackColor": "0xFFFFFF"}}]}]
         + [{"PageId": n, "Name": "Seite %d" % n} for n in range(2, 22)]}
json.dump(book, open(sys.argv[1], "w"))
PY
xvfb_book "$zqvmake" rad
}

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
# control NAME X Y W H: the control's page rectangle, for `at` and `pixels`.
declare -A rect=([plain]="20 20 280 200" [rich]="340 20 280 200" [tree]="20 240 200 220" [list]="640 20 140 100")
pixels() { local x y w h; read -r x y w h <<< "${rect[$1]}"; region "$w" "$h" $((X + x)) $((Y + y)); }
# wheel NAME STEP: three notches down over the control's middle; STEP's row
# says whether its pixels changed and whether the frame kept the focus.
wheel() {
    local x y w h before after
    read -r x y w h <<< "${rect[$1]}"
    xdotool mousemove $((X + x + w / 2)) $((Y + y + h / 2)); screen_still 300
    before=$(pixels "$1")
    xdotool click --repeat 3 --delay 60 5; screen_still 500
    after=$(pixels "$1")
    [ "$before" = "$after" ] && echo "$mode $2 still" >> "$out/wheel" || echo "$mode $2 scrolled" >> "$out/wheel"
}
mode="$4"
{
    [ $mode = openbox ] && { wm_start || { echo "no window manager"; exit 1; }; }
    "$program" "$out/rad.zqv" & pid=$!
    frame=$(shown_window '^Rad$') || { echo "no frame"; exit 1; }
    eval "$(client_geometry "$frame")"
    xdotool windowfocus --sync "$frame"; screen_still
    echo "$mode short-bar $( [ "$(probe $((X + 314)) $((Y + 350)))" = "#FFFFFF" ] && echo none || echo shown)" >> "$out/wheel"
    wheel plain plain-unfocused
    wheel rich rich-unfocused
    wheel tree tree-unfocused
    wheel list list-unfocused
    [ "$(xdotool getwindowfocus)" = "$frame" ] && echo "$mode frame-focus kept" >> "$out/wheel"
    xdotool mousemove $((X + 100)) $((Y + 60)) click 1; screen_still 300
    wheel plain plain-focused
    xdotool mousemove $((X + 80)) $((Y + 250)) click 1; screen_still 300
    wheel tree tree-focused
    printf 'leer' | xclip -i -selection clipboard
    xdotool mousemove $((X + 480)) $((Y + 300)) click 1; screen_still 300
    xdotool key ctrl+a ctrl+c; screen_still 300
    echo "$mode no-bar-copied $(xclip -o -selection clipboard 2>/dev/null | head -c 20)" >> "$out/wheel"
    kill $pid; wait $pid 2>/dev/null
}
echo done > "$out/wheel.done"
INNER
# Without and with the window manager: independent runs, side by side.
wheel_none() { rad_book; XVFB_SECONDS=150 xvfb_run_inner wheel.done "$program" "" "$work" none; }
wheel_openbox() { rad_book; XVFB_SECONDS=150 xvfb_run_inner wheel.done "$program" "" "$work" openbox; }
xvfb_side_by_side wheel_none wheel_openbox
expect_eq "the wheel scrolls only the control with the focus; a click gives it only to a document with a bar" \
    "$(cat "$work"/wheel_{none,openbox}/wheel 2>/dev/null | tr '\n' '|')" \
    "none short-bar shown|none plain-unfocused still|none rich-unfocused still|none tree-unfocused still|none list-unfocused still|none frame-focus kept|none plain-focused scrolled|none tree-focused scrolled|none no-bar-copied leer|openbox short-bar shown|openbox plain-unfocused still|openbox rich-unfocused still|openbox tree-unfocused still|openbox list-unfocused still|openbox frame-focus kept|openbox plain-focused scrolled|openbox tree-focused scrolled|openbox no-bar-copied leer|"
[ $fail -eq 0 ] || cat "$work"/wheel_*/log
exit $fail
