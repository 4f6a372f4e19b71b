#!/bin/bash
# QMVRUN under a limit of its address space (ulimit -v), under Xvfb, on the demo
# book: the tour's timed pages show one after the other (the gradient, the grey
# page, the pattern, the picture, "Objekte" with its picture and grey button),
# Alt+I changes to "Inhalt", and SIGTERM ends the player as Esc does (exit 0),
# with nothing on stderr about a thread.
# The limit, 1,600,000 KiB, lies well above what the player needs, yet a
# player whose malloc kept an arena for nearly every thread filled it, and
# Qt's drawing then waited for ever for a part handed to a thread that could
# not start (a page stayed half drawn, and SIGTERM went unheard).
# Exits 77 (skipped) when Xvfb or the X tools are missing, and for a sanitized
# build, which reserves more address space than any limit allows.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
skip_sanitized "$program"
private_font_cache
export QMV_ADDRESS_LIMIT=1600000

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
( ulimit -v "$QMV_ADDRESS_LIMIT" && exec "$program" "$book" ) 2>"$out/err" & pid=$!
# step NAME COMMAND...: runs the wait and records NAME as shown; after the
# first that times out the others are left (a frozen player would time out each).
step() {
    local name="$1"
    shift
    [ -f "$out/stuck" ] && return
    if "$@"; then echo "$name" >> "$out/shown"; else echo "$name" > "$out/stuck"; fi
}
# The tour's timed pages as they come (each as soon as it shows), then Alt+I.
step title qmvrun_wait_title
step gradient until_is 512 146 "#103060"
step grey until_is 800 610 "#E0E0E0"
step pattern until_not 800 610 "#E0E0E0"
step picture until_is 352 264 "#20A020"
step objects "$py" "$XWAIT" is "$wait_seconds" 262 278 "#E02020" 700 600 "#C0C0C0"
step contents qmvrun_key_from alt+i 700 600 "#C0C0C0" "#D8E8F0"
kill -TERM $pid 2>/dev/null
( sleep "$wait_seconds"; kill -KILL $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"
kill $guard 2>/dev/null
touch "$out/done"
INNER
xvfb_run_inner done "$program" "$book" "$work"

expect_eq "pages shown under the limit" "$(paste -sd ' ' "$work/shown" 2>/dev/null)" "title gradient grey pattern picture objects contents"
expect_eq "no wait that timed out" "$(cat "$work/stuck" 2>/dev/null)" ""
expect_eq "SIGTERM ends the player with its normal exit" "$(cat "$work/exit")" 0
expect_eq "no thread that could not start" "$(grep -c 'Thread' "$work/err")" 0
[ $fail = 0 ] || { echo "stderr:"; cat "$work/err"; }
exit $fail
