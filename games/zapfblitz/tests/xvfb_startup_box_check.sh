#!/bin/bash
# Zapfblit under Xvfb with a settings box at start-up: the registry file holds
# other programs' keys but no Zapfblitz options, so the first start writes them
# back, and that write fails. Run 1: the file is larger than `ulimit -f`
# allows; run 2: the file is read-only (mode 444, its folder writable). Each
# run: one box naming the file and the cause; after OK the main window is
# 441 x 342 and the screen beside and below it shows no grey band; the game
# quits by its menu with exit code 0. The read-only file stays as it was.
# Exits 77 (skipped) when Xvfb or the X tools are missing. ZAPF_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need xclip
xvfb_setup "$program"
registry="$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"
mkdir -p "$(dirname "$registry")"
# other programs' keys: well over the one block `ulimit -f 1` lets a file have
{
    echo "QMV registry 1"
    for i in $(seq 1 60); do
        printf 'K "Software\\\\Lumenhaus Software\\\\Anderes\\\\Taste%d"\nS "Wert" "%s"\n' "$i" "Inhalt $i"
    done
} > "$work/others.reg"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"; registry="$3"; tag="$4"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
boxes() { dialogs '^Zapfblitz!$' | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$WIDTH" != 441 ] && echo "$w"; done; }
_a_box() { found=$(boxes | head -1); [ -n "$found" ]; }
_main() {
    local w
    for w in $(dialogs '^Zapfblitz!$'); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" = 441 ] && [ "$HEIGHT" = 342 ] && { MX=$X MY=$Y; return 0; }
    done
    return 1
}
# the screen right of the window and below it: the root window's black, no grey
_no_band() { [ "$(probe $((MX + 441 + 40)) $((MY + 200)))" = "#000000" ] &&
             [ "$(probe $((MX + 200)) $((MY + 342 + 40)))" = "#000000" ]; }

case "$tag" in
    # the log through a pipe: the limit holds for files only
    full) ( ulimit -f 1; exec "$program" ) > >(cat >"$out/$tag.log") 2>&1 & pid=$! ;;
    *) "$program" >"$out/$tag.log" 2>&1 & pid=$! ;;
esac
found=
until_ok -- _a_box || { echo "$tag: no box at start-up"; import -window root "$out/$tag-nobox.png"; exit 1; }
import -window root "$out/$tag-box.png"
box_text "$found" "$out/$tag-box.txt" || { echo "$tag: the box stays"; exit 1; }
MX= MY=
if until_ok 10 -- _main; then echo 441x342 > "$out/$tag-size"; else
    for w in $(dialogs '^Zapfblitz!$'); do
        eval "$(xdotool getwindowgeometry --shell "$w")"; echo "${WIDTH}x$HEIGHT"
    done > "$out/$tag-size"
    MX=179 MY=129  # where a centred 441 x 342 window lies
fi
# the field drawn (its top-left cell in the empty grey), then the screen around
until_probe $((MX + 2 + 12)) $((MY + 342 - 324 + 2 + 12)) "#C0C0C0" || echo "$tag: no field"
until_ok 10 -- _no_band
echo "$(probe $((MX + 441 + 40)) $((MY + 200))) $(probe $((MX + 200)) $((MY + 342 + 40)))" > "$out/$tag-band"
import -window root "$out/$tag-after.png"
boxes | wc -l > "$out/$tag-boxes-after"
# Quit: the last item of the first menu, then Yes
known=$(xdotool search --onlyvisible --pid $pid | tr '\n' ' ')
xdotool mousemove $((MX + 12)) $((MY + 9)) click 1
m=$(wait_menu "$known") || { echo "$tag: no Game menu"; exit 1; }
xdotool key Up Return
until_ok -- _a_box || { echo "$tag: no quit question"; exit 1; }
box_text "$found" "$out/$tag-quit.txt"
wait_exit $pid "$out/$tag.exit"
touch "$out/$tag.done"
INNER
chmod +x "$work/inner.sh"
run() {  # run TAG
    xvfb_exec 120 800x600x24 "$work/inner.sh" "$program" "$work" "$registry" "$1" >"$work/$1.run" 2>&1
    local status=$?
    if [ $status -ne 0 ] || [ ! -f "$work/$1.done" ]; then
        echo "$1: run failed ($status)"; cat "$work/$1.run" "$work/$1.log"; fail=1
    fi
}
has() { if grep -qxF -- "$3" "$2" 2>/dev/null; then echo "ok $1"; else echo "FAIL $1: $(cat "$2" 2>/dev/null)"; fail=1; fi; }
judge() {  # judge TAG CAUSE
    has "$1: the box says the settings cannot be saved" "$work/$1-box.txt" \
        "Die Einstellungen k$(printf '\xc3\xb6')nnen nicht gespeichert werden:"
    has "$1: the box names the file and the cause" "$work/$1-box.txt" "$registry: $2"
    expect_eq "$1: the main window after OK" "$(cat "$work/$1-size" 2>/dev/null)" 441x342
    expect_eq "$1: no grey band right of and below it" "$(cat "$work/$1-band" 2>/dev/null)" "#000000 #000000"
    expect_eq "$1: no further box" "$(cat "$work/$1-boxes-after" 2>/dev/null)" 0
    has "$1: Quit asks first" "$work/$1-quit.txt" "Zapfblitz! wirklich beenden?"
    expect_eq "$1: exit code" "$(cat "$work/$1.exit" 2>/dev/null)" 0
}

cp "$work/others.reg" "$registry"
run full
judge full "File too large"

cp "$work/others.reg" "$registry"
chmod 444 "$registry"
run readonly
judge readonly "Permission denied"
expect_eq "readonly: the file is kept" "$(cmp -s "$work/others.reg" "$registry" && echo same)" same
expect_eq "readonly: still mode 444" "$(stat -c %a "$registry")" 444

[ -n "${ZAPF_SHOTS:-}" ] && cp "$work"/*.png "$work"/*.txt "$ZAPF_SHOTS"/ 2>/dev/null
exit $fail
