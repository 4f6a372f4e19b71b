#!/bin/bash
# QMVRUN asked to end by a signal, under Xvfb, on a book with an HTML window
# whose long page prints for some seconds into the PDF that QMV_PRINT_TO names.
# PART "check":
# - SIGTERM, SIGHUP and SIGINT on an idle player: exit 0, as Esc;
# - SIGTERM 0.3 and 2 s into the HTML print, SIGHUP 1 s into it: exit 0 once
#   the print is done, the PDF whole with the reference's pages;
# - SIGKILL 0.3 and 2 s into the print over an earlier PDF: that PDF is left as
#   it was; with none before: none; the next print leaves no temporary file;
# - a text file printed (page setup, Enter) over a PDF that has a second name
#   (a hard link): the PDF is replaced by a new file, the second name keeps
#   the old one (the job wrote a file of its own and renamed it).
# PART "storm": QMV_SIGNAL_RUNS runs (default 8) without and as many with a
# window manager (openbox), each a print, page changes and book switches at
# random moments, ended at a random moment by SIGTERM, SIGHUP, Esc or a close
# of the frame: every run ends with 0 within the print's deadline (120 s), the
# PDF whole or absent, no temporary file left.
# Exits 77 (skipped) when Xvfb, the X tools, pdfinfo or (storm) openbox are missing.
set -u
program="$1"
zqvmake="$2"
part="${3:-check}"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../media/web/tests/print_common.sh"
web_print_setup "$program"
if [ "$part" = storm ]; then
    for tool in openbox wmctrl; do command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done
fi
export SIGNAL_PART="$part" QMV_SIGNAL_RUNS="${QMV_SIGNAL_RUNS:-8}"

long_page "$work/lang.html"
for i in $(seq 1 200); do echo "Zeile $i des Textes, der gedruckt wird."; done > "$work/text.txt"
# Page 1 grey with the HTML window, "&D" (print it), "&T" (print text.txt),
# "&2" (page 2, green), "&B" (the book "ziel", blue); page 2 "&1" back; the
# book "ziel" "&B" back to page 1.
cat > "$work/druck.json" <<JSON
{"options": {"Title": "Druck", "Flags": "0x100A", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "HTML-Fenster", "Id": 2, "Rect": [20, 100, 320, 400], "data": {"Flags": "0x1000", "Address": "E:\\\\lang.html"}},
    $(button 20 20 '&D' '{"Code": 69, "TargetId": 2, "Enabled": true}'),
    $(button 21 120 '&2' '{"Code": 11, "Param": 2, "Enabled": true}'),
    $(button 22 220 '&B' '{"Code": 21, "Text1": "E:\\\\ziel", "Enabled": true}'),
    $(button 23 320 '&T' '{"Code": 22, "Text1": "E:\\\\text.txt", "Enabled": true}')]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0x40A040"},
   "objects": [$(button 30 20 '&1' '{"Code": 11, "Param": 1, "Enabled": true}')]}]}
JSON
cat > "$work/ziel.json" <<JSON
{"options": {"Title": "Druck", "Flags": "0x100A", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "Name": "Ziel", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [$(button 40 20 '&B' '{"Code": 21, "Text1": "E:\\\\druck", "Enabled": true}')]}]}
JSON
xvfb_book "$zqvmake" druck
xvfb_book "$zqvmake" ziel

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The page's background at page (630, 470).
grey="#E0E0E0"; green="#40A040"; blue="#4080C0"
pdf="$out/pdf/seite.pdf"
mkdir -p "$out/pdf"
# whole FILE: poppler reads the PDF and it ends with its end-of-file mark.
whole() { [ -s "$1" ] && tail -c 8 "$1" | grep -q '%%EOF' && pdfinfo "$1" >/dev/null 2>&1; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
state() { if [ ! -e "$pdf" ]; then echo absent; elif whole "$pdf"; then echo "whole $(pages "$pdf")"; else echo cut; fi; }
# temps: the temporary files beside the PDF.
temps() { find "$out/pdf" -name '.seite.pdf.*' | wc -l; }
# start: the player on the book ($pid), its frame ($win) focused, the web page shown.
# (A command started in the background by a script ignores SIGINT: the player
# gets it back, as from a terminal.)
start() {
    QMV_PRINT_TO="$pdf" env --default-signal=INT "$program" "$out/druck.zqv" 2>>"$out/stderr" & pid=$!
    focus_window '^Druck$'
    until_is 822 614 "$grey" && until_not 300 300 "$grey"
}
# ended NAME [SECONDS]: until the player ends (SECONDS, default 150, scaled,
# then killed): "NAME EXIT STATE" goes to $out/runs.
ended() {
    local end=$((SECONDS + $(scaled ${2:-150}))) code
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; echo "$1: past its deadline" >> "$out/late"; }
    wait "$pid"; code=$?
    echo "$1 $code $(state)" >> "$out/runs"
    echo "$1 $code $(state)"
}
# print_into DELAY: Alt+D, then DELAY s from when the print has begun (its
# temporary file beside the PDF is there): a loaded player takes the key late.
print_into() {
    local before end=$((SECONDS + wait_seconds))
    before=$(temps)
    xdotool key alt+d
    until [ "$(temps)" -gt "$before" ] || [ $SECONDS -ge $end ]; do sleep 0.02; done
    sleep "$1"
}
# printed: until the PDF is whole (the print has ended).
printed() {
    local end=$((SECONDS + wait_seconds))
    until whole "$pdf" || [ $SECONDS -ge $end ]; do sleep 0.2; done
}

