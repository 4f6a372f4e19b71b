#!/bin/bash
# The foundation's helpers and the controls as QMVRUN shows them under Xvfb:
# - the book named on the command line in double quotes, or after blanks, is shown;
# - the window outline file of the book options (flag 0x40000): a triangle shows the page
#   inside and the screen outside; zero points hide the window; a wrong signature leaves it
#   whole; a count larger than the file holds takes the points there are;
# - object frames: style 1 a black line, 9 a sunken edge just outside, 12 and -1 as 9, 0 none;
# - text buttons' 3-D frames: white face lit in light grey, grey face shaded in black;
# - the folder-copy dialog: with an information text full height, without it shorter,
#   both centred on the screen; a folder typed as it opens replaces its target;
# - a transparent document's bitmap scroll bar: an arrow click steps one line, a click on the
#   track pages, a held arrow repeats (once only with a negative interval), a thumb dragged
#   beyond the end stays at the end, dragged out of the document above or below the page it
#   goes to the top or the end, a held arrow shows released while the pointer is off it (off
#   the document too), Ctrl+Home and Ctrl+End count with the Ctrl state they came with.
# Judged by probed pixels and window geometry; Esc ends each run with 0.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

# One 640 x 480 page at (192, 144): buttons at the left, a document of 60 lines with its
# bar at page x 600 to 620, rows 40 to 440 (screen 792..812, 184..584).
lines=""
for i in $(seq 1 60); do lines="$lines""Zeile $i des Dokuments\\\\par "; done
mkdir -p "$work/quelle"
echo "eine Datei" > "$work/quelle/a.txt"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").write(sys.argv[2], "a.txt")' "$work/a.zip" "$work/quelle/a.txt"
cat > "$work/ctl.json" <<JSON
{"options": {"Title": "Steuer", "Flags": "0x00A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 60], "data": {"Caption": "", "FaceColor": "0xFFFFFF"}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 80, 200, 120], "data": {"Caption": "", "FaceColor": "0x808080"}},
    {"Kind": "Schalter", "Id": 3, "Rect": [20, 140, 200, 180], "data": {"Caption": "", "FaceColor": "0x204080"}},
    {"Kind": "Schalter", "Id": 4, "Rect": [20, 200, 200, 240],
     "data": {"Caption": "&Zip", "actions": [{"Code": 15, "Text1": "E:\\\\a.zip", "Text2": "C:\\\\Ziel",
              "ExtraText": "Eine Information.", "Folder2": "setup.exe", "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 5, "Rect": [20, 260, 200, 300],
     "data": {"Caption": "&Kopie", "actions": [{"Code": 16, "Text1": "E:\\\\quelle", "Text2": "C:\\\\Ziel", "Enabled": true}]}},
    {"Kind": "RTF-Dokument", "Id": 6, "Rect": [220, 40, 620, 440],
     "data": {"Flags": "0x0182", "Margin": 0, "Text": "{\\\\rtf1\\\\ansi\\\\fs24 $lines}",
              "ScrollBar": {"ThumbStyle": 1, "ArrowStyle": 1, "BarColor": "0xC0C0C0", "RepeatInterval": 50}}}]}]}
JSON
xvfb_book "$zqvmake" ctl
# The same document with a negative repeat interval, which the system's timer takes as
# about 25 days: a held arrow steps once.
sed -e 's/"RepeatInterval": 50/"RepeatInterval": -1/' "$work/ctl.json" > "$work/slow.json"
xvfb_book "$zqvmake" slow

# The same page in a shaped frame, one outline file each.
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
def outline(n, points, signature=b"KONTUR"):
    return signature + struct.pack("<ii", 0, n) + b"".join(struct.pack("<ii", *p) for p in points)
tri = [(0, 0), (640, 0), (0, 480)]
for name, data in {"tri": outline(3, tri), "zero": outline(0, []), "bad": outline(3, tri, b"KONTUX"),
                   "big": outline(1000000, tri)}.items():
    open(f"{work}/{name}.kon", "wb").write(data)
PY
for k in tri zero bad big; do
    sed -e "s/\"Flags\": \"0x00A\", \"Rect\": \[0, 0, 640, 480\]}/\"Flags\": \"0x4000A\", \"Rect\": [0, 0, 640, 480], \"ContourFile\": \"E:\\\\\\\\$k.kon\"}/" \
        "$work/ctl.json" > "$work/k_$k.json"
    xvfb_book "$zqvmake" "k_$k"
done

# Object frames: text objects filled white on green, border styles 0, 1, 9, 12 and -1.
python3 - "$work/frames.json" <<'MAKE'
import json, sys
objects = [{"Kind": "Text", "Id": i + 1, "Rect": [20 + 120 * i, 20, 100 + 120 * i, 100], "StyleFlags": "0x1C4",
            "Color": "0xFFFFFF", "Border": b, "data": {"Text": ""}} for i, b in enumerate([0, 1, 9, 12, -1])]
json.dump({"options": {"Title": "Steuer", "Flags": "0x00A", "Rect": [0, 0, 640, 480]},
           "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x60A060"}, "objects": objects}]},
          open(sys.argv[1], "w"))
