#!/bin/bash
# How long QMVRUN waits for the prints of its HTML windows, and that keys and
# closes made meanwhile are kept, checked on QMVRUN under Xvfb. A print that
# never ends: the window's page comes from a local server that never answers,
# and a print waits for its page to load. The deadline is shortened to D with
# QMV_PRINT_WAIT_MS; times come from the player's trace (QMV_TRACE).
# - One such print, then Esc: the player ends with 0 within one deadline of
#   the quit, having waited once.
# - Two such prints (two windows), then Esc: the same, one deadline for both.
# - A page change during such a print: the new page shows once the deadline
#   has passed; the next Esc ends at once (the given-up print is not waited
#   for again).
# - A book switch during such a print, and Esc 0.5 s later, or a close of
#   the frame (WM_DELETE_WINDOW) 0.5 s later: the other book shows once the
#   deadline has passed, and then the key or the close ends the player with 0,
#   without a second one.
# - A book switch 0.3 s into a real print (a page printing for seconds), Esc
#   0.5 s later: the player ends with 0 without a second Esc, the PDF whole.
# - Standard error: a print given up at the end is named in one line of the
#   player's own ("QMVRUN: PDF: the print did not end within D s and was given
#   up; no file was written") and nothing else; a print the end waits for, and
#   a display lost 0.3 s into a real print (its Xvfb killed), add nothing to the
#   player's own line (no toolkit or engine lines); the lost display ends it with 7.
# Exits 77 (skipped) when Xvfb, the X tools or poppler's pdfinfo are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
export WEB_PRINT_COMMON="$(cd "$(dirname "$0")" && pwd)/print_common.sh"
source "$WEB_PRINT_COMMON"
web_print_setup "$program"
# A desktop session has its runtime folder; without one Qt says so on every start.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The deadline of the waits: long beside the player's own start and end.
deadline=$(( $(scaled 5) * 1000 ))

long_page "$work/lang.html"
# A server that takes requests and never answers them.
python3 - > "$work/port" <<'PY' &
import socketserver, time
class Hang(socketserver.BaseRequestHandler):
    def handle(self): time.sleep(100000)
class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
with Server(("127.0.0.1", 0), Hang) as s:
    print(s.server_address[1], flush=True)
    s.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
hung="http://127.0.0.1:$(cat "$work/port")/seite.html"

