#!/bin/bash
# End-to-end check of the "Web und MP3" page under Xvfb: the HTML window shows
# the first local page's colour; a click on its link shows the second page;
# "Zurück" (action 70) brings the first back and "Vor" (action 59) the second.
# Without the plugin file the page still runs and its buttons do nothing. On a
# copy of the book whose second page is missing, the link shows our German
# message on our grey instead of the engine's error page, and "Zurück" leaves it.
# "Inhalt" then leaves the web page (the HTML window is torn down) and Esc ends
# the player: every run exits with 0 (under the sanitizers too). On a book of
# its own: flags 0x1 and 0x2 hide the browser's scroll bars (the element grows
# past its window), a window without an address shows no page, and action 69
# prints the page into the PDF that QMV_PRINT_TO names.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="${3:-}"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
[ -f "$(dirname "$program")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }
# The same program without the plugin beside it.
mkdir -p "$work/noplugin"
cp "$program" "$work/noplugin/QMVRUN"
# The book's folder without its second web page.
mkdir -p "$work/missing"
find "$(dirname "$book")" -maxdepth 1 -type f -exec cp {} "$work/missing/" \;
rm -f "$work/missing/web_zwei.html"
# A green page taller and wider than its windows: window 2 hides both scroll
# bars, window 3 none, window 4 has no address; Alt+D prints window 2.
mkdir -p "$work/own"
echo "<html><body style='margin:0;background:#00A040'><div style='height:3000px;width:2000px'></div></body></html>" > "$work/own/lang.html"
cat > "$work/own/web.json" <<'JSON'
{"options": {"Title": "Web", "Flags": "0x0A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "HTML-Fenster", "Id": 2, "Rect": [20, 100, 220, 250], "data": {"Flags": "0x1003", "Address": "E:\\lang.html"}},
    {"Kind": "HTML-Fenster", "Id": 3, "Rect": [240, 100, 440, 250], "data": {"Flags": "0x1000", "Address": "E:\\lang.html"}},
    {"Kind": "HTML-Fenster", "Id": 4, "Rect": [460, 100, 620, 250], "data": {"Flags": "0x1000", "Address": ""}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 20, 100, 44], "data": {"Style": 0, "Caption": "&D", "actions": [{"Code": 69, "TargetId": 2, "Enabled": true}]}}]}]}
JSON
make_book "$zqvmake" "$work/own/web.json" "$work/own/web.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; book="$2"; out="$3"; nav="$4"; parts=" $5 "
# the copies made for all parts
shared="$out/.."
unset QT_QPA_PLATFORM
# The HTML window is at page (40, 110)-(360, 330).
source "$nav"
web() { probe 392 420; }
# wait_web COLOUR: up to 20 s for the HTML window's probe to show it.
wait_web() { for i in $(seq 1 $(scaled 200)); do [ "$(web)" = "$1" ] && return 0; sleep 0.1; done; return 1; }
zurueck() { xdotool mousemove 307 502 click 1; }
vor() { xdotool mousemove 477 502 click 1; }

if [[ "$parts" == *" nav "* ]]; then
"$program" "$book" & pid=$!
to_web
wait_web "#00A040"; web > "$out/first"
import -window root "$out/web1.png"
xdotool mousemove 392 400 click 1
wait_web "#2040C0"; web > "$out/link"
zurueck
wait_web "#00A040"; web > "$out/back"
vor
wait_web "#2040C0"; web > "$out/forward"
import -window root "$out/web2.png"
leave_web && echo left > "$out/left"
finish $pid "$out/exit1"
fi

if [[ "$parts" == *" missing "* ]]; then
"$program" "$shared/missing/$(basename "$book")" & pid=$!
to_web
wait_web "#00A040"
xdotool mousemove 392 400 click 1
wait_web "#F0F0F0"; web > "$out/missing_page"
# The heading's dark letters in the window's top rows (the engine may paint the
# page's grey before its text): looked for until they show.
for i in $(seq 1 $(scaled 50)); do
    import -window root "$out/web_missing.png"
    convert "$out/web_missing.png" -crop 300x24+242+266 +repage -colorspace gray -threshold 40% -negate \
        -format "%[fx:int(mean*w*h+0.5)]" info: > "$out/missing_text"
    [ "$(cat "$out/missing_text")" -gt 40 ] 2>/dev/null && break
    sleep 0.1
done
zurueck
wait_web "#00A040"; web > "$out/missing_back"
finish $pid "$out/exit2"
fi

