#!/bin/bash
# QMVRUN under Xvfb on a page whose DirectShow window plays an MP3 through
# the internal decoder that holds no MPEG audio: on every entry to the page,
# the page and its objects are painted when the box "No header found!"
# shows, and the page takes keys after it.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

head -c 4000 /dev/zero > "$work/kaputt.mp3"
# Page 1 grey, page 2 blue with a grey button and the window; Alt+W and
# Alt+Z go back and forth. The 640 x 480 page lies at (192, 144).
cat > "$work/mp3.json" <<'JSON'
{"options": {"Title": "Kaputt", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 60],
                "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [{"Kind": "DirectShow", "Id": 2, "Rect": [300, 100, 400, 140],
                "data": {"Flags": "0x3004", "Path": "E:\\kaputt.mp3"}},
               {"Kind": "Schalter", "Id": 3, "Rect": [20, 400, 200, 440],
                "data": {"Style": 0, "Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" mp3

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# box_up: until the box shows (5 s at most); box_gone: until it is gone.
box_up() { for i in $(seq 1 50); do xdotool search --onlyvisible --name '^File format error$' >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
box_gone() { for i in $(seq 1 50); do xdotool search --onlyvisible --name '^File format error$' >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
"$program" "$book" & pid=$!
for i in $(seq 1 50); do xdotool search --onlyvisible --name '^Kaputt$' >/dev/null 2>&1 && break; sleep 0.1; done
until_is 220 600 "#E0E0E0"
for n in 1 2; do
    xdotool key alt+w
    box_up && echo shown > "$out/box$n"
    # The page's background and its button's face (page 1 is grey there), left of its caption.
    echo "$(probe 220 600) $(probe 220 570)" > "$out/page$n"
    import -window root "$out/box$n.png"
    box=$(xdotool search --onlyvisible --name '^File format error$' 2>/dev/null | head -1)
    [ -n "$box" ] && xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    box_gone
    xdotool key alt+z
    until_is 220 600 "#E0E0E0" && echo back > "$out/back$n"
done
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/mp3.zqv" "$work"

for n in 1 2; do
    expect_eq "entry $n: the box shows" "$(cat "$work/box$n" 2>/dev/null)" "shown"
    expect_eq "entry $n: the page and its button are painted under the box" "$(cat "$work/page$n")" "#4080C0 #C0C0C0"
    expect_eq "entry $n: the page takes keys after the box" "$(cat "$work/back$n" 2>/dev/null)" "back"
done
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