window() {
    printf '{"Kind": "HTML-Fenster", "Id": %d, "Rect": [%d, 100, %d, 400], "data": {"Flags": "0x1000", "Address": "%s"}}' \
        "$1" "$2" $(($2 + 280)) "$3"
}
# book NAME ADDRESS: page 1 grey with two HTML windows on ADDRESS, "&D" and
# "&E" (print the first, the second), "&2" (page 2, green), "&B" (the book
# "ziel", blue).
book() {
    cat > "$work/$1.json" <<JSON
{"options": {"Title": "Druck", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    $(window 2 20 "$2"), $(window 3 330 "$2"),
    $(button 20 20 '&D' '{"Code": 69, "TargetId": 2, "Enabled": true}'),
    $(button 23 120 '&E' '{"Code": 69, "TargetId": 3, "Enabled": true}'),
    $(button 21 220 '&2' '{"Code": 11, "Param": 2, "Enabled": true}'),
    $(button 22 320 '&B' '{"Code": 21, "Text1": "E:\\\\ziel", "Enabled": true}')]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0x40A040"}, "objects": []}]}
JSON
    xvfb_book "$zqvmake" "$1"
}
book haengt "$hung"
book druck 'E:\\\\lang.html'
target_book "$zqvmake"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$WEB_PRINT_COMMON"
grey="#E0E0E0"; green="#40A040"; blue="#4080C0"
pdf="$out/seite.pdf"
# start NAME BOOK [WAIT]: the player on BOOK ($pid) with its trace
# $out/NAME.trace and the deadline WAIT (ms; default the short one, "" its
# own), its frame focused ($win) and page 1 shown.
start() {
    rm -f "$pdf"
    QMV_PRINT_WAIT_MS="${3-$deadline}" QMV_TRACE="$out/$1.trace" QMV_PRINT_TO="$pdf" "$program" "$out/$2.zqv" \
        2>"$out/$1.err" & pid=$!
    focus_window '^Druck$'
    until_is 822 614 "$grey"
}
# ended NAME [SECONDS]: until the player ends by itself (SECONDS, by default
# the deadline and 10 s scaled, at most, then killed); its exit code to $out/NAME.exit.
ended() {
    local end=$((SECONDS + ${2:-$((deadline / 1000 + $(scaled 10)))}))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
    kill "$pid" 2>/dev/null
    wait "$pid"; echo $? > "$out/$1.exit"
}
# printing NAME: until the trace shows the print of the window asked for.
printing() {
    local end=$((SECONDS + wait_seconds))
    until grep -c ' run key=.* code=69 ' "$out/$1.trace" 2>/dev/null | grep -qx "$2" || [ $SECONDS -ge $end ]; do
        sleep 0.05
    done
}

# One print that never ends, then Esc.
start one haengt
xdotool key alt+d; printing one 1
xdotool key Escape
ended one

# Two, then Esc.
start two haengt
xdotool key alt+d; printing two 1
xdotool key alt+e; printing two 2
xdotool key Escape
ended two

# A page change during one, then Esc on page 2.
start page haengt
xdotool key alt+d; printing page 1
xdotool key alt+2
until_is 822 614 "$green"
xdotool key Escape
ended page

# A book switch during one, then Esc or a close of the frame 0.5 s later.
for what in esc close; do
    start "switch-$what" haengt
    xdotool key alt+d; printing "switch-$what" 1
    xdotool key alt+b
    sleep 0.5
    if [ "$what" = esc ]; then xdotool key Escape; else "$py" "$XWAIT" close "$win"; fi
    ended "switch-$what"
done

# A book switch 0.3 s into a real print, Esc 0.5 s later (the player's own deadline).
start real druck ""
until_not 300 300 "$grey"
xdotool key alt+d
sleep 0.3
xdotool key alt+b
sleep 0.5
xdotool key Escape
ended real "$(scaled 60)"
echo "$(whole && echo whole || echo cut)" > "$out/real.pdf"

# The display lost 0.3 s into a real print: the Xvfb this script runs on (a child
# of the check, as the time-out that runs this script is) is killed. Nothing
# of X can be asked after it.
start lost druck
until_not 300 300 "$grey"
xdotool key alt+d
sleep 0.3
kill "$(pgrep -x Xvfb -P "$(ps -o ppid= -p $PPID | tr -d ' ')")"
ended lost "$(scaled 60)"
echo done > "$out/done"
INNER
export deadline
XVFB_SECONDS=300 xvfb_run_inner done "$program" "$work" "$work"

# at NAME PATTERN [last]: the trace time of the first (last) line matching PATTERN.
at() {
    local lines; lines=$(grep -E "^[0-9]+ ($2)\$" "$work/$1.trace" 2>/dev/null)
    if [ "${3:-}" = last ]; then echo "$lines" | tail -1 | cut -d' ' -f1; else echo "$lines" | head -1 | cut -d' ' -f1; fi
}
# waits NAME: how many print waits the run made.
waits() { grep -c ' print wait$' "$work/$1.trace" 2>/dev/null; }
# span NAME FROM TO: milliseconds from the first FROM line to the last TO line ("none" when one lacks).
span() {
    local a b; a=$(at "$1" "$2"); b=$(at "$1" "$3" last)
    [ -n "$a" ] && [ -n "$b" ] && echo $((b - a)) || echo none
}
within() { [ "$1" != none ] && [ "$1" -ge "$2" ] && [ "$1" -lt "$3" ] && echo yes || echo "no ($1 ms)"; }
for run in one two page switch-esc switch-close real; do
    echo "$run: exit $(cat "$work/$run.exit" 2>/dev/null)"; cat "$work/$run.trace" 2>/dev/null | grep -v ' queue '
done
half=$((deadline / 2))
for run in one two; do
    expect_eq "$run never-ending print(s), Esc: exit 0" "$(cat "$work/$run.exit" 2>/dev/null)" 0
    expect_eq "$run never-ending print(s), Esc: one wait" "$(waits $run)" 1
    expect_eq "$run never-ending print(s), Esc: ended within one deadline of the quit" \
        "$(within "$(span $run quit end)" "$deadline" $((deadline + half)))" yes
done
expect_eq "a page change during a never-ending print: page 2 after one deadline" \
    "$(within "$(span page 'run key=.* code=11 .*' 'page 2 id=2')" "$deadline" $((deadline + half)))" yes
expect_eq "the Esc after it: exit 0" "$(cat "$work/page.exit" 2>/dev/null)" 0
expect_eq "the Esc after it ends at once: no wait for the print given up" \
    "$(within "$(span page quit end)" 0 "$half")" yes
expect_eq "the page change and the Esc: one wait" "$(waits page)" 1
for what in esc close; do
    run="switch-$what"
    expect_eq "a book switch during a never-ending print, then $what: exit 0 without a second one" \
        "$(cat "$work/$run.exit" 2>/dev/null)" 0
    expect_eq "a book switch during a never-ending print, then $what: the other book after one deadline" \
        "$(within "$(span $run 'run key=.* code=21 .*' 'page 1 id=1')" "$deadline" $((deadline + half)))" yes
    expect_eq "a book switch during a never-ending print, then $what: ended within a deadline and a half" \
        "$(within "$(span $run 'run key=.* code=21 .*' end)" "$deadline" $((deadline + half)))" yes
done
expect_eq "a book switch 0.3 s into a real print, Esc 0.5 s later: exit 0 without a second Esc" \
    "$(cat "$work/real.exit" 2>/dev/null)" 0
expect_eq "a book switch 0.3 s into a real print: the PDF is whole" "$(cat "$work/real.pdf" 2>/dev/null)" whole
# Standard error: the player's own lines only, one for each print given up at the end.
given_up="QMVRUN: $work/seite.pdf: the print did not end within $((deadline / 1000)) s and was given up; no file was written"
expect_eq "one never-ending print, Esc: its one line, nothing else" "$(cat "$work/one.err" 2>/dev/null)" "$given_up"
expect_eq "two never-ending prints, Esc: a line for each, nothing else" "$(cat "$work/two.err" 2>/dev/null)" \
    "$given_up"$'\n'"$given_up"
for what in esc close; do
    expect_eq "a print given up by a book switch, then $what: named at the end, nothing else" \
        "$(cat "$work/switch-$what.err" 2>/dev/null)" "$given_up"
done
expect_eq "a print given up by a page change: named at the end, nothing else" "$(cat "$work/page.err" 2>/dev/null)" "$given_up"
expect_eq "a real print the end waits for: nothing on standard error" "$(cat "$work/real.err" 2>/dev/null)" ""
expect_eq "the display lost during a real print: exit 7" "$(cat "$work/lost.exit" 2>/dev/null)" 7
expect_eq "the display lost during a real print: its line, and no line but the player's own" \
    "$(grep -c '^QMVRUN: die Anzeige ging verloren' "$work/lost.err" 2>/dev/null) $(grep -vc '^QMVRUN: ' "$work/lost.err" 2>/dev/null)" "1 0"

[ $fail -eq 0 ] || cat "$work/log"
exit $fail
