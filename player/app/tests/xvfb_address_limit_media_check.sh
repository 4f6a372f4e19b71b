#!/bin/bash
# QMVRUN on the demo book's "Medien" page under limits of its address space
# (ulimit -v) too small for what the page's media need, under Xvfb: at each
# limit the player either works (the page shows, its video plays from the bar,
# SIGTERM ends the player with exit 0) or ends at once by itself with one line
# on stderr naming the limit ("QMVRUN: kann keinen Thread starten: ...; der
# Adressraum ist auf N KiB begrenzt (ulimit -v)", exit 5, or "QMVRUN: nicht
# genug Speicher: ...", exit 6). It never hangs deaf to SIGTERM (GStreamer could
# not start a thread and waited for its task for ever), nor dies by a signal
# without a word of the limit (GLib's trap at a thread or memory it could not
# get, Qt Multimedia's abort without the plugin it could not map); a crash a
# library still has under the limit ends with "QMVRUN: vom Signal SIGSEGV
# beendet; der Adressraum ist ...".
# The rows lie between what the player needs at start (about 520 MB) and what
# the page with its media needs (about 1.1 GB); where the start alone needs
# more, the row ends at start with the line, as it should.
# Exits 77 (skipped) when Xvfb or the X tools are missing, and for a sanitized
# build, which reserves more address space than any limit allows.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
skip_sanitized "$program"
private_font_cache
media="$(dirname "$book")"
for f in medien_film.avi medien_ton.wav medien_lied.mid; do
    [ -f "$media/$f" ] || { echo "skip: demo file $f missing"; exit 77; }
done
export QMV_LIMITS="600000 700000 800000"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# alive_until COMMAND...: COMMAND until it succeeds, while the player lives
# (QMV_WAIT_SECONDS at most); fails when it ends or at the deadline.
alive_until() {
    local end=$((SECONDS + wait_seconds))
    until "$@"; do
        kill -0 $pid 2>/dev/null && [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
pixel_is() { [ "$(probe "$1" "$2")" = "$3" ]; }
window_up() { xdotool search --onlyvisible --name '^QMV Demo$' >/dev/null 2>&1; }
# grass: the video's first frame shows (green well above red and blue)
grass() { local c; c=$(probe 300 360); c=${c#\#}; [ ${#c} -eq 6 ] && (( 16#${c:2:2} > 16#${c:0:2} + 50 && 16#${c:2:2} > 16#${c:4:2} + 50 )); }
for limit in $QMV_LIMITS; do
    ( ulimit -v "$limit" && exec "$program" "$book" ) 2>"$out/err-$limit" & pid=$!
    # Through "Objekte" and "Inhalt" to "Medien" (#E0E8F0), its video, then the bar's play.
    reached=""
    alive_until window_up && alive_until pixel_is 700 600 "#C0C0C0" && xdotool key alt+w &&
        alive_until pixel_is 300 300 "#E02020" && xdotool key alt+i &&
        alive_until pixel_is 700 600 "#D8E8F0" && xdotool key alt+m &&
        alive_until pixel_is 700 600 "#E0E8F0" && alive_until grass && reached=page
    if [ -n "$reached" ]; then
        xdotool mousemove 239 410 click 1
        # the three seconds of the video, and what its end brings
        end=$((SECONDS + $(scaled 5)))
        while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
    fi
    echo "$reached" > "$out/reached-$limit"
    kill -0 $pid 2>/dev/null && echo yes > "$out/alive-$limit"
    kill -TERM $pid 2>/dev/null
    ( sleep "$wait_seconds"; kill -KILL $pid 2>/dev/null ) & guard=$!
    wait $pid; echo $? > "$out/exit-$limit"
    kill $guard 2>/dev/null
done
touch "$out/done"
INNER
XVFB_SECONDS=$((150 * 3)) xvfb_run_inner done "$program" "$book" "$work"

for limit in $QMV_LIMITS; do
    code=$(cat "$work/exit-$limit")
    last=$(grep -v '^$' "$work/err-$limit" | tail -1)
    if [ "$(cat "$work/alive-$limit" 2>/dev/null)" = yes ]; then
        # the player still ran: it showed the page and SIGTERM ended it as Esc does
        expect_eq "$limit KiB: the player lived on and showed the page" "$(cat "$work/reached-$limit")" page
        expect_eq "$limit KiB: SIGTERM ends the player with its normal exit" "$code" 0
        echo "($limit KiB: worked)"
    else
        # it ended by itself: with the line naming the limit, and its own exit
        # code (a crash a library still has: its signal, named in the line)
        case "$code" in 5 | 6 | 13[2-6] | 139) ok=yes ;; *) ok="exit $code" ;; esac
        expect_eq "$limit KiB: the player ended with exit 5 or 6, or by a signal it names" "$ok" yes
        if [[ "$last" =~ ^QMVRUN:\ (kann\ keinen\ Thread\ starten:\ .+|nicht\ genug\ Speicher:\ .+|vom\ Signal\ SIG[A-Z]+\ beendet)\;\ der\ Adressraum\ ist\ auf\ $limit\ KiB\ begrenzt\ \(ulimit\ -v\)$ ]]; then
            echo "ok $limit KiB: its last line names the limit ($last)"
        else
            echo "FAIL $limit KiB: its last line does not name the limit: $last"; fail=1
        fi
    fi
done
[ $fail = 0 ] || for limit in $QMV_LIMITS; do echo "stderr at $limit KiB:"; cat "$work/err-$limit"; done
exit $fail
