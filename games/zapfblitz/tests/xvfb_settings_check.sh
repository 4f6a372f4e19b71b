#!/bin/bash
# Zapfblit under Xvfb with a settings write that fails: a first run stores the
# options; a second one under `ulimit -f 0` turns "Marmoriert" on, which shows
# at once and brings one box naming the registry file and the cause; turning it
# off again brings no second box, and the stored file still says off.
# Exits 77 (skipped) when Xvfb or the X tools are missing. ZAPF_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"
registry="$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; registry="$3"
unset QT_QPA_PLATFORM
main_window() {  # sets MAIN and its geometry
    MAIN=
    for i in $(seq 1 100); do
        for w in $(xdotool search --onlyvisible --name '^Zapfblitz!$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w")"
            [ "$WIDTH" = 441 ] && { MAIN=$w; MX=$X MY=$Y MH=$HEIGHT; return 0; }
        done
        sleep 0.1
    done
    return 1
}
boxes() { xdotool search --onlyvisible --name '^Zapfblitz!$' 2>/dev/null | grep -vx "$MAIN"; }
# "r,g,b" of a screen pixel
probe() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 { print $2 }'; }
# the first visible window of the program not in the list $1, as "id x y w h"
popup() {
    for i in $(seq 1 50); do
        for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
            case " $1 " in *" $w "*) continue ;; esac
            eval "$(xdotool getwindowgeometry --shell "$w")"
            echo "$w $X $Y $WIDTH $HEIGHT"; return 0
        done
        sleep 0.1
    done
    return 1
}
# Options menu, then its row ROW (1 Marmoriert, 2 Ton an) of three
option() {
    local known title p px py pw ph
    known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
    xdotool mousemove $((MX + $OPTIONS_X + 10)) $((MY + (MH - 324) / 2)) click 1
    read -r p px py pw ph <<<"$(popup "$known")" || return 1
    xdotool mousemove $((px + pw / 2)) $((py + ph * (2 * $1 - 1) / 6)) click 1
}

# Run 1: the options are stored.
"$program" >"$out/run1.log" 2>&1 & pid=$!
main_window || { echo "no window in run 1"; exit 1; }
for i in $(seq 1 50); do grep -qs '"Marbled" 0' "$registry" && break; sleep 0.1; done
kill $pid; wait $pid 2>/dev/null
cp "$registry" "$out/stored.reg"

# Run 2: nothing can be written.
( ulimit -f 0; exec "$program" ) > >(cat >"$out/run2.log") 2>&1 & pid=$!
main_window || { echo "no window in run 2"; exit 1; }
FX=$((MX + 2 + 12)) FY=$((MY + MH - 324 + 2 + 12))   # inside the field's top-left cell
xdotool mousemove $((MX + 400)) $((MY + MH - 40))
sleep 0.3
import -window root "$out/start.png"
# the Options title: the third group of dark pixels on the menu row
OPTIONS_X=$(convert "$out/start.png" -crop "441x1+$MX+$((MY + (MH - 324) / 2))" +repage -depth 8 txt:- |
    awk -F'[,: ()]+' 'NR > 1 { dark = ($3 + $4 + $5) < 300; if (dark) { if (!seen || $1 - last > 12) { n++; start[n] = $1 } last = $1; seen = 1 } }
                       END { print start[3] }')
[ -n "$OPTIONS_X" ] || { echo "no menu titles"; exit 1; }
plain=$(probe $FX $FY)
boxes | wc -l > "$out/boxes-at-start"
option 1 || { echo "no Options menu"; exit 1; }
box=
for i in $(seq 1 100); do box=$(boxes | head -1); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || { echo "no box"; import -window root "$out/nobox.png"; exit 1; }
xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key ctrl+c
for i in $(seq 1 30); do
    xclip -selection clipboard -o 2>/dev/null | tr -d '\r' > "$out/box.txt" && [ -s "$out/box.txt" ] && break
    sleep 0.1
done
xdotool key Return
for i in $(seq 1 50); do [ -z "$(boxes)" ] && break; sleep 0.1; done
xdotool mousemove $((MX + 400)) $((MY + MH - 40))
for i in $(seq 1 50); do [ "$(probe $FX $FY)" != "$plain" ] && break; sleep 0.1; done
probe $FX $FY > "$out/marbled"
import -window root "$out/marbled.png"
# off again: the plain cells come back, without a box
option 1 || { echo "no Options menu the second time"; exit 1; }
xdotool mousemove $((MX + 400)) $((MY + MH - 40))
for i in $(seq 1 50); do [ "$(probe $FX $FY)" = "$plain" ] && break; sleep 0.1; done
probe $FX $FY > "$out/plain-again"
echo "$plain" > "$out/plain"
boxes | wc -l > "$out/boxes-after"
kill $pid; wait $pid 2>/dev/null
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 140 800x600x24 "$work/inner.sh" "$program" "$work" "$registry" >"$work/log" 2>&1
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
