#!/bin/bash
# The standard dialogs and the slide-show configuration in QMVRUN under Xvfb:
# - the font dialog ("Schrift..." of the global header) reopens at the style
#   chosen before: Bold, Italic, Bold Italic and Regular, each chosen, stored by
#   OK and read off the reopened dialog's style field;
# - the colour dialog (the background's "Farben ...") shows the custom colours
#   by rows: entry 1 (16,16,16) right of entry 0, entry 9 (144,144,144) below it;
# - the folder browser of the copy dialog, for the target C:\Vorhanden\Ziel1
#   that does not exist yet, starts in its nearest existing folder: one Enter
#   puts c:\vorhanden into the target;
# - the configuration's transition list drops below its box, no higher than
#   the template's 121 dialog units give it, with a scroll bar;
# - the configuration dialog stands centred on the screen, without and with a
#   window manager (openbox) its frame included.
# Usage: xvfb_std_dialogs_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when
# Xvfb, openbox or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in openbox xwininfo xprop xclip; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
xvfb_setup "$program"
mkdir -p "$work/quelle" "$HOME/Vorhanden"
echo "eine Datei" > "$work/quelle/a.txt"
cat > "$work/dlg.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xF0E8E0"}, "objects": [
  {"Kind": 16, "Id": 10, "Rect": [20, 20, 620, 200], "data": {"Background": {"Kind": 2, "Color1": "0x2060C0"}}},
  {"Kind": "Schalter", "Id": 22, "Rect": [20, 270, 200, 306],
   "data": {"Caption": "&Einstellen", "actions": [{"Code": 51, "TargetId": 10, "Enabled": true}]}},
  {"Kind": "Schalter", "Id": 23, "Rect": [20, 320, 200, 356],
   "data": {"Caption": "&Kopie", "actions": [{"Code": 16, "Text1": "E:\\quelle", "Text2": "C:\\Vorhanden\\Ziel1", "Enabled": true}]}}
 ]}]}
JSON
make_book "$zqvmake" "$work/dlg.json" "$work/dlg.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4"
qmvrun_window_manager "$wm"
"$program" "$book" & pid=$!
frame=$(shown_window '^QMV Demo$')
xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame"
eval "$(client_geometry "$frame" | sed 's/^/F/')"
# "Einstellen" by the mouse: the configuration dialog, once its frame has settled.
xdotool mousemove $((FX + 110)) $((FY + 288)) click 1
dialog=$(shown_window '^Diashow konfigurieren$')
screen_still 1000
eval "$(client_geometry "$dialog")"
read -r l r t b < <(xprop -id "$dialog" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',' ; echo)
echo "$wm-place $((X - ${l:-0})) $((Y - ${t:-0})) $((WIDTH + ${l:-0} + ${r:-0})) $((HEIGHT + ${t:-0} + ${b:-0}))" >> "$out/probes"
if [ "$wm" = none ]; then
    # The transition list (dialog units 47, 130, 109 x 12) opened by a click: the
    # windows shown before and after.
    xdotool search --onlyvisible --pid $pid 2>/dev/null | sort > "$out/before"
    xdotool mousemove $((X + 120)) $((Y + 221)) click 1
    screen_still
    popup=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | sort | comm -13 "$out/before" - | head -1)
    eval "$(client_geometry "${popup:-0}" | sed 's/^/P/')"
    import -window root "$out/drop.png"
    echo "drop $((PX - X)) $((PY - Y)) $PWIDTH $PHEIGHT $PX $PY" >> "$out/probes"
    xdotool key Escape; screen_still
    # The global header's font (dialog units 137, 221, 43 x 14): a style chosen
    # in the style list (a click there, then its name typed), OK by Enter; the
    # dialog opened again shows the style in its field (Alt+T, copied).
    fonts() {
        xdotool mousemove $((X + 237)) $((Y + 370)) click 1
        fonts=$(shown_window '^(Schriftart|Select Font)')
        xdotool windowfocus --sync "$fonts" 2>/dev/null
    }
    for style in Bold Italic "Bold Italic" Regular; do
        fonts
        printf leer | xclip -selection clipboard
        xdotool key alt+t
        focused_text >/dev/null
        # Up to the list's first style, then down until the field shows the one wanted.
        xdotool key Up Up Up Up Up Up
        for _ in 1 2 3 4 5 6 7; do
            printf leer | xclip -selection clipboard
            [ "$(focused_text)" = "$style" ] && break
            xdotool key Down
        done
        xdotool key Return; until_gone '^(Schriftart|Select Font)'
        fonts
        printf leer | xclip -selection clipboard
        xdotool key alt+t
        echo "font $style|$(focused_text)" >> "$out/probes"
        xdotool key Escape; until_gone '^(Schriftart|Select Font)'
    done
    # The background dialog (dialog units 11, 192, 50 x 14), its "Farben ..." by Return.
    focus_window '^Diashow konfigurieren$'
    xdotool mousemove $((X + 54)) $((Y + 323)) click 1
    bkgnd=$(shown_window '^Hintergrund$')
    screen_still
    xdotool key Tab Return
    colours=$(shown_window '^Farbauswahl$')
    screen_still
    eval "$(client_geometry "$colours" | sed 's/^/C/')"
    import -window root -crop "$((CWIDTH / 2))x${CHEIGHT}+${CX}+${CY}" +repage "$out/colours.png"
    xdotool key Escape; until_gone '^Farbauswahl$'
    focus_window '^Hintergrund$'; xdotool key Escape; until_gone '^Hintergrund$'
