#!/bin/bash
# The picture viewer's scroll bars are the window's own, as the dialog's are:
# keys and the mouse wheel do not scroll the picture (Enter and Esc end the
# dialog), a click on a scroll bar's arrow does. A picture of 1600 x 500 on a
# 1024 x 768 screen gives the windowed form 1024 x 500 at (0, 134) with a
# horizontal scroll bar; each key and wheel turn leaves the picture where it
# was, then a click on the bar's right arrow moves it, and Esc closes it.
# Run once without and once with a window manager (openbox).
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$program"

# columns of 20 pixels in turn red and blue, rows darker downwards: any shift shows
convert -size 1600x500 xc:red \( -size 20x500 xc:red xc:blue +append -write mpr:t +delete \) \
    -fill mpr:t -draw 'color 0,0 reset' \( -size 1600x500 gradient:white-black \) -compose multiply -composite \
    -type truecolor "BMP3:$work/breit.bmp"
cat > "$work/book.json" <<'JSON'
{"options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
  {"Kind": "Grafik", "Id": 10, "Rect": [40, 40, 200, 90], "StyleFlags": "0x80",
   "data": {"FileName": "E:\\breit.bmp", "Flags": "0x1001"}}]}]}
JSON
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
picture() { region 1000 400 10 150; }
for wm in plain openbox; do
    [ $wm = plain ] || wm_start || { echo "no window manager"; exit 1; }
    "$program" "$book" 2>>"$out/stderr" & pid=$!
    until_window '^QMV Demo$' || { echo "no frame"; exit 1; }
    frame=$(xdotool search --onlyvisible --name '^QMV Demo$' | head -1)
    xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame"
    screen_still
    eval "$(client_geometry "$frame")"
    xdotool mousemove $((X + 100)) $((Y + 60)) click --repeat 2 --delay 80 1
    # the viewer: 1024 x 500 at (0, 134)
    until_not 512 300 "#F0F0E0" || { echo "no viewer"; exit 1; }
    screen_still
    # NAME: "WM NAME still" when the picture is where it was before the step, else "scrolled"
    before=$(picture)
    moved() {
        local now; now=$(picture)
        [ "$now" = "$before" ] && echo "$wm $1 still" || echo "$wm $1 scrolled"
        before=$now
    }
    for k in Right End Next Down KP_Right; do
        xdotool key $k; screen_still; moved $k
    done >> "$out/keys"
    for b in 5 4 7 6; do
        xdotool mousemove 500 300 click $b; screen_still; moved wheel$b
    done >> "$out/keys"
    # the scroll bar's right arrow, at the bottom right of the window
    xdotool mousemove 1018 627 click 1; screen_still; moved arrow >> "$out/keys"
    import -window root "$out/$wm.png"
    xdotool key Escape
    until_is 512 300 "#F0F0E0" || { echo "viewer left open"; exit 1; }
    screen_still
    end_program $pid
done
touch "$out/done"
INNER
XVFB_SECONDS=240 xvfb_run_inner done "$program" "$work/book.zqv" "$work"

for wm in plain openbox; do
    for k in Right End Next Down KP_Right wheel5 wheel4 wheel7 wheel6; do
        expect_eq "$wm: $k leaves the picture" "$(grep "^$wm $k " "$work/keys" | cut -d' ' -f3)" still
    done
    expect_eq "$wm: the scroll bar's arrow scrolls" "$(grep "^$wm arrow " "$work/keys" | cut -d' ' -f3)" scrolled
done
[ $fail = 0 ] || cat "$work/log" "$work/stderr"
exit $fail
