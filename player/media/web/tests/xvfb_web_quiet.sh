#!/bin/bash
# QMVRUN under Xvfb on a page with an HTML window whose page writes to its
# console, once plainly and once with QMV_WEB_MESSAGES=1: the plain run's
# standard error holds nothing (the engine's start-up report, its note on the
# sandbox and the page's console line are not the player's); the debugging
# run shows the engine's report and the page's line again. Both end with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
[ -f "$(dirname "$program")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }
session_runtime_dir

echo "<html><body style='margin:0;background:#00A040'><script>console.error('Meldung der Seite')</script></body></html>" \
    > "$work/gruen.html"
# The HTML window at page (20, 100)-(220, 250); the page at (192, 144).
cat > "$work/leise.json" <<'JSON'
{"options": {"Title": "Leise", "Flags": "0x0A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "HTML-Fenster", "Id": 2, "Rect": [20, 100, 220, 250], "data": {"Flags": "0x1000", "Address": "E:\\gruen.html"}}]}]}
JSON
xvfb_book "$zqvmake" leise

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
for run in plain debug; do
    if [ $run = debug ]; then export QMV_WEB_MESSAGES=1; fi
    "$program" "$book" 2>"$out/stderr_$run" & pid=$!
    until_window '^Leise$'
    until_is 300 320 "#00A040" && echo shown > "$out/shown_$run"
    # The page's script has run once the page shows; its line would follow at once.
    screen_still
    qmvrun_quit $pid "$out/exit_$run"
done
echo done > "$out/done"
INNER
xvfb_run_inner done "$program" "$work/leise.zqv" "$work"

expect_eq "the page shows" "$(cat "$work/shown_plain" "$work/shown_debug" 2>/dev/null | tr '\n' ' ')" "shown shown "
expect_eq "nothing on standard error" "$(cat "$work/stderr_plain")" ""
expect_gt "with QMV_WEB_MESSAGES the engine's report is back" "$(grep -c '^qt\.webenginecontext:' "$work/stderr_debug")" 0
expect_gt "and the page's console line" "$(grep -c 'Meldung der Seite' "$work/stderr_debug")" 0
expect_eq "both runs end with 0" "$(cat "$work/exit_plain") $(cat "$work/exit_debug")" "0 0"
[ $fail = 0 ] || { echo "--- plain"; cat "$work/stderr_plain"; echo "--- debug"; cat "$work/stderr_debug"; }
exit $fail
