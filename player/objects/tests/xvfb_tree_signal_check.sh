#!/bin/bash
# QMVRUN ended by SIGTERM in the middle of a long tree fill, under Xvfb: the
# page start opens, in a navigation tree, the branch of the first record, one
# subcategory of 100,000 entries. The signal goes as soon as the player's trace
# shows the fill begun ("tree fill id=2"); the player takes it as a close
# within a second (scaled), by its own clock (from the fill's start to its
# "quit"), ends with 0 and traces its end within a second of its quit, scaled
# by the slowness then too (the wall time to the exit, freeing the tree and
# the index, is shown, not judged).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

python3 - "$work/baum.json" <<'PY'
import json, sys
entries = [{"Name": "Eintrag %06d" % i, "Row": ["x"]} for i in range(100000)]
book = {"options": {"Title": "Baum", "Flags": "0xA", "ExitKeys": 2, "Rect": [0, 0, 640, 480]},
        "databases": [{"Name": "baum.dbd", "categories": [{"Name": "Alle", "subcategories": [
            {"Name": "Liste", "entries": entries}]}]}],
        "pages": [{"PageId": 1, "Name": "Baum", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
                   "database": {"Name": "baum.dbd", "Flags": 1}, "objects": [
            {"Kind": "NaviBaum", "Id": 2, "Rect": [20, 20, 320, 460], "data": {"Flags": "0x1FF"}}]}]}
json.dump(book, open(sys.argv[1], "w"))
PY
xvfb_book "$zqvmake" baum

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
QMV_TRACE="$out/trace" "$program" "$book" 2>>"$out/stderr" & pid=$!
# A close poll: the fill of one branch lasts a few tenths of a second.
deadline=$((SECONDS + wait_seconds))
until grep -q " tree fill id=2$" "$out/trace" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { echo "no fill traced" >> "$out/notes"; break; }
    sleep 0.005
done
sent=$EPOCHREALTIME
kill -TERM $pid
( sleep "$(scaled 20)"; kill -KILL $pid 2>/dev/null ) & guard=$!
wait $pid; code=$?
ended=$EPOCHREALTIME
kill $guard 2>/dev/null
echo "$code" > "$out/code"
# The wall clock from the signal to the exit, in ms.
awk -v a="$sent" -v b="$ended" 'BEGIN { printf "%d\n", (b - a) * 1000 }' > "$out/wall"
touch "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/baum.zqv" "$work"

fill=$(awk '/ tree fill id=2$/ { print $1; exit }' "$work/trace")
quit=$(awk '$2 == "quit" { print $1; exit }' "$work/trace")
nodes=$(awk '/ tree filled id=2 nodes=/ { sub(/.*nodes=/, ""); print; exit }' "$work/trace")
limit=$(scaled 1000)
[ -f "$work/notes" ] && cat "$work/notes"
expect_eq "exit status of SIGTERM during the tree fill" "$(cat "$work/code")" 0
# The signal met the fill: it stopped short of the branch's 100,002 nodes.
expect_eq "the fill stopped short by the signal (${nodes:-no} nodes of 100002)" \
    "$([ -n "$nodes" ] && [ "$nodes" -lt 100002 ] && echo yes || echo no)" yes
if [ -n "$fill" ] && [ -n "$quit" ]; then
    expect_eq "the close taken within ${limit} ms of the fill's start, by the player's clock ($((quit - fill)) ms)" \
        "$([ $((quit - fill)) -le "$limit" ] && echo yes || echo no)" yes
else
    expect_eq "the trace has the fill and the quit" "${fill:-none} ${quit:-none}" "$fill $quit"
fi
# The end by the player's clock; the wall time to the exit (freeing the tree
# and the index) is only shown, as a loaded machine stretches it.
end=$(awk '$2 == "end" { print $1; exit }' "$work/trace")
limit=$(scaled_after 1000)
expect_eq "the end traced within ${limit} ms of the quit (${end:-none}; exit $(cat "$work/wall") ms after the signal)" \
    "$([ -n "$end" ] && [ -n "$quit" ] && [ $((end - quit)) -le "$limit" ] && echo yes || echo no)" yes
exit $fail
