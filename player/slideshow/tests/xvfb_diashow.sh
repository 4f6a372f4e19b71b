#!/bin/bash
# QMVRUN on the demo book's slide-show page under Xvfb: "Konfigurieren" opens
# the configuration dialog under its caption; "Alle hinzufügen" and
# "Diashow starten" show the first picture full screen; after the page time
# (3 s, judged by the player's own trace, QMV_TRACE) the blinds darken it line
# by line, then the second picture shows; Enter turns to the third before the
# page time, a right click back to the second; Escape ends the show and the
# page shows again. The list's order is the folder's, so pictures are
# told apart by their colours rather than by name.
# Then a book of its own, written by zqvmake (page time ten minutes, no
# endless mode, Enter next, left button back, right button ends), runs a table
# of cases, each waited for: an empty show is refused with a message; the copy
# dialog cancelled copies nothing, given a folder copies every selected picture
# and says so; a 320 x 200 picture shows at its own size in the centre under
# the header drawn right-aligned; the keys and buttons turn, going back from the
# first shows the last, the next key on the last ends the show; a picture's
# header typed in the configuration dialog is dropped by Escape and kept by
# "Beenden", while pictures deleted there stay deleted after Escape; "Leeren"
# empties the show again; the list shows its colours and frames the selected
# cells.
# Usage: xvfb_diashow.sh QMVRUN DEMO-BOOK [ZQVMAKE].
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="${3:-}"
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
# The player's own times of the show ($out/dia.trace): "dia shown index=I"
# when a picture starts its page time, "dia turn by=time|key code=K" when the
# page time or a key turns it, "dia painted index=I" when the window paints it.
QMV_TRACE="$out/dia.trace" "$program" "$book" & pid=$!
win=$(shown_window '^QMV Demo$')
xdotool windowactivate --sync "$win" 2>/dev/null
qmvrun_feature s "#E0E8F0"
screen_still
import -window root "$out/page.png"
# "Konfigurieren" opens the configuration dialog under its caption; Escape closes it.
xdotool key alt+k
until_window '^Diashow konfigurieren$' && echo shown > "$out/configdialog"
xdotool key Escape
until_gone '^Diashow konfigurieren$'
xdotool key alt+a; screen_still
import -window root "$out/added.png"
# until_rgb SEEN...: until the centre shows a picture of none of the hues SEEN; prints its colour.
until_rgb() {
    local c h end=$((SECONDS + wait_seconds))
    while [ $SECONDS -lt $end ]; do
        c=$(probe 512 384); h=$(hue "$c")
        [[ $h != other* && " $* " != *" $h "* ]] && { echo "$c"; return; }
        sleep 0.05
    done
    echo none
}
xdotool key alt+s
rgb1=$(until_rgb); h1=$(hue "$rgb1"); echo "$rgb1" > "$out/first.rgb"; import -window root "$out/first.png"
# The blinds run once the page time has turned the picture: screenshots until
# the player shows the second picture.
until_traced "$out/dia.trace" ' dia turn by=time$' 1
for n in $(seq 10 40); do
    import -window root "$out/blinds$n.png"
    [ "$(traced "$out/dia.trace" ' dia shown ')" -ge 2 ] && break
done
# Enter as soon as the player shows the second picture: a probe between them
# could take seconds on a loaded machine, past the page time. Each picture after
# it is probed as soon as the player has painted it ("dia painted index=I"):
# the third (index 2) after Enter, the second (index 1, painted a second time)
# after the right click. The second's colour is the one of the three that is
# neither the first's nor the third's.
until_traced "$out/dia.trace" ' dia shown ' 2
xdotool key Return
until_traced "$out/dia.trace" ' dia painted index=2$' 1
hue "$(until_rgb)" > "$out/third.hue"
xdotool mousemove 300 300 click 3
until_traced "$out/dia.trace" ' dia painted index=1$' 2
hue "$(until_rgb)" > "$out/back.hue"
xdotool key Escape
until_is 202 614 "#E0E8F0"; screen_still
import -window root "$out/after.png"
qmvrun_quit $pid "$out/exit"
INNER
} > "$work/inner.sh"
XVFB_SECONDS=150 xvfb_run_inner exit "$program" "$book" "$work"

# The hue of a screenshot's pixel.
shot_hue() { hue "$(convert "$1" -crop 1x1+$2+$3 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}')"; }
# Pixels of a 400 × 300 block round the centre that are black / of the hue.
count_black() { convert "$1" -crop 400x300+312+234 +repage -fill white +opaque black -fill black -opaque black \
                  -format "%[fx:int(w*h*(1-mean))]" info:; }