# killed_into DELAY NAME: SIGKILL DELAY s into a print; "NAME previous"
# (the PDF is the earlier one) or "NAME STATE" goes to $out/killed.
killed_into() {
    start
    print_into "$1"
    kill -KILL $pid
    wait $pid
    ls -la "$out/pdf" >> "$out/listing"
    echo "$2 $([ -f "$out/previous.pdf" ] && cmp -s "$pdf" "$out/previous.pdf" && echo previous || state)" >> "$out/killed"
}

check() {
    # The reference: printed while the player runs on.
    rm -f "$pdf"
    start
    xdotool key alt+d
    printed
    pages "$pdf" > "$out/reference"
    cp "$pdf" "$out/previous.pdf"
    kill -TERM $pid
    ended reference
    # An idle player.
    for sig in TERM HUP INT; do
        start
        kill -$sig $pid
        ended "idle-$sig"
    done
    # A signal into the print.
    for run in "TERM 0.3" "TERM 2" "HUP 1"; do
        set -- $run
        rm -f "$pdf"
        start
        print_into "$2"
        kill -$1 $pid
        ended "print-$1-$2"
    done
    # Killed: the earlier PDF stays as it was, or none stays.
    for delay in 0.3 2; do
        cp "$out/previous.pdf" "$pdf"
        killed_into "$delay" "kill-$delay"
        rm -f "$pdf"
        killed_into "$delay" "kill-none-$delay"
    done
    echo "$(temps)" > "$out/temps_after_kill"
    # The next print takes the leftovers of the killed runs away.
    start
    xdotool key alt+d
    printed
    kill -TERM $pid
    ended after-kill
    echo "$(temps)" > "$out/temps"
    # A text file's print over a PDF with a second name.
    rm -f "$pdf" "$out/pdf/zweit.pdf"
    echo vorher > "$pdf"
    ln "$pdf" "$out/pdf/zweit.pdf"
    start
    xdotool key alt+t
    setup=$(shown_window '^Druckseite einrichten$') && xdotool windowfocus --sync "$setup" 2>/dev/null
    xdotool key Return
    printed
    echo "$(state | cut -d' ' -f1) $([ "$(head -c 10 "$out/pdf/zweit.pdf")" = vorher ] && echo vorher || echo changed)" > "$out/text"
    focus_window '^Druck$'
    qmvrun_quit $pid "$out/text_exit"
}

# One run of the storm: a print, page changes and book switches at random
# moments, then the end by a random one of SIGTERM, SIGHUP, Esc, a close.
storm_run() {
    local n=$1 how steps i
    [ $((RANDOM % 4)) = 0 ] && rm -f "$pdf"
    start
    steps=$((RANDOM % 4))
    xdotool key alt+d
    for i in $(seq 1 $steps); do
        sleep "0.$((RANDOM % 10))"
        case $((RANDOM % 4)) in
        0) xdotool key alt+2 ;; 1) xdotool key alt+1 ;; 2) xdotool key alt+b ;; 3) xdotool key alt+d ;;
        esac
    done
    sleep "0.$((RANDOM % 10))"
    case $((RANDOM % 4)) in
    0) how=TERM; kill -TERM $pid ;;
    1) how=HUP; kill -HUP $pid ;;
    2) how=Esc; xdotool windowfocus "$win" 2>/dev/null; xdotool key Escape ;;
    3) how=close; "$py" "$XWAIT" close "$win" ;;
    esac
    # Esc lost while no window of the player has the focus: ended by a close.
    local end=$((SECONDS + $(scaled 140)))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do
        if [ "$how" = Esc ] && ! xdotool search --onlyvisible --name '^KAVEL ' >/dev/null 2>&1 && \
           [ $((SECONDS - end + $(scaled 140))) -ge $(scaled 10) ]; then
            how="Esc+close"; "$py" "$XWAIT" close "$win"
        fi
        sleep 0.1
    done
    ended "$2-$n-$how-$steps" 10
    echo "$2-$n temps $(temps)" >> "$out/storm_temps"
}

