#!/bin/bash
# The "Web und MP3" page of the demo book under a limit of the address space
# (ulimit -v 1600000, well above what the player needs) under Xvfb: this
# engine's render process reserves far more address space than that and ends
# as it starts, so the HTML window shows our German message in place of the
# page ("Die Seite konnte nicht geladen werden.", the address and the cause
# with the limit) and standard error has one line naming the page, the cause
# and the limit; an engine that can show the page under the limit passes too.
# Then "Inhalt" leaves the page and Esc ends the player with 0. Under
# ulimit -v 300000 the engine's libraries cannot even be mapped: the player
# runs on without the HTML window's library, and one line says so with the limit.
# Exits 77 (skipped) when Xvfb or the X tools are missing, and for a sanitized
# build, which reserves more address space than any limit allows.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
skip_sanitized "$program"
private_font_cache
[ -f "$(dirname "$program")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }
export QMV_ADDRESS_LIMIT=1600000 QMV_SMALL_LIMIT=300000
session_runtime_dir

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; book="$2"; out="$3"; nav="$4"
unset QT_QPA_PLATFORM
source "$nav"
# The HTML window is at screen (232, 254)-(552, 474); (540, 462) lies in its
# bottom right corner, below any text of the message.
corner() { probe 540 462; }
( ulimit -v "$QMV_ADDRESS_LIMIT" && exec "$program" "$book" ) 2> "$out/err" & pid=$!
to_web
# Up to 30 s (scaled) for the page's green or our message's grey.
for i in $(seq 1 $(scaled 300)); do c=$(corner); [ "$c" = "#00A040" ] || [ "$c" = "#F0F0F0" ] && break; sleep 0.1; done
# What shows once the screen keeps still.
sleep 1
corner > "$out/corner"
import -window root "$out/web.png"
# The heading's dark letters in the window's top rows.
convert "$out/web.png" -crop 300x24+242+266 +repage -colorspace gray -threshold 40% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info: > "$out/text"
leave_web && echo left > "$out/left"
finish $pid "$out/exit"
# Under a limit too small to map the engine's libraries the library does not load.
( ulimit -v "$QMV_SMALL_LIMIT" && exec "$program" "$book" ) 2> "$out/err_small" & pid=$!
to_web
probe 700 600 > "$out/small_page"
finish $pid "$out/exit_small"
echo done > "$out/done"
INNER
XVFB_SECONDS=120 xvfb_run_inner done "$program" "$book" "$work" "$(cd "$(dirname "$0")" && pwd)/xvfb_web_nav.sh"

corner=$(cat "$work/corner" 2>/dev/null)
if [ "$corner" = "#00A040" ]; then
    echo "ok the page shows under the limit"
    expect_eq "nothing on standard error" "$(cat "$work/err")" ""
else
    expect_eq "our message's grey in the HTML window, not an empty window" "$corner" "#F0F0F0"
    expect_gt "our message's heading shows" "$(cat "$work/text" 2>/dev/null || echo 0)" 40
    page="$(cd "$(dirname "$book")" && pwd)/web_eins.html"
    expect_eq "one line on standard error: the page, the cause, the limit" \
        "$(sed 's/(\(Trace\/breakpoint trap\|Segmentation fault\|Aborted\))/(SIGNAL)/' "$work/err")" \
        "QMVRUN: $page: die Seite konnte nicht geladen werden: der Prozess, der die Seite darstellt, endete (SIGNAL); der Adressraum ist auf $QMV_ADDRESS_LIMIT KiB begrenzt (ulimit -v)"
fi
expect_ne "ulimit -v $QMV_SMALL_LIMIT: the web page is reached" "$(cat "$work/small_page" 2>/dev/null)" "#D8E8F0"
expect_eq "ulimit -v $QMV_SMALL_LIMIT: one line says the HTML window is not available, with the limit" \
    "$(grep -c "^QMVRUN: das HTML-Fenster ist nicht verfügbar: .*libqmv_iexp.so.*; der Adressraum ist auf $QMV_SMALL_LIMIT KiB begrenzt (ulimit -v)$" "$work/err_small")" 1
expect_eq "ulimit -v $QMV_SMALL_LIMIT: Esc ends the player with 0" "$(cat "$work/exit_small" 2>/dev/null)" "0"
expect_eq "Inhalt leaves the web page" "$(cat "$work/left" 2>/dev/null)" "left"
expect_eq "Esc ends the player with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || { echo "stderr:"; cat "$work/err" "$work/err_small"; cat "$work/log"; }
exit $fail
