#!/bin/bash
# QMVRUN under `ulimit -v 150000` (KiB), under Xvfb, on the demo book: the
# tour to "Objekte", then three times Alt+I to "Inhalt" through the page's
# transition and Alt+Z back. Each change shows the next page and the player
# runs on; SIGTERM ends it with exit 0. Under this limit there is not always
# room for the transition's copy of the window: the transition is then
# skipped (traced "skipped: no room") and the new page shows at once, where
# the player once wrote through the null pixels of the copy it could not make.
# So near what the player needs, a library may find no memory either: the
# player may then end at once by itself with exit 5 or 6 and one line naming
# the limit, but never crash nor hang.
# QMV_ADDRESS_LIMIT names another limit (KiB).
# Exits 77 (skipped) when Xvfb or the X tools are missing, for a sanitized
# build, which reserves more address space than any limit allows, and when the
# player cannot start at all under the limit (the loader or the window system
# fails before its frame shows, without a signal).
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
skip_sanitized "$program"
private_font_cache
export QMV_ADDRESS_LIMIT="${QMV_ADDRESS_LIMIT:-150000}"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
( ulimit -v "$QMV_ADDRESS_LIMIT" && QMV_TRACE="$out/trace" exec "$program" "$book" ) 2>"$out/err" & pid=$!
# step NAME COMMAND...: runs the wait and records NAME as shown; after the
# first that fails the others are left.
step() {
    local name="$1"
    shift
    [ -f "$out/stuck" ] && return
    if "$@"; then echo "$name" >> "$out/shown"; else echo "$name" > "$out/stuck"; fi
}
step title qmvrun_wait_title
if [ -f "$out/stuck" ] && ! kill -0 $pid 2>/dev/null; then
    wait $pid; echo $? > "$out/nostart"; touch "$out/done"; exit 0
fi
xdotool key alt+w
step objects "$py" "$XWAIT" is "$wait_seconds" 300 300 "#E02020" 700 600 "#C0C0C0"
for round in 1 2 3; do
    step "contents$round" qmvrun_key_from alt+i 700 600 "#C0C0C0" "#D8E8F0"
    step "objects$round" qmvrun_key_from alt+z 700 600 "#D8E8F0" "#C0C0C0"
done
kill -0 $pid 2>/dev/null && echo yes > "$out/alive"
if [ -f "$out/stuck" ] && [ -f "$out/alive" ]; then
    grep -E '^(VmPeak|VmSize|Threads):' /proc/$pid/status > "$out/status" 2>/dev/null
    threads_of $pid "$out/stacks"
fi
kill -TERM $pid 2>/dev/null
( sleep "$wait_seconds"; kill -KILL $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"
kill $guard 2>/dev/null
touch "$out/done"
INNER
# Room for the stacks of a stuck player beside its two waits.
XVFB_SECONDS=150 xvfb_run_inner done "$program" "$book" "$work"

if [ -f "$work/nostart" ] && [ "$(cat "$work/nostart")" -lt 128 ]; then
    echo "skip: the player does not start under ulimit -v $QMV_ADDRESS_LIMIT (exit $(cat "$work/nostart")):"
    head -5 "$work/err"
    exit 77
fi
transitions=$(grep -c ' transition effect=17 ' "$work/trace" 2>/dev/null)
echo "under ulimit -v $QMV_ADDRESS_LIMIT: $(grep -c 'effect=17 steps=' "$work/trace" 2>/dev/null) transitions ran," \
    "$(grep -c 'effect=17 skipped' "$work/trace" 2>/dev/null) skipped"
last=$(grep -v '^$' "$work/err" 2>/dev/null | tail -1)
if [ -f "$work/stuck" ] && [ ! -f "$work/alive" ]; then
    # It ended by itself before the changes were through: only with its exit for
    # a thread or memory it could not get, and the line naming the limit; a
    # crash (the player once wrote through a picture it could not make) is a fault.
    echo "(the player ended by itself before \"$(cat "$work/stuck")\" showed)"
    code=$(cat "$work/exit" 2>/dev/null)
    case "$code" in 5 | 6) ok=yes ;; *) ok="exit $code" ;; esac
    expect_eq "the player ended with exit 5 or 6" "$ok" yes
    if [[ "$last" =~ ^QMVRUN:\ (kann\ keinen\ Thread\ starten|nicht\ genug\ Speicher):\ .+\;\ der\ Adressraum\ ist\ auf\ $QMV_ADDRESS_LIMIT\ KiB\ begrenzt\ \(ulimit\ -v\)$ ]]; then
        echo "ok its last line names the limit ($last)"
    else
        echo "FAIL its last line does not name the limit: $last"; fail=1
    fi
else
    expect_eq "pages shown under the limit" "$(paste -sd ' ' "$work/shown" 2>/dev/null)" \
        "title objects contents1 objects1 contents2 objects2 contents3 objects3"
    expect_eq "no wait that failed" "$(cat "$work/stuck" 2>/dev/null)" ""
    expect_eq "each change to Inhalt went through its transition, run or skipped" "${transitions:-0}" 3
    expect_eq "the player runs on after the changes" "$(cat "$work/alive" 2>/dev/null)" yes
    expect_eq "SIGTERM ends the player with its normal exit" "$(cat "$work/exit" 2>/dev/null)" 0
fi
[ $fail = 0 ] || { echo "stderr:"; head -c 3000 "$work/err"; }
[ $fail = 0 ] || [ ! -s "$work/status" ] || { echo "the stuck player:"; cat "$work/status"; }
[ $fail = 0 ] || [ ! -s "$work/stacks" ] || { echo "its threads:"; head -c 8000 "$work/stacks"; }
exit $fail