storm() {
    local n
    for n in $(seq 1 "$QMV_SIGNAL_RUNS"); do storm_run $n plain; done
    openbox --sm-disable >"$out/openbox.log" 2>&1 & wm=$!
    local end=$((SECONDS + wait_seconds))
    until wmctrl -m >/dev/null 2>&1; do [ $SECONDS -lt $end ] || break; sleep 0.1; done
    for n in $(seq 1 "$QMV_SIGNAL_RUNS"); do storm_run $n wm; done
    kill $wm 2>/dev/null
}

case "$SIGNAL_PART" in
check) check ;;
storm) storm ;;
esac
echo done > "$out/done"
INNER
XVFB_SECONDS=$([ "$part" = storm ] && echo $((QMV_SIGNAL_RUNS * 2 * 45 + 120)) || echo 400) \
    xvfb_run_inner done "$program" "$work" "$work"

cat "$work/runs" "$work/killed" 2>/dev/null
has() { grep -c "^$1 " "$work/runs"; }
ref=$(cat "$work/reference" 2>/dev/null)
case "$part" in
check)
    expect_gt "the reference print is a whole PDF of some pages" "${ref:-0}" 1
    for sig in TERM HUP INT; do
        expect_eq "SIG$sig on an idle player: exit 0" "$(grep "^idle-$sig " "$work/runs" | cut -d' ' -f2)" 0
    done
    for run in TERM-0.3 TERM-2 HUP-1; do
        expect_eq "SIG${run%-*} ${run#*-} s into the print: exit 0, the PDF whole" \
            "$(grep "^print-$run " "$work/runs" | cut -d' ' -f2-)" "0 whole $ref"
    done
    for delay in 0.3 2; do
        # (A print that ended before the kill has left its whole PDF.)
        got=$(grep "^kill-$delay " "$work/killed" | cut -d' ' -f2-)
        expect_eq "SIGKILL $delay s into the print leaves the earlier PDF as it was" \
            "$([ "$got" = "whole $ref" ] && echo previous || echo "$got")" previous
        got=$(grep "^kill-none-$delay " "$work/killed" | cut -d' ' -f2-)
        expect_eq "SIGKILL $delay s into the print with no PDF before leaves none" \
            "$([ "$got" = "whole $ref" ] && echo absent || echo "$got")" absent
    done
    expect_eq "the next print: whole, exit 0" "$(grep "^after-kill " "$work/runs" | cut -d' ' -f2-)" "0 whole $ref"
    expect_eq "the next print takes the killed runs' temporary files away" "$(cat "$work/temps" 2>/dev/null)" 0
    expect_eq "a text print over a PDF with a second name: a new file, the second name keeps the old one" \
        "$(cat "$work/text" 2>/dev/null)" "whole vorher"
    expect_eq "Esc after the text print: exit 0" "$(cat "$work/text_exit" 2>/dev/null)" 0
    ;;
storm)
    total=$(grep -c . "$work/runs")
    expect_eq "storm: every run judged" "$total" $((QMV_SIGNAL_RUNS * 2))
    expect_eq "storm: every run ended with 0" "$(cut -d' ' -f2 "$work/runs" | grep -vcx 0)" 0
    expect_eq "storm: every PDF whole or absent" "$(cut -d' ' -f3 "$work/runs" | grep -vcxE 'whole|absent')" 0
    expect_eq "storm: no run past its deadline" "$(cat "$work/late" 2>/dev/null)" ""
    expect_eq "storm: no temporary file left" "$(grep -vc ' temps 0$' "$work/storm_temps")" 0
    ;;
esac
[ $fail -eq 0 ] || { cat "$work/log" "$work/listing" 2>/dev/null; tail -20 "$work/stderr" 2>/dev/null; }
exit $fail
