#!/bin/bash
# Zapfblit under Xvfb with a settings write that fails: a first run stores the
# options; a second one under `ulimit -f 0` turns "Marmoriert" on, which shows
# at once and brings one box naming the registry file and the cause; turning it
# off again brings no second box, and the stored file still says off.
# Exits 77 (skipped) when Xvfb or the X tools are missing. ZAPF_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip
xvfb_setup "$program"
registry="$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; registry="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
_main() {
    local w
    for w in $(windows '^Zapfblitz!$'); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" = 441 ] && { MAIN=$w; MX=$X MY=$Y MH=$HEIGHT; return 0; }
    done
    return 1
}
main_window() { MAIN=; until_ok -- _main; }  # sets MAIN and its geometry
boxes() { windows '^Zapfblitz!$' "$MAIN"; }
_a_box() { [ -n "$(boxes)" ]; }
_no_box() { [ -z "$(boxes)" ]; }
# Options menu, then its row ROW (1 Marmoriert, 2 Ton an) of three, or with
# "none" Escape; a menu opens only while no box holds the program
option() {
    local known p px py pw ph
    known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
    xdotool mousemove $((MX + $OPTIONS_X + 10)) $((MY + (MH - 324) / 2)) click 1
    p=$(wait_menu "$known") || return 1
    read -r p px py pw ph <<<"$(popups "$known" | grep "^$p ")"
    if [ "$1" = none ]; then
        xdotool key Escape
    else
        xdotool mousemove $((px + pw / 2)) $((py + ph * (2 * $1 - 1) / 6)) click 1
    fi
    until_ok -- _gone "$p"
}
# the options a first start writes, one after another: all of them, so that
# run 2 has nothing left to write at its start
stored() { local o; for o in Marbled SoundOn Language; do grep -qs "\"$o\" 0" "$registry" || return 1; done; }

# Run 1: the options are stored.
"$program" >"$out/run1.log" 2>&1 & pid=$!
main_window || { echo "no window in run 1"; exit 1; }
until_ok -- stored
kill $pid; wait $pid 2>/dev/null
cp "$registry" "$out/stored.reg"

# Run 2: nothing can be written.
( ulimit -f 0; exec "$program" ) > >(cat >"$out/run2.log") 2>&1 & pid=$!
main_window || { echo "no window in run 2"; exit 1; }
FX=$((MX + 2 + 12)) FY=$((MY + MH - 324 + 2 + 12))   # inside the field's top-left cell
xdotool mousemove $((MX + 400)) $((MY + MH - 40))
# the field drawn: its top-left cell in the empty grey
until_probe $FX $FY "#C0C0C0" || { echo "no field"; import -window root "$out/nofield.png"; exit 1; }
import -window root "$out/start.png"
# the Options title: the third group of dark pixels on the menu row
OPTIONS_X=$(convert "$out/start.png" -crop "441x1+$MX+$((MY + (MH - 324) / 2))" +repage -depth 8 txt:- |
    awk -F'[,: ()]+' 'NR > 1 { dark = ($3 + $4 + $5) < 300; if (dark) { if (!seen || $1 - last > 12) { n++; start[n] = $1 } last = $1; seen = 1 } }
                       END { print start[3] }')
[ -n "$OPTIONS_X" ] || { echo "no menu titles"; exit 1; }
plain=$(probe $FX $FY)
boxes | wc -l > "$out/boxes-at-start"
option 1 || { echo "no Options menu"; exit 1; }
until_ok -- _a_box || { echo "no box"; import -window root "$out/nobox.png"; exit 1; }
box_text "$(boxes | head -1)" "$out/box.txt" || { echo "the box stays"; exit 1; }
xdotool mousemove $((MX + 400)) $((MY + MH - 40))
until_probe_not $FX $FY "$plain"
probe $FX $FY > "$out/marbled"
import -window root "$out/marbled.png"
# off again: the plain cells come back, without a box (it would hold the menu)
option 1 || { echo "no Options menu the second time"; exit 1; }
xdotool mousemove $((MX + 400)) $((MY + MH - 40))
until_probe $FX $FY "$plain"
probe $FX $FY > "$out/plain-again"
echo "$plain" > "$out/plain"
option none || echo "the Options menu does not open the third time"
boxes | wc -l > "$out/boxes-after"
kill $pid; wait $pid 2>/dev/null
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 220 800x600x24 "$work/inner.sh" "$program" "$work" "$registry" >"$work/log" 2>&1
status=$?
[ -n "${ZAPF_SHOTS:-}" ] && cp "$work"/*.png "$work"/*.txt "$ZAPF_SHOTS"/ 2>/dev/null
if [ $status -ne 0 ] || [ ! -f "$work/done" ]; then
    echo "run failed ($status)"; cat "$work/log" "$work"/run*.log; exit 1
fi
has() { if grep -qxF -- "$3" "$2" 2>/dev/null; then echo "ok $1"; else echo "FAIL $1: $(cat "$2" 2>/dev/null)"; fail=1; fi; }

expect_eq "no box at the start" "$(cat "$work/boxes-at-start")" 0
has "box says the settings cannot be saved" "$work/box.txt" "Die Einstellungen k$(printf '\xc3\xb6')nnen nicht gespeichert werden:"
has "box names the file and the cause" "$work/box.txt" "$registry: File too large"
expect_ne "the marbled cells show" "$(cat "$work/marbled")" "$(cat "$work/plain")"
expect_eq "the plain cells come back" "$(cat "$work/plain-again")" "$(cat "$work/plain")"
expect_eq "no second box" "$(cat "$work/boxes-after")" 0
expect_eq "the stored options are unchanged" "$(cmp -s "$work/stored.reg" "$registry" && echo same)" same
exit $fail
