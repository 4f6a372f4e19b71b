#!/bin/bash
# QMVRUN on the demo book's slide-show page under Xvfb: "Konfigurieren" opens
# the configuration dialog under its caption; "Alle hinzufügen" and
# "Diashow starten" show the first picture full screen; after the page time
# the blinds darken it line by line, then the second picture shows; Enter
# turns to the third, a right click back to the second; Escape ends the show
# and the page shows again. The list's order is the folder's, so pictures are
# told apart by their colours rather than by name.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"

# hue "#RRGGBB": red, green or blue by the dominant channel, else other.
hue() {
    local c=${1#\#} r g b
    [ ${#c} -eq 6 ] || { echo "other($1)"; return; }
    r=$((16#${c:0:2})); g=$((16#${c:2:2})); b=$((16#${c:4:2}))
    if [ $r -gt 150 ] && [ $g -lt 100 ] && [ $b -lt 100 ]; then echo red
    elif [ $g -gt 150 ] && [ $r -lt 100 ] && [ $b -lt 100 ]; then echo green
    elif [ $b -gt 150 ] && [ $r -lt 100 ] && [ $g -lt 100 ]; then echo blue
    else echo "other($1)"; fi
}

{ echo '#!/bin/bash'; declare -f hue; cat <<'INNER'
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_wait_title
win=$(xdotool search --name '^QMV Demo$' | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null
qmvrun_feature s "#E0E8F0"
sleep 0.5
import -window root "$out/page.png"
# "Konfigurieren" opens the configuration dialog under its caption; Escape closes it.
xdotool key alt+k
for i in $(seq 1 30); do xdotool search --onlyvisible --name '^Diashow konfigurieren$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --name '^Diashow konfigurieren$' >/dev/null 2>&1 && echo shown > "$out/configdialog"
xdotool key Escape; sleep 0.5
xdotool key alt+a; sleep 0.8
import -window root "$out/added.png"
xdotool key alt+s
start=$(( $(date +%s%N) / 1000000 ))
now() { echo $(( $(date +%s%N) / 1000000 - start )); }
at() {
    local wait=$(( $1 - $(now) ))
    [ $wait -gt 0 ] && sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
}
# until_new_hue MS SEEN...: waits (MS at most) until the centre shows a picture of none of the hues SEEN.
until_new_hue() {
    local h until=$(( $(now) + $1 ))
    shift
    while [ $(now) -lt $until ]; do
        h=$(hue "$(probe 512 384)")
        [[ $h != other* && " $* " != *" $h "* ]] && return
        sleep 0.1
    done
}
# The first picture; a show that came late moves the clock of the page time with it.
at 1200
until_new_hue 8000
late=$(( $(now) - 1200 )); [ $late -gt 300 ] && start=$(( start + late - 300 ))
import -window root "$out/first.png"; h1=$(hue "$(probe 512 384)")
# The blinds run after the page time: screenshots from 3 s until the second picture shows.
at 3000
for n in $(seq 10 40); do
    import -window root "$out/blinds$n.png"
    h=$(hue "$(probe 512 384)")
    [[ $h != other* && $h != "$h1" ]] && break
done
until_new_hue 8000 "$h1"; import -window root "$out/second.png"; h2=$(hue "$(probe 512 384)")
# Enter turns at once: the page time (3 s) would turn only later.
xdotool key Return
until_new_hue 2500 "$h1" "$h2"; import -window root "$out/third.png"
xdotool mousemove 300 300 click 3
back_until=$(( $(now) + 8000 ))
while [ $(now) -lt $back_until ] && [ "$(hue "$(probe 512 384)")" != "$h2" ]; do sleep 0.1; done
import -window root "$out/back.png"
xdotool key Escape
sleep 1.0
import -window root "$out/after.png"
qmvrun_quit $pid "$out/exit"
INNER
} > "$work/inner.sh"
xvfb_run_inner exit "$program" "$book" "$work"

# The hue of a screenshot's pixel.
shot_hue() { hue "$(convert "$1" -crop 1x1+$2+$3 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}')"; }
# Pixels of a 400 × 300 block round the centre that are black / of the hue.
count_black() { convert "$1" -crop 400x300+312+234 +repage -fill white +opaque black -fill black -opaque black \
                  -format "%[fx:int(w*h*(1-mean))]" info:; }

# The page: the 640 × 480 page is centred at (192, 144); its background at page (10, 470).
expect_eq "slide-show page shown" "$(pixel "$work/page.png" 202 614)" "224,232,240"
expect_eq "configuration dialog under its caption" "$(cat "$work/configdialog" 2>/dev/null)" "shown"
first=$(shot_hue "$work/first.png" 512 384)
second=$(shot_hue "$work/second.png" 512 384)
third=$(shot_hue "$work/third.png" 512 384)
back=$(shot_hue "$work/back.png" 512 384)
case "$first" in red|green|blue) echo "ok first picture at the centre ($first)";; *) echo "FAIL first picture: $first"; fail=1;; esac
expect_eq "show covers the screen" "$(pixel "$work/first.png" 20 400)" "0,0,0"
# The blinds: a screenshot of the first picture part darkened, part still there.
firstrgb=$(pixel "$work/first.png" 512 384)
kept() { convert "$1" -crop 400x300+312+234 +repage -fuzz 12% -fill black +opaque "rgb($firstrgb)" \
           -fill white -opaque "rgb($firstrgb)" -format "%[fx:int(w*h*mean)]" info:; }
blacks=0; kept=0
for shot in "$work"/blinds*.png; do
    b=$(count_black "$shot"); k=$(kept "$shot")
    if [ "$b" -gt 3000 ] && [ "$k" -gt 3000 ]; then blacks=$b; kept=$k; break; fi
    [ "$b" -gt "$blacks" ] && blacks=$b
done
expect_gt "blinds darken the first picture" "$blacks" 3000
expect_gt "blinds leave lines of the first picture" "$kept" 3000
case "$second" in red|green|blue) ;; *) second="none";; esac
[ "$second" != "$first" ] && [ "$second" != none ] && echo "ok second picture after the page time ($second)" || { echo "FAIL second picture: $second after $first"; fail=1; }
case "$third" in red|green|blue) ;; *) third="none";; esac
[ "$third" != "$first" ] && [ "$third" != "$second" ] && [ "$third" != none ] && echo "ok Enter turns to the third ($third)" || { echo "FAIL third picture: $third"; fail=1; }
expect_eq "right click turns back to the second" "$back" "$second"
expect_eq "Escape shows the page again" "$(pixel "$work/after.png" 202 614)" "224,232,240"
expect_eq "exit code" "$(cat "$work/exit")" "0"
exit $fail
