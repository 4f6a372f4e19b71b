#!/bin/bash
# QMVRUN's frame on its desk window under a window manager (openbox on Xvfb):
# the page's button (action code 36) minimises the presentation, the window
# manager takes the desk window and the frame off the screen; restoring the
# desk window by the window manager's routes (activating it as a taskbar
# click does, `wmctrl -a`; mapping it again) brings the frame back every time:
# the frame is viewable (xwininfo) and the page's grey shows where the desk's
# green would be. DESK_ROUNDS rounds (default 12); Esc then ends with 0.
# Exits 77 (skipped) when Xvfb, the X tools, openbox or wmctrl are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
for tool in openbox wmctrl xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
export DESK_ROUNDS="${DESK_ROUNDS:-12}" XVFB_SECONDS="${XVFB_SECONDS:-180}"

# Desk window (0x40) in green; the 640 x 480 frame at (192, 144) grey, its
# button at screen (592, 544) to (772, 584).
cat > "$work/desk.json" <<'JSON'
{"options": {"Title": "Fenster", "Flags": "0x42", "Rect": [0, 0, 640, 480],
             "Background": {"Kind": 2, "Color1": "0x00FF00"}},
 "pages": [{"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
            "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [400, 400, 580, 440],
                         "data": {"Style": 0, "Caption": "Klein", "actions": [{"Code": 36, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" desk

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# map_state ID: IsViewable, IsUnviewable or IsUnMapped.
map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*Map State: //p'; }
# until_state ID STATE...: until the window's map state is one of STATE.
until_state() {
    local id="$1" s end=$((SECONDS + wait_seconds))
    shift
    while :; do
        s=$(map_state "$id")
        for want in "$@"; do [ "$s" = "$want" ] && return 0; done
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}
# The routes by which the window manager restores the desk window.
restore() {
    case $(( $1 % 3 )) in
    0) wmctrl -i -a "$desk" ;;              # activation, as a taskbar click
    1) xdotool windowactivate "$desk" ;;    # the same message from another client
    2) xdotool windowmap "$desk" ;;         # a request to map it again
    esac
}

openbox --sm-disable >"$out/openbox.log" 2>&1 & wm=$!
end=$((SECONDS + wait_seconds))
until wmctrl -m >/dev/null 2>&1; do [ $SECONDS -lt $end ] || break; sleep 0.1; done
"$program" "$book" & pid=$!
frame=$(shown_window '^Fenster$')
desk=$(xdotool search --name '^KAVEL F' | head -1)
until_state "$frame" IsViewable && until_is 500 400 "#C0C0C0" && echo shown > "$out/shown"
ok=0
for round in $(seq 1 "$DESK_ROUNDS"); do
    xdotool mousemove 680 564 click 1
    # Off the screen: the frame is no longer viewable, the desk window neither.
    if ! until_state "$frame" IsUnMapped IsUnviewable || ! until_state "$desk" IsUnMapped IsUnviewable; then
        echo "round $round: not minimised (frame $(map_state "$frame"), desk $(map_state "$desk"))"
        continue
    fi
    restore "$round"
    if until_state "$frame" IsViewable && until_is 500 400 "#C0C0C0"; then
        ok=$((ok + 1))
    else
        echo "round $round (route $((round % 3))): frame $(map_state "$frame"), desk $(map_state "$desk"), $(probe 500 400) at (500, 400)"
        # Bring it back by hand for the next round.
        xdotool mousemove 20 20 click 1
        until_state "$frame" IsViewable
    fi
done
echo "$ok" > "$out/restored"
qmvrun_quit $pid "$out/exit"
kill $wm 2>/dev/null
INNER
xvfb_run_inner exit "$program" "$work/desk.zqv" "$work"

expect_eq "the frame shows above the desk window" "$(cat "$work/shown" 2>/dev/null)" "shown"
expect_eq "rounds whose restored desk window brought the frame back" "$(cat "$work/restored" 2>/dev/null)" "$DESK_ROUNDS"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