# The page: the 640 × 480 page is centred at (192, 144); its background at page (10, 470).
expect_eq "slide-show page shown" "$(pixel "$work/page.png" 202 614)" "224,232,240"
expect_eq "configuration dialog under its caption" "$(cat "$work/configdialog" 2>/dev/null)" "shown"
rgb1=$(cat "$work/first.rgb" 2>/dev/null); first=$(hue "$rgb1")
third=$(cat "$work/third.hue" 2>/dev/null)
back=$(cat "$work/back.hue" 2>/dev/null)
second=none
for h in red green blue; do [ "$h" != "$first" ] && [ "$h" != "$third" ] && second=$h; done
echo "colours: first $first, third $third, back $back; trace: $(grep -E ' dia (shown|painted)' "$work/dia.trace" | paste -sd ';')"
case "$first" in red|green|blue) echo "ok first picture at the centre ($first)";; *) echo "FAIL first picture: $first"; fail=1;; esac
expect_eq "show covers the screen" "$(pixel "$work/first.png" 20 400)" "0,0,0"
# The blinds: a screenshot of the first picture part darkened, part still there.
firstrgb="0,0,0"
[[ $rgb1 =~ ^#[0-9A-Fa-f]{6}$ ]] && firstrgb="$((16#${rgb1:1:2})),$((16#${rgb1:3:2})),$((16#${rgb1:5:2}))"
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
case "$third" in red|green|blue) ;; *) third="none";; esac
[ "$third" != "$first" ] && [ "$third" != none ] && echo "ok Enter turns to the third ($third)" || { echo "FAIL third picture: $third"; fail=1; }
# The second (index 1, seen again after the right click) is the colour neither
# the first nor the third has.
case "$back" in red|green|blue) [ "$back" != "$first" ] && echo "ok second picture differs from the first ($back)" ||
                                  { echo "FAIL second picture: $back, the first's colour"; fail=1; };;
                *) echo "FAIL second picture: none"; fail=1;; esac
expect_eq "right click turns back to the second" "$back" "$second"
# The player's own times: each turn as "BY FROM TO SHOWN-MS TURN-MS", the
# index shown before and after it, how long the picture before it had shown,
# and how long the turn (its blinds) took.
turns=$(awk '$2 == "dia" && $3 == "shown" { split($4, i, "="); if (by != "") print by, from, i[2], shown, $1 - at
                                            by = ""; from = i[2]; since = $1 }
             $2 == "dia" && $3 == "turn" { by = $4 ($5 != "" ? ":" $5 : ""); shown = $1 - since; at = $1 }' \
        "$work/dia.trace" 2>/dev/null)
echo "turns (by, from, to, shown ms, turn ms): $(paste -sd ';' <<<"$turns")"
read -r by from to shown took <<<"$(sed -n 1p <<<"$turns")"
expect_eq "the page time turns the first picture to the second" "${by:-none} ${from:-} ${to:-}" "by=time 0 1"
if [ "${shown:-0}" -ge 3000 ] && [ "${shown:-0}" -le $((3000 + $(scaled 1000))) ]; then
    echo "ok first picture shown for the page time (${shown} ms of 3000 by the player's clock)"
else echo "FAIL first picture shown for ${shown:-none} ms, page time 3000"; fail=1; fi
if [ "${took:-0}" -ge 1000 ]; then echo "ok the blinds take the transition time (${took} ms of 1000)"
else echo "FAIL blinds took ${took:-none} ms, transition time 1000"; fail=1; fi
read -r by from to shown took <<<"$(sed -n 2p <<<"$turns")"
expect_eq "Enter turns to the next picture" "${by:-none} ${from:-} ${to:-}" "by=key:code=11 1 2"
[ "${shown:-3000}" -lt 3000 ] && echo "ok Enter turns before the page time (${shown} ms)" || {
    echo "FAIL Enter turned after ${shown:-none} ms, page time 3000"; fail=1; }
read -r by from to shown took <<<"$(sed -n 3p <<<"$turns")"
expect_eq "right click turns back" "${by:-none} ${from:-} ${to:-}" "by=key:code=13 2 1"
expect_eq "Escape shows the page again" "$(pixel "$work/after.png" 202 614)" "224,232,240"
expect_eq "exit code" "$(cat "$work/exit")" "0"
[ -n "$zqvmake" ] || exit $fail

