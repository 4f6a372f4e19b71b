#!/bin/bash
# A print of an HTML window (action 69 into the PDF that QMV_PRINT_TO names)
# is finished before QMVRUN ends and before the window is torn down, checked
# on QMVRUN under Xvfb with a page long enough to print for some seconds:
# - printed while the player runs on: the reference, a whole PDF (poppler
#   reads it, it ends with %%EOF) of some pages;
# - Esc 0.05, 0.3 and 1 s into the print: the player shows that the page
#   prints ("Die Seite wird gedruckt ..." in a window of its own), ends with 0,
#   and the PDF is whole with the reference's pages;
# - a page change (Alt+2) and a switch to another book (Alt+B, action 21)
#   0.3 s into the print: the PDF is whole, the new page shows, Esc ends with 0;
# - a print asked while the page still loads (a local server holds it back for
#   some seconds): it waits for the page, the PDF has the reference's pages.
# Exits 77 (skipped) when Xvfb, the X tools or poppler's pdfinfo are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
export WEB_PRINT_COMMON="$(cd "$(dirname "$0")" && pwd)/print_common.sh"
source "$WEB_PRINT_COMMON"
web_print_setup "$program"

long_page "$work/lang.html"
# Page 1 grey with the HTML window and "&D" (print it), "&2" (page 2, green)
# and "&B" (the book "ziel", blue).
cat > "$work/druck.json" <<JSON
{"options": {"Title": "Druck", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "HTML-Fenster", "Id": 2, "Rect": [20, 100, 320, 400], "data": {"Flags": "0x1000", "Address": "E:\\\\lang.html"}},
    $(button 20 20 '&D' '{"Code": 69, "TargetId": 2, "Enabled": true}'),
    $(button 21 120 '&2' '{"Code": 11, "Param": 2, "Enabled": true}'),
    $(button 22 220 '&B' '{"Code": 21, "Text1": "E:\\\\ziel", "Enabled": true}')]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0x40A040"}, "objects": []}]}
JSON
xvfb_book "$zqvmake" druck
target_book "$zqvmake"
# The same page from a local server that answers after some seconds: book "langsam".
python3 - "$work" "$(scaled 4)" > "$work/port" <<'PY' &
import http.server, socketserver, sys, time
folder, hold = sys.argv[1], int(sys.argv[2])
class Slow(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k): super().__init__(*a, directory=folder, **k)
    def do_GET(self):
        time.sleep(hold)
        super().do_GET()
    def log_message(self, *a): pass
with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Slow) as s:
    print(s.server_address[1], flush=True)
    s.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
