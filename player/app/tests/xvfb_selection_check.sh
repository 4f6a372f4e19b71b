#!/bin/bash
# Selecting and copying document text in QMVRUN under Xvfb, driven as a user
# would: a mouse drag over two words of a plain document with a scroll bar
# puts exactly those words on the primary selection (read with xclip), shows
# them highlighted, and Ctrl+C puts them on the clipboard; a plain document
# without scroll bars and a rich-text document without link flags take no
# selection from the mouse: nothing highlighted, nothing on the primary selection.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }

# Three documents on white: rich text, plain text with a scroll bar, plain
# text without scroll bars. The 640 x 480 page lies at (192, 144).
cat > "$work/select.json" <<'JSON'
{"options": {"Title": "Auswahl", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "Dokument", "Id": 1, "Rect": [20, 20, 620, 120],
     "data": {"Flags": "0x0183", "BackColor": "0xFFFFFF",
              "Text": "{\\rtf1\\ansi\\fs48 eins zwei drei vier\\par}"}},
    {"Kind": "Dokument", "Id": 2, "Rect": [20, 160, 620, 260],
     "data": {"Flags": "0x0083", "BackColor": "0xFFFFFF", "Font": {"Face": "Arial", "Height": 32},
              "Text": "alpha beta gamma delta"}},
    {"Kind": "Dokument", "Id": 3, "Rect": [20, 300, 620, 400],
     "data": {"Flags": "0x0081", "BackColor": "0xFFFFFF", "Font": {"Face": "Arial", "Height": 32},
              "Text": "ohne Leisten keine Auswahl"}}]}]}
JSON
xvfb_book "$zqvmake" select

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# words X Y W H: "first last" ink columns (screen x) of each word in a band of
# the screen, words being runs of columns with dark pixels, apart by 8 or
# more columns without.
words() {
    import -window root -crop "$3x$4+$1+$2" +repage png:- 2>/dev/null |
        convert - -colorspace gray -threshold 50% -scale "$3x1!" -depth 8 txt:- 2>/dev/null |
        awk -v x0="$1" 'BEGIN { start = -1 }
            NR > 1 { split($1, xy, ","); x = x0 + xy[1]; v = $NF; gsub(/[^0-9]/, "", v)
                     if (v + 0 < 250) { if (start < 0 || x - last > 8) { if (start >= 0) print start, last; start = x }; last = x } }
            END { if (start >= 0) print start, last }'
}
# drag Y FROM TO: the left button pressed at FROM, moved in steps, released at TO.
drag() {
    xdotool mousemove "$2" "$1"; sleep 0.2
    xdotool mousedown 1; sleep 0.2
    local x
    for x in $(seq "$2" 12 "$3") "$3"; do xdotool mousemove "$x" "$1"; sleep 0.03; done
    sleep 0.2
    xdotool mouseup 1; sleep 0.4
}
"$program" "$out/select.zqv" & pid=$!
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^Auswahl$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
# Each document: its band of text, the words found, a drag from the second
# word's first ink column to the third word's last, then the selection, a
# probe in the gap between them, Ctrl+C and the clipboard.
n=0
for band in "164 182" "304 322" "444 462"; do
    set -- $band
    n=$((n + 1))
    top=$1; mid=$2
    words 212 $((top + 6)) 600 24 > "$out/words$n"
    w2=$(sed -n 2p "$out/words$n"); w3=$(sed -n 3p "$out/words$n")
    if [ -z "$w2" ] || [ -z "$w3" ]; then echo "no words" > "$out/primary$n"; continue; fi
    from=$(( ${w2%% *} - 1 )); to=$(( ${w3##* } + 1 ))
    gap=$(( (${w2##* } + ${w3%% *}) / 2 ))
    echo "$gap $mid" > "$out/gap$n"
    probe $gap $mid > "$out/before$n"
    printf 'leer' | xclip -i; printf 'leer' | xclip -i -selection clipboard
    drag $mid $from $to
    probe $gap $mid > "$out/shown$n"
    xclip -o > "$out/primary$n" 2>/dev/null
    xdotool key ctrl+c; sleep 0.4
    xclip -o -selection clipboard > "$out/clipboard$n" 2>/dev/null
done
import -window root "$out/s.png"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/select.zqv" "$work"

expect_eq "rich text: the drag selects nothing" "$(cat "$work/primary1") $(cat "$work/clipboard1")" "leer leer"
expect_eq "rich text: nothing is shown highlighted" "$(cat "$work/before1") $(cat "$work/shown1")" "#FFFFFF #FFFFFF"
expect_eq "plain text: the drag puts the two words on the primary selection" "$(cat "$work/primary2")" "beta gamma"
expect_eq "plain text: the selection is shown highlighted" "$(cat "$work/before2") $(cat "$work/shown2")" "#FFFFFF #000080"
expect_eq "plain text: Ctrl+C puts the two words on the clipboard" "$(cat "$work/clipboard2")" "beta gamma"
expect_eq "plain text without scroll bars: no selection" "$(cat "$work/primary3")" "leer"
# The click on it leaves the focus in the second document (it takes no click and
# has a window of its own), so Ctrl+C copies that one's words.
expect_eq "plain text without scroll bars: Ctrl+C copies the document that kept the focus" \
    "$(cat "$work/clipboard3")" "beta gamma"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || { cat "$work/log"; for f in "$work"/words*; do echo "$f: $(tr '\n' ' ' < "$f")"; done; }
exit $fail