# ---- The book of its own: pictures of 320 x 200 in red, green and blue.
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C"
source "$(dirname "$0")/dia-pictures.sh"
dia_pictures "$work/own/bilder"
cat > "$work/own/dia.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xF0E8E0"}, "objects": [
  {"Kind": 16, "Id": 10, "Rect": [20, 20, 620, 200],
   "data": {"PictureFolder": "E:\\bilder", "ListColor": "0x80FFFF", "SelectionColor": "0xFF00FF",
            "Endless": 0, "PageTime": 600000, "NextKey": 11, "PrevKey": 12,
            "CancelKey": 13, "HeaderText": "KOPFZEILE", "HeaderAlign": 2, "FooterText": ""}},
  {"Kind": "Schalter", "Id": 20, "Rect": [20, 220, 200, 256],
   "data": {"Caption": "&Alle", "actions": [{"Code": 48, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 21, "Rect": [220, 220, 400, 256],
   "data": {"Caption": "&Start", "actions": [{"Code": 52, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 22, "Rect": [20, 270, 200, 306],
   "data": {"Caption": "&Leeren", "actions": [{"Code": 49, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 23, "Rect": [220, 270, 400, 306],
   "data": {"Caption": "&Kopieren", "actions": [{"Code": 50, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 24, "Rect": [420, 270, 600, 306],
   "data": {"Caption": "&Einstellen", "actions": [{"Code": 51, "TargetId": 10, "Enabled": true}]}}
 ]}]}
JSON
make_book "$zqvmake" "$work/own/dia.json" "$work/own/dia.zqv"

{ echo '#!/bin/bash'; declare -f hue; cat <<'INNER'
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
# until_hue NOT...: until the centre shows red, green or blue other than NOT...; prints it.
until_hue() {
    local h end=$((SECONDS + wait_seconds))
    while [ $SECONDS -lt $end ]; do
        h=$(hue "$(probe 512 384)")
        [[ $h != other* && " $* " != *" $h "* ]] && { echo "$h"; return; }
        sleep 0.1
    done
    echo none
}
until_page() { until_is 202 614 "#E0E8F0"; }
qmvrun_wait_title
until_page
xdotool windowactivate --sync "$(shown_window '^QMV Demo$')" 2>/dev/null
# An empty show: the message, no show.
xdotool key alt+s
windows_are 1 && echo 1 > "$out/refused"
probe 202 614 > "$out/refused-page"
xdotool key Return
windows_are 0
screen_still; import -window root "$out/own-page.png"
xdotool key alt+a
screen_still; import -window root "$out/own-selected.png"
# The copy dialog cancelled; then given a folder that does not exist yet.
xdotool key alt+k
windows_are 1 && echo 1 > "$out/copydialog"
xdotool key Escape
windows_are 0 && [ ! -e "$QMV_DRIVE_C/Kopie" ] && echo 1 > "$out/cancelled"
xdotool key alt+k
windows_are 1
xdotool key ctrl+a; xdotool type --delay 20 'C:\Kopie\Dia'; xdotool key Return
end=$((SECONDS + wait_seconds))
until [ "$(ls "$QMV_DRIVE_C/Kopie/Dia" 2>/dev/null | wc -l)" = 3 ] || [ $SECONDS -ge $end ]; do sleep 0.1; done
windows_are 1 && echo 1 > "$out/copied-message"
xdotool key Return
windows_are 0
# The show: each case waits for the picture it judges.
xdotool key alt+s
h1=$(until_hue); screen_still; import -window root "$out/first.png"
xdotool key Return; h2=$(until_hue "$h1")
xdotool mousemove 600 600 click 1; back=$(until_hue "$h2")
# away from the last click, so that it is no double click however soon it comes
xdotool mousemove 660 600 click 1; last=$(until_hue "$h1")
echo "$h1 $h2 $back $last" > "$out/turns"
xdotool key Return
until_page && echo 1 > "$out/ended"
xdotool key alt+s
again=$(until_hue)
xdotool click 3
until_page && echo "$again" > "$out/cancelled-show"
# The first picture's own header typed into the configuration dialog (its
# edit at (325, 324) of the dialog centred on the screen): Escape drops it;
# the first picture, shown already, chosen again in the list (its row at
# (260, 188)) stores it, so it stays after Escape; "Beenden" (Enter) keeps it.
for how in Escape click Return; do
    xdotool key alt+e
    until_window '^Diashow konfigurieren$'
    screen_still
    xdotool mousemove 325 324 click 1
    xdotool type --delay 20 'MITTE'
    if [ $how = click ]; then
        xdotool mousemove 260 188 click 1; screen_still; xdotool key Escape
    else
        xdotool key $how
    fi
    until_gone '^Diashow konfigurieren$'
    xdotool key alt+s
    until_hue >/dev/null
    screen_still; import -window root "$out/header-$how.png"
    xdotool click 3
    until_page
done
# "Löschen" (at (282, 278)) three times, then Escape: what the list buttons
# changed stays, so the show is empty and refused.
xdotool key alt+e
until_window '^Diashow konfigurieren$'
screen_still
for i in 1 2 3; do xdotool mousemove 282 278 click 1; screen_still; done
xdotool key Escape
until_gone '^Diashow konfigurieren$'
xdotool key alt+s
windows_are 1 && echo 1 > "$out/deleted"
xdotool key Return
windows_are 0
xdotool key alt+a
screen_still
xdotool key alt+l
xdotool key alt+s
windows_are 1 && echo 1 > "$out/emptied"
xdotool key Return
windows_are 0
qmvrun_quit $pid "$out/exit"
INNER
} > "$work/inner2.sh"
mv "$work/inner2.sh" "$work/inner.sh"
rm -f "$work/exit"
XVFB_SECONDS=150 xvfb_run_inner exit "$program" "$work/own/dia.zqv" "$work"

# The list at page (20, 20): its background in ListColor, the first cell at
# (212, 164) filled light grey inside 2 pixels; selected, a frame in
# SelectionColor there and the button frame drawn pressed.
expect_eq "list background in ListColor" "$(pixel "$work/own-page.png" 700 300)" "255,255,128"
expect_eq "cell filled light grey, no frame unselected" "$(pixel "$work/own-page.png" 215 200) $(pixel "$work/own-page.png" 214 200)" \
    "192,192,192 192,192,192"
expect_eq "selected cell framed in SelectionColor" "$(pixel "$work/own-selected.png" 214 200) $(pixel "$work/own-selected.png" 250 166)" \
    "255,0,255 255,0,255"
expect_ne "selected cell's frame drawn pressed" "$(pixel "$work/own-selected.png" 216 200)" "$(pixel "$work/own-page.png" 216 200)"
expect_eq "an empty show is refused with a message" "$(cat "$work/refused" 2>/dev/null)" "1"
expect_eq "no show behind the refusal" "$(cat "$work/refused-page" 2>/dev/null)" "#E0E8F0"
expect_eq "the copy dialog opens" "$(cat "$work/copydialog" 2>/dev/null)" "1"
expect_eq "a cancelled copy dialog copies nothing and says nothing" "$(cat "$work/cancelled" 2>/dev/null)" "1"
for n in rot gruen blau; do
    expect_eq "$n.bmp copied into the new folder" \
        "$(cmp -s "$work/own/bilder/$n.bmp" "$work/c/Kopie/Dia/$n.bmp" && echo same)" "same"
done
expect_eq "the copy says it is done" "$(cat "$work/copied-message" 2>/dev/null)" "1"
# 320 x 200 at its own size in the centre: from (352, 284) to (671, 483).
shot="$work/first.png"
case "$(shot_hue "$shot" 512 384)" in red|green|blue) echo "ok a picture in the centre";; *) echo "FAIL no picture"; fail=1;; esac
expect_eq "picture's left edge at its own size" "$(shot_hue "$shot" 352 384) $(pixel "$shot" 351 384)" \
    "$(shot_hue "$shot" 512 384) 0,0,0"
expect_eq "picture's bottom edge at its own size" "$(shot_hue "$shot" 512 483) $(pixel "$shot" 512 484)" \
    "$(shot_hue "$shot" 512 384) 0,0,0"
# The header right-aligned: white at the top right, none at the top left.
white() { convert "$1" -crop "$2x30+$3+0" +repage -fill black +opaque white -format "%[fx:int(w*h*mean)]" info:; }
expect_gt "header drawn at the right" "$(white "$shot" 200 824)" 20
expect_eq "no header at the left" "$(white "$shot" 200 0)" "0"
expect_eq "a picture's header typed in the dialog, then Escape: not shown" "$(white "$work/header-Escape.png" 400 312)" "0"
expect_gt "the same, the shown picture chosen again in the list, then Escape: shown at the top centre" \
    "$(white "$work/header-click.png" 400 312)" 20
expect_gt "the same, then Beenden: shown at the top centre" "$(white "$work/header-Return.png" 400 312)" 20
read -r h1 h2 back last < "$work/turns"
expect_ne "Enter turns to the next picture" "$h2" "$h1"
expect_eq "left button turns back" "$back" "$h1"
if [ "$last" != none ] && [ "$last" != "$h1" ] && [ "$last" != "$h2" ]; then echo "ok back from the first shows the last"
else echo "FAIL back from the first: $last after $h1 $h2"; fail=1; fi
expect_eq "the next key on the last ends the show" "$(cat "$work/ended" 2>/dev/null)" "1"
expect_eq "a new show starts at the first picture; the right button ends it" "$(cat "$work/cancelled-show" 2>/dev/null)" "$h1"
expect_eq "pictures deleted in the dialog stay deleted after Escape: the show is refused" "$(cat "$work/deleted" 2>/dev/null)" "1"
expect_eq "Leeren empties the show" "$(cat "$work/emptied" 2>/dev/null)" "1"
expect_eq "exit code of the own book" "$(cat "$work/exit" 2>/dev/null)" "0"
exit $fail
