#!/bin/bash
# QMVRUN's frame closed while a message box it owns is open (the box of the
# first page's enter action), without and with a window manager (openbox):
# as a Windows owner that its modal box disables, the frame takes no close
# then. Each way: the frame's close (WM_DELETE_WINDOW; under openbox its
# close), then the box's (an OK box answers OK): once the box is gone the
# frame still shows, the player runs and has not quit (its trace); a close of
# the frame then ends it with 0. Never a player left running without a window.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xwininfo
xvfb_setup "$program"
cat > "$work/kasten.json" <<'JSON'
{"options": {"Title": "Kasten", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "enter": [{"Code": 39, "Folder1": "Titelzeile", "Folder2": "Der Meldungstext", "Enabled": true}],
   "objects": []}]}
JSON
xvfb_book "$zqvmake" kasten

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
# named TITLE: the player's ($pid) visible window of that title.
named() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}
_shows() { found=$(named "$1"); }
_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# close WAY WINDOW: the window manager's close (wm) or WM_DELETE_WINDOW (plain).
close() { if [ "$1" = wm ]; then wmctrl -i -c "$2"; else "$py" "$XWAIT" close "$2"; fi; }

for way in plain wm; do
    [ "$way" = plain ] || wm_start || { echo "no window manager"; exit 1; }
    rm -f "$out/trace"
    QMV_TRACE="$out/trace" "$program" "$book" 2>>"$out/stderr" & pid=$!
    until_ok -- _shows Kasten && frame=$found && until_ok -- _shows Titelzeile && box=$found ||
        { echo "$way: no frame and box" >> "$out/notes"; kill -KILL $pid; continue; }
    close $way "$frame"
    close $way "$box"
    until_ok -- _gone "$box" || echo "$way: the box stayed" >> "$out/notes"
    quits=$(grep -c ' quit$' "$out/trace" 2>/dev/null)
    echo "$way $(kill -0 $pid 2>/dev/null && echo runs || echo ended)" \
        "$(_gone "$frame" && echo hidden || echo shown) ${quits:-0}" >> "$out/after_box"
    close $way "$frame"
    wait_exit $pid "$out/$way.exit"
done
touch "$out/done"
INNER
xvfb_run_inner done "$program" "$work/kasten.zqv" "$work"

for way in plain wm; do
    expect_eq "$way: once the box is answered the frame shows, the player runs, no quit" \
        "$(grep "^$way " "$work/after_box" 2>/dev/null | cut -d' ' -f2-)" "runs shown 0"
    expect_eq "$way: the frame's close then: exit 0" "$(cat "$work/$way.exit" 2>/dev/null)" 0
done
[ $fail = 0 ] || cat "$work/notes" "$work/stderr" 2>/dev/null
exit $fail