MAKE
xvfb_book "$zqvmake" frames

# The lower arrow's top-left pixel: white when it stands raised, grey when pressed.
arrow="794 568" raised="#FFFFFF" pressed="#808080"
export arrow raised pressed
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
export QMV_DRIVE_C="$out/c"
mkdir -p "$QMV_DRIVE_C"
# thumb: the thumb's top row below screen row 200 (the track's top): the first pixel of
# the bar's column beside the groove that is not the bar colour (pressed or not); empty
# when none shows.
thumb() { import -window root -crop 1x368+796+200 -depth 8 txt:- 2>/dev/null | grep -v '^#' | grep -v -m1 '#C0C0C0' | sed 's/^0,\([0-9]*\):.*/\1/'; }
# until_thumb TEST: until the thumb row passes the test ("-gt 40"), 6 s at most.
until_thumb() {
    local r
    for i in $(seq 1 $(scaled 60)); do r=$(thumb); [ -n "$r" ] && [ "$r" $1 ] && return 0; sleep 0.1; done
    return 1
}
# dialog_geometry FILE: "X Y W H" of the one dialog carrying the player's title.
dialog_geometry() {
    local d
    d=$(xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | head -1)
    xdotool getwindowgeometry --shell "$d" | awk -F= '/^X=|^Y=|^WIDTH=|^HEIGHT=/ {printf "%s ", $2}' > "$1"
}

# The command line in the Windows way: quotes removed, leading blanks skipped.
n=0
for given in "\"$book\"" "  $book"; do
    n=$((n + 1))
    "$program" "$given" & pid=$!
    until_window '^Steuer$' && until_is 200 620 "#E0E0E0" && echo shown > "$out/cmdline$n"
    qmvrun_quit $pid "$out/cmdline$n.exit"
done

# Window outlines: probes inside the triangle and outside it.
for k in tri zero bad big; do
    "$program" "$(dirname "$book")/k_$k.zqv" & pid=$!
    until_window '^Steuer$'
    if [ $k = zero ]; then until_is 200 544 "#000000"; else until_is 200 544 "#E0E0E0"; fi
    screen_still
    echo "$(probe 200 544) $(probe 800 600)" > "$out/shape_$k"
    xdotool mousemove 210 160
    focus_window '^Steuer$'
    qmvrun_quit $pid "$out/shape_$k.exit"
done

"$program" "$(dirname "$book")/frames.zqv" & pid=$!
until_window '^Steuer$' && until_is 500 500 "#60A060" && screen_still
import -window root "$out/frames.png"
qmvrun_quit $pid "$out/frames.exit"

"$program" "$book" & pid=$!
until_window '^Steuer$'
until_thumb "-eq 0" && echo top > "$out/thumb_top"
screen_still
import -window root "$out/page.png"