python3 - "$work/druck.json" "$work/langsam.json" "http://127.0.0.1:$(cat "$work/port")/lang.html" <<'PY'
import json, sys
book = json.load(open(sys.argv[1]))
book["pages"][0]["objects"][0]["data"]["Address"] = sys.argv[3]
json.dump(book, open(sys.argv[2], "w"))
PY
xvfb_book "$zqvmake" langsam

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$WEB_PRINT_COMMON"
# The page's background at page (630, 470).
grey="#E0E0E0"; green="#40A040"; blue="#4080C0"
pdf="$out/seite.pdf"
pages() { pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p'; }
# The player gives a print up two minutes after the page change or the end
# began: what follows such a wait is waited for that long (scaled), on its trace.
print_wait=$(scaled 150)
# start: the player on the book ($pid, its trace $out/trace), its frame focused, the web page's blocks shown.
start() {
    rm -f "$pdf" "$out/trace"
    QMV_TRACE="$out/trace" QMV_PRINT_TO="$pdf" "$program" "$out/druck.zqv" & pid=$!
    focus_window '^Druck$'
    until_is 822 614 "$grey" && until_not 300 300 "$grey"
}
# ended NAME: until the player ends (QMV_WAIT_SECONDS at most, then killed),
# noting whether the notice that the page prints showed while it waited;
# "NAME EXIT NOTICE WHOLE PAGES" goes to $out/runs.
ended() {
    local notice=no end=$((SECONDS + print_wait))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do
        xdotool search --onlyvisible --name '^KAVEL ' >/dev/null 2>&1 && notice=yes
        sleep 0.05
    done
    kill "$pid" 2>/dev/null
    wait "$pid"; local code=$?
    echo "$1 $code $notice $(whole && echo whole || echo cut) $(pages)" >> "$out/runs"
}

# The reference: printed while the player runs on.
start
xdotool key alt+d
end=$((SECONDS + wait_seconds))
until whole || [ $SECONDS -ge $end ]; do sleep 0.2; done
echo "$(pages)" > "$out/reference"
xdotool key Escape
ended reference

# Esc into the print.
for delay in 0.05 0.3 1; do
    start
    xdotool key alt+d
    sleep "$delay"
    xdotool key Escape
    ended "esc-$delay"
done

# A page change into the print: page 2 is built (its trace line) once the
# print is done, and shows.
start
xdotool key alt+d
sleep 0.3
xdotool key alt+2
notice=no; end=$((SECONDS + print_wait))
until [ "$(traced "$out/trace" ' page [0-9]* id=2$')" -ge 1 ] || [ $SECONDS -ge $end ]; do
    xdotool search --onlyvisible --name '^KAVEL ' >/dev/null 2>&1 && notice=yes
    sleep 0.05
done
until_is 822 614 "$green"
echo "$(probe 822 614) $notice $(whole && echo whole || echo cut) $(pages)" > "$out/page_change"
qmvrun_quit $pid "$out/page_change_exit"

# A switch to another book into the print.
start
xdotool key alt+d
sleep 0.3
xdotool key alt+b
end=$((SECONDS + print_wait))
until [ "$(traced "$out/trace" ' page [0-9]* id=1$')" -ge 2 ] || [ $SECONDS -ge $end ]; do sleep 0.05; done
until_is 822 614 "$blue"
echo "$(probe 822 614) $(whole && echo whole || echo cut) $(pages)" > "$out/book_switch"
qmvrun_quit $pid "$out/book_switch_exit"

# A print asked while the page loads from the slow server.
rm -f "$pdf"
QMV_PRINT_TO="$pdf" "$program" "$out/langsam.zqv" & pid=$!
focus_window '^Druck$'
until_is 822 614 "$grey"
xdotool key alt+d
# The load, then the print: as long as a print after a wait may take.
end=$((SECONDS + print_wait))
until whole || [ $SECONDS -ge $end ]; do sleep 0.2; done
echo "$(whole && echo whole || echo cut) $(pages)" > "$out/loading"
qmvrun_quit $pid "$out/loading_exit"
echo done > "$out/done"
INNER
XVFB_SECONDS=300 xvfb_run_inner done "$program" "$work" "$work"

cat "$work/runs"
ref=$(cat "$work/reference" 2>/dev/null)
expect_gt "the reference print is a whole PDF of some pages" "${ref:-0}" 1
expect_eq "the reference run ends with 0" "$(grep '^reference ' "$work/runs" | cut -d' ' -f2,4)" "0 whole"
for delay in 0.05 0.3 1; do
    expect_eq "Esc $delay s into the print: exit 0, the notice shows, the PDF is whole" \
        "$(grep "^esc-$delay " "$work/runs" | cut -d' ' -f2-)" "0 yes whole $ref"
done
expect_eq "a page change into the print: page 2 shows after the notice, the PDF is whole" \
    "$(cat "$work/page_change" 2>/dev/null)" "#40A040 yes whole $ref"
expect_eq "QMVRUN ends with 0 after the page change" "$(cat "$work/page_change_exit" 2>/dev/null)" "0"
expect_eq "a book switch into the print: the other book shows, the PDF is whole" \
    "$(cat "$work/book_switch" 2>/dev/null)" "#4080C0 whole $ref"
expect_eq "QMVRUN ends with 0 after the book switch" "$(cat "$work/book_switch_exit" 2>/dev/null)" "0"
expect_eq "a print asked while the page loads: the PDF has the loaded page's pages" \
    "$(cat "$work/loading" 2>/dev/null)" "whole $ref"
expect_eq "QMVRUN ends with 0 after the print of the loading page" "$(cat "$work/loading_exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
