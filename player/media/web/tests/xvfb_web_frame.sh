#!/bin/bash
# QMVRUN's frame while the run's first page with an HTML window is built, under
# a window manager (openbox on Xvfb): the frame keeps its native window (the
# web view needs no new one), so nothing asked of it is lost.
# A: on the demo book, Alt+W from the contents to "Web und MP3" (the run's
#    first HTML window), then 0.05 to 1 s into that page's build one close of
#    the frame (`wmctrl -c`, as its close button): the player ends with 0 each
#    time; the frame's X window is the same before and after the web page.
# B: Alt+W, then 0.05 to 1 s into the web page's build its hot key Alt+I:
#    the player builds the contents again (its trace says so), they show and stay.
# The build's start is the player's trace line of the page (id 400): a
# button's actions run on the book's next timer tick, so a key that reaches
# a slow player soon after Alt+W would meet the contents, not the web page.
# C: the frame destroyed by another program (`xdotool windowclose`) on a
#    book's first page and on its web page, and once more without the window
#    manager: the player ends with 0.
# A, B and C run side by side, each on an Xvfb of its own.
# Exits 77 (skipped) when Xvfb, the X tools, openbox or wmctrl are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
for tool in openbox wmctrl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
[ -f "$(dirname "$program")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }

printf '<html><body style="background:#FFFFFF">Eine Seite</body></html>\n' > "$work/seite.html"
# button ID PAGE X: "&PAGE" goes to that page.
button() {
    printf '{"Kind": "Schalter", "Id": %d, "Rect": [%d, 300, %d, 336],' $1 $3 $(($3 + 120))
    printf ' "data": {"Caption": "&%d", "actions": [{"Code": 11, "Param": %d, "Enabled": true}]}}' $2 $2
}
buttons() { button $1 1 20; echo ,; button $(($1 + 1)) 2 160; echo ,; button $(($1 + 2)) 3 300; }
{
    printf '{"options": {"Title": "Netz", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},\n "pages": [\n'
    printf '  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [\n'
    buttons 20; printf ']},\n'
    printf '  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"}, "objects": [\n'
    printf '{"Kind": "HTML-Fenster", "Id": 33, "Rect": [20, 20, 320, 220], "data": {"Flags": "0x1000", "Address": "E:\\\\seite.html"}},\n'
    buttons 30; printf ']},\n'
    printf '  {"PageId": 3, "Name": "Drei", "background": {"Kind": 2, "Color1": "0x40A040"}, "objects": [\n'
    buttons 40; printf ']}]}\n'
} > "$work/netz.json"
xvfb_book "$zqvmake" netz

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The page's background at page (560, 440); the window manager's frame moves
# the page by its border, which stays well inside that.
grey="#C0C0C0"; blue="#4080C0"; green="#40A040"
page() { probe 752 584; }
# start: the player ($pid), its frame ($win) focused, page 1 shown.
start() {
    "$program" "$out/netz.zqv" & pid=$!
    focus_window '^Netz$'
    until_is 752 584 "$grey"
}
# ends NAME: until the player ends (15 s at most, scaled, then killed); its
# exit status, or "late", goes to $out/NAME.
ends() {
    ( sleep "$(scaled 15)"; kill "$pid" 2>/dev/null ) & local guard=$!
    wait "$pid"; local code=$?
    if kill $guard 2>/dev/null; then echo "$code" >> "$out/$1"; else echo late >> "$out/$1"; fi
    wait $guard 2>/dev/null
    echo "$1: $(tail -1 "$out/$1")"
}
# settles X Y COLOUR: until the pixel shows COLOUR and keeps it for 2 s (the
# page may show it before the key's page change has come and gone).
settles() {
    local end=$((SECONDS + wait_seconds))
    while [ $SECONDS -lt $end ]; do
        until_is "$1" "$2" "$3" || return 1
        "$py" "$XWAIT" not 2 "$1" "$2" "$3" >/dev/null || return 0
    done
    return 1
}
wm_up() {
    openbox --sm-disable >"$out/openbox.log" 2>&1 & wm=$!
    local end=$((SECONDS + wait_seconds))
    until wmctrl -m >/dev/null 2>&1; do [ $SECONDS -lt $end ] || break; sleep 0.1; done
}

# contents: the demo from its first page to the contents (#D8E8F0 at
# (700, 600)), its frame $win focused and its X window in $out/id; its
# trace in $out/trace.
contents() {
    : > "$out/trace"
    QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
    qmvrun_wait_title
    focus_window '^QMV Demo$'
    until_not 700 600 "#000000"
    xdotool key alt+w
    "$py" "$XWAIT" is "$wait_seconds" 300 300 "#E02020" 700 600 "#C0C0C0" >/dev/null
    qmvrun_key_from alt+i 700 600 "#C0C0C0" "#D8E8F0"
    echo "$win" > "$out/id"
}

# web_builds: the builds of the web page (id 400) the trace shows.
web_builds() { local c; c=$(grep -c ' page [0-9]* id=400$' "$out/trace" 2>/dev/null); echo "${c:-0}"; }
# into_build DELAY: Alt+W, then DELAY seconds after the trace shows the web
# page's build begun.
into_build() {
    local before end=$((SECONDS + wait_seconds))
    before=$(web_builds)
    xdotool key alt+w
    while [ "$(web_builds)" -le "$before" ] && [ $SECONDS -lt $end ]; do sleep 0.02; done
    sleep "$1"
}
# _left_web: the last page the trace shows built is not the web page.
_left_web() { [ "$(grep -o ' page [0-9]* id=[0-9]*$' "$out/trace" 2>/dev/null | tail -1 | sed 's/.*id=//')" != 400 ]; }
left_web() {
    local end=$((SECONDS + wait_seconds))
    until _left_web; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}

part="$4"
wm_up
if [ "$part" = a ]; then
# A.
for delay in 0.05 0.05 0.05 0.15 0.3 0.6 1; do
    contents
    into_build "$delay"
    wmctrl -F -c 'QMV Demo'
    ends close
done
# The frame's X window on the web page.
contents
qmvrun_key_from alt+w 700 600 "#D8E8F0" "#F0E8E0" || echo "no web page: $(probe 700 600)"
echo "$(cat "$out/id") $(xdotool search --onlyvisible --name '^QMV Demo$' | head -1)" > "$out/ids"
qmvrun_quit $pid
fi
if [ "$part" = b ]; then
# B.
for delay in 0.05 0.15 0.3 0.6 1; do
    contents
    into_build "$delay"
    xdotool key alt+i
    if left_web && settles 700 600 "#D8E8F0"; then
        echo "$delay" >> "$out/keys"; echo "key after $delay s: contents"
    else
        echo "key after $delay s: page shows $(probe 700 600)"
    fi
    qmvrun_quit $pid
done
fi
if [ "$part" = c ]; then
# C.
start
xdotool windowclose "$win"
ends destroyed
start
qmvrun_key_from alt+2 752 584 "$grey" "$blue"
until_is 362 264 "#FFFFFF"
xdotool windowclose "$win"
ends destroyed
kill $wm 2>/dev/null; wait $wm 2>/dev/null
start
xdotool windowclose "$win"
ends destroyed
fi
echo done > "$out/done"
INNER

# The three parts side by side, each on an Xvfb of its own with its own window manager.
frame_part() {
    cp "$work/../netz.zqv" "$work/"
    XVFB_SECONDS=400 xvfb_run_inner done "$program" "$book" "$work" "$1"
    grep -E "^(close|destroyed|key after|no web)" "$work/log"
}
frame_closes() {
    frame_part a
    expect_eq "one close 0.05 to 1 s into the first HTML page's build ends with 0, seven runs" \
        "$(tr '\n' ' ' < "$work/close" 2>/dev/null)" "0 0 0 0 0 0 0 "
    ids=$(cat "$work/ids" 2>/dev/null)
    expect_eq "the frame keeps its X window through the first HTML page" "${ids% *}" "${ids#* }"
    [ $fail -eq 0 ] || cat "$work/log"
}
frame_keys() {
    frame_part b
    expect_eq "a hot key 0.05 to 1 s into the first HTML page's build reaches its page, five runs" \
        "$(cat "$work/keys" 2>/dev/null | wc -l)" "5"
    [ $fail -eq 0 ] || cat "$work/log"
}
frame_destroyed() {
    frame_part c
    expect_eq "the frame destroyed from outside ends the player with 0 (page 1, web page, no window manager)" \
        "$(tr '\n' ' ' < "$work/destroyed" 2>/dev/null)" "0 0 0 "
    [ $fail -eq 0 ] || cat "$work/log"
}
xvfb_side_by_side frame_closes frame_keys frame_destroyed
exit $fail