# The folder-copy dialog with and without an information text.
xdotool key alt+z
windows_are 1 && screen_still && dialog_geometry "$out/zipdialog"
xdotool key Escape
windows_are 0
xdotool key alt+k
windows_are 1 && screen_still && dialog_geometry "$out/copydialog"
xdotool key Escape
windows_are 0
# Typed without Ctrl+A: the target opens selected, so the typed folder replaces it.
xdotool key alt+k
windows_are 1 && screen_still
xdotool type --delay 20 'C:\Neu'; xdotool key Return
until_file "$QMV_DRIVE_C/Neu/a.txt" && echo copied > "$out/typed_target"
windows_are 0

# The scroll bar: one click on the lower arrow, one on the track, then the arrow held. Each
# click goes in while the player is stopped: a loaded machine that slows xdotool between
# the press and the release would make it a held press, which repeats.
kill -STOP $pid; xdotool mousemove 802 576 click 1; kill -CONT $pid
until_thumb "-gt 0"
thumb > "$out/thumb_line"
kill -STOP $pid; xdotool mousemove 802 500 click 1; kill -CONT $pid
until_thumb "-gt 40"
thumb > "$out/thumb_page"
xdotool mousemove 802 192 mousedown 1
until_thumb "-eq 0"
xdotool mouseup 1
thumb > "$out/thumb_held"
# Dragged onto the lower arrow, below the track's end: the thumb stays drawn at the end;
# released outside the page, the drag ends and the thumb shows the position.
xdotool mousemove 802 204 mousedown 1
xdotool mousemove 802 300 mousemove 802 583
until_thumb "-gt 350"
thumb > "$out/thumb_dragged"
xdotool mousemove 802 700 mouseup 1
xdotool mousemove 700 400
screen_still
thumb > "$out/thumb_released"
# Ctrl+Home and Ctrl+End typed while the player is stopped: when it reads them, the Ctrl key
# has long been released, yet each key counts with the Ctrl state it came with.
xdotool mousemove 500 300 click 1
kill -STOP $pid; xdotool key ctrl+Home; kill -CONT $pid
until_thumb "-eq 0"
thumb > "$out/thumb_home"
kill -STOP $pid; xdotool key ctrl+End; kill -CONT $pid
until_thumb "-gt 350"
thumb > "$out/thumb_end"
# Dragged out of the document's rectangle: above the page the thumb goes to the top,
# below it to the end; back inside it follows again.
xdotool mousemove 802 563 mousedown 1
xdotool mousemove 802 400
until_thumb "-lt 300"
xdotool mousemove 802 100
until_thumb "-eq 0"
thumb > "$out/thumb_out_top"
xdotool mousemove 802 300
until_thumb "-gt 50"
xdotool mousemove 802 740
until_thumb "-gt 350"
thumb > "$out/thumb_out_bottom"
xdotool mouseup 1
# The lower arrow held (at the end: no step), the pointer off the document and back.
held_arrow 802 576 900 576 $arrow "$pressed" "$raised"
qmvrun_quit $pid "$out/exit"

"$program" "$(dirname "$book")/slow.zqv" & pid=$!
until_window '^Steuer$'
until_thumb "-eq 0"
# The lower arrow held for a second and a half.
xdotool mousemove 802 576 mousedown 1 sleep 1.5 mouseup 1
until_thumb "-gt 0"
screen_still
thumb > "$out/thumb_slow"
qmvrun_quit $pid "$out/slow.exit"
INNER
xvfb_run_inner exit "$program" "$work/ctl.zqv" "$work"

for n in 1 2; do
    expect_eq "book named on the command line form $n shown" "$(cat "$work/cmdline$n" 2>/dev/null)" "shown"
    expect_eq "Esc ends run $n with 0" "$(cat "$work/cmdline$n.exit" 2>/dev/null)" "0"
done
# (200, 544) lies inside the triangle, (800, 600) outside it.
expect_eq "triangle outline: page inside, screen outside" "$(cat "$work/shape_tri")" "#E0E0E0 #000000"
expect_eq "outline of zero points hides the window" "$(cat "$work/shape_zero")" "#000000 #000000"
expect_eq "outline with a wrong signature leaves the window whole" "$(cat "$work/shape_bad")" "#E0E0E0 #E0E0E0"
expect_eq "outline count beyond the file takes the points there are" "$(cat "$work/shape_big")" "#E0E0E0 #000000"
for k in tri zero bad big; do expect_eq "Esc ends the $k outline run with 0" "$(cat "$work/shape_$k.exit")" "0"; done