fi
focus_window '^Diashow konfigurieren$'
xdotool key Escape
until_gone '^Diashow konfigurieren$'
if [ "$wm" = none ]; then
    # The copy dialog's browse button (dialog units 262, 29), then Enter in the browser.
    focus_window '^QMV Demo$'
    xdotool key alt+k
    copy=$(shown_window '^KAVEL ')
    xdotool mousemove --window "$copy" 403 57 click 1
    browser=$(shown_window 'hlen Sie ein Verzeichnis aus:$')
    xdotool windowfocus --sync "$browser" 2>/dev/null
    xdotool key Return
    until_gone 'hlen Sie ein Verzeichnis aus:$'
    echo "target|$(field_at "$copy" 60 55)" >> "$out/probes"
    xdotool key Escape; until_gone '^KAVEL '
fi
focus_window '^QMV Demo$'
qmvrun_quit $pid "$out/$wm.exit"
echo done >> "$out/$wm.done"
INNER
for wm in none openbox; do
    XVFB_SECONDS=120 xvfb_run_inner "$wm.done" "$program" "$work/dlg.zqv" "$work" "$wm"
    read -r _ fx fy fw fh < <(grep "^$wm-place " "$work/probes")
    expect_eq "$wm: the configuration dialog is centred (with its frame)" "$fx $fy" "$(((1024 - fw) / 2)) $(((768 - fh) / 2))"
    expect_eq "$wm: exit code" "$(cat "$work/$wm.exit" 2>/dev/null)" "0"
done

# The transition list: its top at the box's bottom (dialog units 130 + 12), its
# left at the box's, its height within the template's 121 less the box (two
# thirds of it at least); a scroll bar at its right edge: more than the list's
# background there, below its first (selected) item.
read -r _ px py pw ph ax ay < <(grep "^drop " "$work/probes")
expect_eq "the transition list drops below its box" "$px $py" "$(( (47 * 6 + 2) / 4 )) $(( (142 * 13 + 4) / 8 ))"
box=$(( (12 * 13 + 4) / 8 )); template=$(( (121 * 13 + 4) / 8 ))
expect_eq "the transition list keeps within the template's height" "$([ "$ph" -le $((template - box)) ] && [ "$ph" -ge $(((template - box) * 2 / 3)) ] && echo yes || echo "no ($ph)")" yes
expect_gt "the transition list has a scroll bar" "$(colours "$work/drop.png" $((ax + pw - 10)) $((ay + 20)) 6 $((ph - 26)))" 1

# The font dialog's style, reopened.
for style in Bold Italic "Bold Italic" Regular; do
    expect_eq "the font dialog reopens at $style" "$(sed -n "s/^font $style|//p" "$work/probes")" "$style"
done

# The custom colours: the centre of the cells of entries 0, 1 and 9 (their
# colour's pixels inside a solid area) in the left half of the colour dialog.
centre() {
    convert "$work/colours.png" -fill white +opaque "$1" -fill black -opaque "$1" -negate \
        -morphology Erode Square:3 txt:- 2>/dev/null |
        awk -F'[,: ]+' '/#FFFFFF/ { x += $1; y += $2; n++ } END { if (n) printf "%d %d\n", x / n, y / n; else print "none" }'
}
read -r x0 y0 < <(centre "#010101")
read -r x1 y1 < <(centre "#101010")
read -r x9 y9 < <(centre "#909090")
expect_eq "custom colour 1 stands right of entry 0, in its row" \
    "$([ "${y1:-}" = "${y0:-}" ] && [ "${x1:-0}" -gt "${x0:-0}" ] 2>/dev/null && echo yes || echo "no ($x0,$y0 $x1,$y1)")" yes
expect_eq "custom colour 9 stands below entry 1" \
    "$([ "${x9:-}" = "${x1:-}" ] && [ "${y9:-0}" -gt "${y1:-0}" ] 2>/dev/null && echo yes || echo "no ($x1,$y1 $x9,$y9)")" yes

# The folder browser's start: the target's nearest existing folder.
expect_eq "the folder browser starts in the target's nearest existing folder" \
    "$(sed -n 's/^target|//p' "$work/probes")" 'c:\vorhanden'
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
