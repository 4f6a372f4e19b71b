#!/bin/bash
# QMVRUN brings the web engine in with a book's HTML windows, not at every start
# (the process's mapped files, /proc/PID/maps, once the frame has shown its page):
# A: a book of one page with a text and a button, no HTML window: neither the
#    browser library (libqmv_iexp.so), nor the engine (libQt6WebEngineCore),
#    nor OpenGL (Mesa's libGLX_mesa, *_dri.so, libgallium; Qt's libQt6OpenGL
#    and libQt6OpenGLWidgets, which the plugin brings), nor the
#    MIDI synthesizer's library (libfluidsynth, a book's first MIDI loads it)
#    is mapped.
#    Its button switches (code 21) to a book whose first page has an HTML
#    window: that page shows, the library is mapped now, the frame (its
#    native window made anew) has the focus though the pointer is off it and
#    no window manager gives it, standard error stays empty, and Esc ends the
#    player with 0.
# B: a book whose first page has an HTML window shows its page at start.
# C: a book whose HTML window is on its second page: the library is mapped
#    when the first page shows (the frame is made ready for web views before
#    it shows, so its native window stays the same; web_frame_xvfb).
# D: a book of 65 pages whose HTML window is on the last, past the 64 pages the
#    player looks at before its frame shows: nothing of the engine or GL is
#    mapped at start; page 1's button goes there (code 11), the HTML window
#    shows, the library is mapped now, the frame has the focus as in A,
#    standard error stays empty, Esc ends the player with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
[ -f "$(dirname "$program")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }

echo "<html><body style='margin:0;background:#00A040'>Eine Seite</body></html>" > "$work/gruen.html"
# page ID COLOUR OBJECTS: a page of the 640 x 480 books, at (192, 144) on the screen.
page() { printf '{"PageId": %d, "background": {"Kind": 2, "Color1": "%s"}, "objects": [%s]}' "$1" "$2" "$3"; }
book() { printf '{"options": {"Title": "%s", "Flags": "0x0A", "Rect": [0, 0, 640, 480]}, "pages": [%s]}\n' "$2" "$3" > "$work/$1.json"; }
text='{"Kind": "Text", "Id": 1, "Rect": [20, 20, 300, 50], "data": {"Text": "Ein Text auf der Seite"}}'
html='{"Kind": "HTML-Fenster", "Id": 2, "Rect": [20, 100, 220, 250], "data": {"Flags": "0x1000", "Address": "E:\\gruen.html"}}'
switch='{"Kind": "Schalter", "Id": 3, "Rect": [20, 300, 140, 336], "data": {"Caption": "&Weiter",
  "actions": [{"Code": 21, "Text1": "E:\\netz", "Enabled": true}]}}'
book text Leicht "$(page 1 0xE0E0E0 "$text, $switch")"
book netz Netz "$(page 1 0xE0E0E0 "$text, $html")"
book spaeter Netz "$(page 1 0xE0E0E0 "$text"), $(page 2 0xE0E0E0 "$html")"
jump='{"Kind": "Schalter", "Id": 3, "Rect": [20, 300, 140, 336], "data": {"Caption": "&Weiter",
  "actions": [{"Code": 11, "Param": 65, "Enabled": true}]}}'
pages="$(page 1 0xE0E0E0 "$text, $jump")"
for id in $(seq 2 64); do pages="$pages, $(page $id 0xE0E0E0 "$text")"; done
book weit Weit "$pages, $(page 65 0xE0E0E0 "$html")"
for name in text netz spaeter weit; do xvfb_book "$zqvmake" $name; done
session_runtime_dir

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# mapped PID NAME: the engine's, GL's and the synthesizer's files the process
# has mapped, as "library engine gl midi" (each there or not) into $out/NAME.
mapped() {
    local maps="/proc/$1/maps" found=""
    grep -q '/libqmv_iexp\.so' "$maps" && found="$found library"
    grep -q '/libQt6WebEngineCore\.so' "$maps" && found="$found engine"
    grep -Eq '/(libGLX_mesa\.so|[a-z0-9_]+_dri\.so|libgallium[^/]*\.so|libQt6OpenGL(Widgets)?\.so)' "$maps" && found="$found gl"
    grep -q '/libfluidsynth\.so' "$maps" && found="$found midi"
    echo "${found# }" > "$out/$2"
}
green="#00A040"
# later NAME TITLE: the book NAME's start (what is mapped then), Alt+W to its
# HTML window with the pointer off the frame (what is mapped once it shows,
# whether the player's frame has the focus), Esc.
later() {
    "$program" "$out/$1.zqv" 2>"$out/stderr_$1" & pid=$!
    focus_window "^$2\$"
    until_is 300 160 "#E0E0E0"
    mapped $pid $1_start
    # Off the frame: without a window manager the keys then go where the focus is.
    xdotool mousemove 1020 5
    xdotool key alt+w
    until_is 300 320 "$green" && echo shown > "$out/$1_shown"
    mapped $pid $1_later
    # The frame whose native window was made anew for the web view has the focus.
    local end=$((SECONDS + wait_seconds)) focus=""
    until [ "$focus" = frame ] || [ $SECONDS -ge $end ]; do
        sleep 0.2
        focus=$(xdotool getwindowfocus 2>/dev/null)
        xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qx "$focus" && focus=frame
    done
    echo "$focus" > "$out/$1_focus"
    qmvrun_quit $pid "$out/exit_$1"
}
# A
later text Leicht
# B, C
for name in netz spaeter; do
    "$program" "$out/$name.zqv" 2>/dev/null & pid=$!
    focus_window '^Netz$'
    until_is 300 160 "#E0E0E0"
    [ $name = netz ] && until_is 300 320 "$green" && echo shown > "$out/netz_shown"
    mapped $pid ${name}_start
    qmvrun_quit $pid "$out/exit_$name"
done
# D
later weit Weit
echo done > "$out/done"
INNER
xvfb_run_inner done "$program" "$work/text.zqv" "$work"

# expect_after CASE NAME: once the HTML window of `later NAME` has shown.
expect_after() {
    expect_eq "$1: the library is mapped now" "$(grep -o library "$work/$2_later")" library
    expect_eq "$1: the frame keeps the focus" "$(cat "$work/$2_focus")" frame
    expect_eq "$1: nothing on standard error" "$(cat "$work/stderr_$2")" ""
    expect_eq "$1: Esc ends the player with 0" "$(cat "$work/exit_$2")" 0
}
expect_eq "A: no HTML window, nothing of the engine, GL or the synthesizer mapped" "$(cat "$work/text_start")" ""
expect_eq "A: switched to a book with an HTML window, its page shows" "$(cat "$work/text_shown" 2>/dev/null)" shown
expect_after A text
expect_eq "B: the first page's HTML window shows" "$(cat "$work/netz_shown" 2>/dev/null)" shown
expect_eq "B: the library is mapped" "$(grep -o library "$work/netz_start")" library
expect_eq "C: an HTML window on page 2: the library is mapped at start" "$(grep -o library "$work/spaeter_start")" library
expect_eq "D: an HTML window on page 65 only: nothing of the engine, GL or the synthesizer mapped at start" "$(cat "$work/weit_start")" ""
expect_eq "D: its page shows" "$(cat "$work/weit_shown" 2>/dev/null)" shown
expect_after D weit
exit $fail