if [[ "$parts" == *" noplugin "* ]]; then
"$shared/noplugin/QMVRUN" "$book" & pid=$!
to_web
sleep 1
probe 700 600 > "$out/np_page"
web > "$out/np_before"
import -window root "$out/noplugin.png"
zurueck; sleep 0.5; vor; sleep 0.5
web > "$out/np_after"
kill -0 $pid 2>/dev/null && echo running > "$out/np_running"
finish $pid "$out/exit3"
fi

if [[ "$parts" == *" own "* ]]; then
# The own book: windows at screen (212, 244), (432, 244), (652, 244), 200 (160) x 150.
QMV_PRINT_TO="$out/seite.pdf" "$program" "$shared/own/web.zqv" & pid=$!
wait_seconds=$(scaled 30)
"$XVFB_PY" "$XWAIT" is "$wait_seconds" 300 300 "#00A040" 520 300 "#00A040" >/dev/null
# Right column and bottom row of windows 2 and 3; the middle of window 4.
echo "$(probe 410 300) $(probe 300 392) $(probe 630 300) $(probe 520 392) $(probe 730 320)" > "$out/bars"
xdotool key alt+d
# The PDF once its size keeps still for a second.
end=$((SECONDS + wait_seconds)); last=-1; since=$SECONDS
while [ $SECONDS -lt $end ]; do
    size=$(stat -c %s "$out/seite.pdf" 2>/dev/null || echo 0)
    [ "$size" != "$last" ] && { last=$size; since=$SECONDS; }
    [ "$size" -gt 0 ] && [ $((SECONDS - since)) -ge 1 ] && break
    sleep 0.1
done
finish $pid "$out/exit4"
fi
echo done > "$out/done"
INNER
# The runs without the plugin beside those with it, each on an Xvfb of its own
# (the web engine's runs one after the other: each takes the processor for its
# start); their findings then gathered into $work.
nav="$(cd "$(dirname "$0")" && pwd)/xvfb_web_nav.sh"
web_engine() { XVFB_SECONDS=150 xvfb_run_inner done "$program" "$book" "$work" "$nav" "nav missing own"; }
web_noplugin() { XVFB_SECONDS=150 xvfb_run_inner done "$program" "$book" "$work" "$nav" noplugin; }
xvfb_side_by_side web_engine web_noplugin
xvfb_gather web_engine web_noplugin

expect_eq "first page's colour in the HTML window" "$(cat "$work/first")" "#00A040"
expect_eq "the link shows the second page" "$(cat "$work/link")" "#2040C0"
expect_eq "Zurück (70) brings the first page back" "$(cat "$work/back")" "#00A040"
expect_eq "Vor (59) shows the second page again" "$(cat "$work/forward")" "#2040C0"
expect_eq "a missing page shows our message's grey" "$(cat "$work/missing_page")" "#F0F0F0"
expect_gt "our message's heading shows" "$(cat "$work/missing_text")" 40
expect_eq "Zurück leaves the missing page's message" "$(cat "$work/missing_back")" "#00A040"
expect_ne "without the plugin the web page is reached" "$(cat "$work/np_page")" "#D8E8F0"
expect_ne "without the plugin no page shows" "$(cat "$work/np_before")" "#00A040"
expect_eq "without the plugin the buttons change nothing" "$(cat "$work/np_after")" "$(cat "$work/np_before")"
expect_eq "without the plugin the program keeps running" "$(cat "$work/np_running" 2>/dev/null)" "running"
expect_eq "Inhalt leaves the web page" "$(cat "$work/left" 2>/dev/null)" "left"
expect_eq "QMVRUN ends with 0 after leaving the web page" "$(cat "$work/exit1" 2>/dev/null)" "0"
expect_eq "QMVRUN ends with 0 on the web page (missing page)" "$(cat "$work/exit2" 2>/dev/null)" "0"
expect_eq "QMVRUN ends with 0 without the plugin" "$(cat "$work/exit3" 2>/dev/null)" "0"
bars=($(cat "$work/bars"))
expect_eq "flags 0x1 and 0x2 hide both scroll bars: the page reaches the window's edges" "${bars[0]} ${bars[1]}" "#00A040 #00A040"
expect_ne "without them the vertical scroll bar shows" "${bars[2]}" "#00A040"
expect_ne "and the horizontal one" "${bars[3]}" "#00A040"
expect_ne "a window without an address shows no page" "${bars[4]}" "#00A040"
expect_eq "action 69 prints the page into the PDF of QMV_PRINT_TO" "$(head -c 5 "$work/seite.pdf" 2>/dev/null)" "%PDF-"
expect_gt "the PDF holds the page" "$(stat -c %s "$work/seite.pdf" 2>/dev/null || echo 0)" 1000
expect_eq "QMVRUN ends with 0 on its own web book" "$(cat "$work/exit4" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