# Buttons at page (20, 20 / 80 / 140), 180 x 40: top-left and bottom-right pixels.
expect_eq "white face lit in light grey" "$(pixel "$work/page.png" 212 164) $(pixel "$work/page.png" 391 203)" \
    "192,192,192 128,128,128"
expect_eq "grey face shaded in black" "$(pixel "$work/page.png" 212 224) $(pixel "$work/page.png" 391 263)" \
    "255,255,255 0,0,0"
expect_eq "other face white and grey" "$(pixel "$work/page.png" 212 284) $(pixel "$work/page.png" 391 323)" \
    "255,255,255 128,128,128"

# frame_row N: the pixels from three left of object N's left edge to its edge, in its
# middle row (objects 80 x 80 at page x 20 + 120 N, y 20).
frame_row() {
    local x=$((192 + 20 + 120 * $1)) d row=""
    for d in -3 -2 -1 0; do row="$row $(pixel "$work/frames.png" $((x + d)) 204)"; done
    echo $row
}
expect_eq "frame style 0: neither frame nor fill" "$(frame_row 0)" "96,160,96 96,160,96 96,160,96 96,160,96"
expect_eq "frame style 1: a black line one pixel outside" "$(frame_row 1)" "96,160,96 96,160,96 0,0,0 255,255,255"
expect_eq "frame style 9: a sunken edge two pixels outside" "$(frame_row 2)" "96,160,96 128,128,128 0,0,0 255,255,255"
expect_eq "frame style 12 drawn as 9" "$(frame_row 3)" "$(frame_row 2)"
expect_eq "frame style -1 drawn as 9" "$(frame_row 4)" "$(frame_row 2)"
expect_eq "Esc ends the frames run with 0" "$(cat "$work/frames.exit" 2>/dev/null)" "0"

read zx zy zw zh < "$work/zipdialog"
read cx cy cw ch < "$work/copydialog"
expect_eq "dialog with information centred" "$zx $zy" "$(((1024 - zw) / 2)) $(((768 - zh) / 2))"
expect_eq "dialog without information centred" "$cx $cy" "$(((1024 - cw) / 2)) $(((768 - ch) / 2))"
expect_eq "both dialogs equally wide" "$cw" "$zw"
expect_gt "without information the dialog is shorter" "$((zh - ch))" 100
expect_eq "a folder typed into the opened dialog replaces its target" "$(cat "$work/typed_target" 2>/dev/null)" "copied"

# Track 368 rows, thumb 9: travel 359 for 60 positions (61 lines, the last one empty),
# a line is 6 rows.
expect_eq "the thumb starts at the track's top" "$(cat "$work/thumb_top" 2>/dev/null)" "top"
expect_eq "an arrow click steps one line" "$(cat "$work/thumb_line")" "6"
expect_gt "a click on the track pages" "$(cat "$work/thumb_page")" 60
expect_eq "the held upper arrow repeats back to the top" "$(cat "$work/thumb_held")" "0"
expect_eq "dragged beyond the track's end the thumb is drawn at the end" "$(cat "$work/thumb_dragged")" "359"
# The document scrolls until its last (empty) line is its first shown: the position stays
# at the end.
expect_eq "released, the thumb stays at the end" "$(cat "$work/thumb_released")" "359"
expect_eq "Ctrl+Home read after the Ctrl key's release goes to the start" "$(cat "$work/thumb_home")" "0"
expect_eq "Ctrl+End read after the Ctrl key's release goes to the end" "$(cat "$work/thumb_end")" "359"
expect_eq "dragged above the page the thumb goes to the top" "$(cat "$work/thumb_out_top")" "0"
expect_eq "dragged below the page the thumb goes to the end" "$(cat "$work/thumb_out_bottom")" "359"
expect_held_arrow "the document" "$pressed" "$raised"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
expect_eq "with a negative repeat interval a held arrow steps once" "$(cat "$work/thumb_slow")" "6"
expect_eq "Esc ends that run with 0" "$(cat "$work/slow.exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
