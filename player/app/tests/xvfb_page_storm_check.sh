#!/bin/bash
# Storms of page changes on QMVRUN under Xvfb; the player stays up through
# both and ends with Esc and exit code 0. The two run side by side, each on a
# screen of its own.
# A: a page whose entry plays a video (MCI) and an MP3 through the internal
#    decoder (DirectShow window, flag 0x4); ten times 25 round trips to a
#    second page by hot key 50 ms apart, each followed by a burst of media
#    keys (play, pause, stop); then the first page shows and takes its keys.
# B: a plain document (kind 8) whose context menu is left open when the page's
#    time runs out, three times: the timed change closes the menu and the next
#    page shows.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
media="$(dirname "$book")"
for f in medien_film.avi web_lied.mp3; do
    [ -f "$media/$f" ] || { echo "skip: demo file $f missing"; exit 77; }
    cp "$media/$f" "$work/"
done

# A: page 1 (grey) plays both on entry; Alt+W leaves for page 2 (blue, another
# MP3 window that plays), Alt+Z comes back; Alt+P, Alt+U and Alt+S play,
# pause and stop both media of page 1.
cat > "$work/medien.json" <<'JSON'
{"options": {"Title": "Sturm", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "enter": [{"Code": 0, "TargetId": 10, "Enabled": true}, {"Code": 0, "TargetId": 11, "Enabled": true}],
   "objects": [
    {"Kind": "Video", "Id": 10, "Name": "Film", "Rect": [20, 20, 180, 140],
     "data": {"FileName": "E:\\medien_film.avi", "DeviceType": -1, "MediaFlags": "0x10"}},
    {"Kind": "DirectShow", "Id": 11, "Name": "Lied", "Rect": [200, 20, 300, 60],
     "data": {"Flags": "0x3004", "Path": "E:\\web_lied.mp3"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 300, 200, 336],
     "data": {"Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [220, 300, 400, 336],
     "data": {"Caption": "&Play", "actions": [
       {"Code": 0, "TargetId": 10, "Enabled": true}, {"Code": 0, "TargetId": 11, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [20, 350, 200, 386],
     "data": {"Caption": "Pa&use", "actions": [
       {"Code": 2, "TargetId": 10, "Enabled": true}, {"Code": 2, "TargetId": 11, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 23, "Rect": [220, 350, 400, 386],
     "data": {"Caption": "&Stop", "actions": [
       {"Code": 1, "TargetId": 10, "Enabled": true}, {"Code": 1, "TargetId": 11, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "enter": [{"Code": 0, "TargetId": 30, "Enabled": true}],
   "objects": [
    {"Kind": "DirectShow", "Id": 30, "Name": "Lied", "Rect": [200, 20, 300, 60],
     "data": {"Flags": "0x3004", "Path": "E:\\web_lied.mp3"}},
    {"Kind": "Schalter", "Id": 31, "Rect": [20, 300, 200, 336],
     "data": {"Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" medien

# B: page 1 (grey) holds the document (no background of its own) and turns
# after 8 s, page 2 (blue) after 1 s, and the book loops.
cat > "$work/menue.json" <<'JSON'
{"options": {"Title": "Menue", "Flags": "0x130A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "info": {"Timing": {"TimeBase": 100, "Phases": [80, 0, 0, 0]}},
   "objects": [{"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 420, 220],
                "data": {"Flags": "0x0083", "Text": "Ein Dokument mit einfachem Text."}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "info": {"Timing": {"TimeBase": 100, "Phases": [10, 0, 0, 0]}}}]}
JSON
xvfb_book "$zqvmake" menue

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh PROGRAM BOOKS OUT a|b: the storm A or B, the books in the folder BOOKS.
source "$QMVRUN_INNER" "$@"
books="$2" storm="$4"
# The 640 x 480 page lies at (192, 144): its background at page (630, 470).
grey="#C0C0C0"; blue="#4080C0"
page() { probe 822 614; }
# windows: how many windows of the player show.
windows() { xdotool search --onlyvisible --class QMVRUN 2>/dev/null | wc -l; }
# until_page COLOUR [TENTHS]: until the page shows COLOUR (6 s at most, scaled).
until_page() { for i in $(seq 1 $(scaled ${2:-60})); do [ "$(page)" = "$1" ] && return 0; sleep 0.1; done; return 1; }
start() {
    QMV_TRACE="$out/trace" "$program" "$1" & pid=$!
    for i in $(seq 1 $(scaled 100)); do win=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1); [ -n "$win" ] && break; sleep 0.1; done
    until_page "$grey"
    [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
}

if [ "$storm" = a ]; then
start "$books/medien.zqv" Sturm
trips=()
for i in $(seq 1 25); do trips+=(alt+w alt+z); done
for rep in $(seq 1 10); do
    xdotool key --delay 50 "${trips[@]}"
    xdotool key --delay 30 alt+p alt+u alt+p alt+s alt+p alt+u alt+s alt+p
    kill -0 $pid 2>/dev/null || break
    echo "$rep" >> "$out/a_rounds"
    echo "storm A, round $rep: up"
done
# Back on page 1 (the keys typed while pages were built come after the
# build, in order, and are worked off once its trace keeps still for a
# second), and it still takes its hot keys.
if kill -0 $pid 2>/dev/null; then
    end=$((SECONDS + wait_seconds)) last=-1
    until [ "$(stat -c %s "$out/trace" 2>/dev/null)" = "$last" ] || [ $SECONDS -ge $end ]; do
        last=$(stat -c %s "$out/trace" 2>/dev/null); sleep "$(scaled 1)"
    done
    until_page "$grey" 20 || qmvrun_key_from alt+z 822 614 "$blue" "$grey"
    [ "$(page)" = "$grey" ] && qmvrun_key_from alt+w 822 614 "$grey" "$blue" &&
        qmvrun_key_from alt+z 822 614 "$blue" "$grey" && echo keys > "$out/a_keys"
fi
qmvrun_quit $pid "$out/a_exit"
else
start "$books/menue.zqv" Menue
for rep in 1 2 3; do
    kill -0 $pid 2>/dev/null || break
    # A fresh page 1 (its 8 s run): a right click into the document opens
    # its menu, a second window of the player.
    until_page "$grey" 60 || break
    # (Again, should the click come before the document shows.)
    menu=0
    for try in 1 2 3; do
        xdotool mousemove 300 250 click 3
        for i in $(seq 1 $(scaled 30)); do [ "$(windows)" -ge 2 ] && { menu=1; break; }; sleep 0.05; done
        [ $menu -eq 1 ] && break
    done
    # (Page 1's 8 s may have only begun.)
    until_page "$blue" 120 && [ $menu -eq 1 ] && kill -0 $pid 2>/dev/null && echo "$rep" >> "$out/b_rounds"
    # The menu has gone with the change.
    [ "$(windows)" -eq 1 ] && echo "$rep" >> "$out/b_closed"
    echo "storm B, round $rep: menu seen $menu, $(kill -0 $pid 2>/dev/null && echo up || echo gone)"
done
# Page 1 again, the page's grey where the menu was (both read from one picture).
if until_page "$grey" 60; then
    import -window root "$out/b_place.png"
    convert "$out/b_place.png" -crop 1x1+305+255 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' > "$out/b_place"
fi
qmvrun_quit $pid "$out/b_exit"
fi
echo done > "$out/done"
INNER
books="$work"
storm_a() {
    XVFB_SECONDS=400 xvfb_run_inner done "$program" "$books" "$work" a
    grep storm "$work/log"
    expect_eq "storm A: ten rounds of 25 page round trips and media keys" "$(cat "$work/a_rounds" 2>/dev/null | wc -l)" "10"
    expect_eq "storm A: page 1 shows and takes its keys afterwards" "$(cat "$work/a_keys" 2>/dev/null)" "keys"
    expect_eq "storm A: Esc ends with 0" "$(cat "$work/a_exit" 2>/dev/null)" "0"
    [ $fail -eq 0 ] || cat "$work/log"
}
storm_b() {
    XVFB_SECONDS=400 xvfb_run_inner done "$program" "$books" "$work" b
    grep storm "$work/log"
    expect_eq "storm B: three timed page changes with the context menu open" \
        "$(cat "$work/b_rounds" 2>/dev/null | wc -l)" "3"
    expect_eq "storm B: the menu closes with each change" "$(cat "$work/b_closed" 2>/dev/null | wc -l)" "3"
    expect_eq "storm B: page 1 shows again without the menu" "$(cat "$work/b_place" 2>/dev/null)" "#C0C0C0"
    expect_eq "storm B: Esc ends with 0" "$(cat "$work/b_exit" 2>/dev/null)" "0"
    [ $fail -eq 0 ] || cat "$work/log"
}
xvfb_side_by_side storm_a storm_b
exit $fail
