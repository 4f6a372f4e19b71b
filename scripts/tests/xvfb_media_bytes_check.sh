#!/bin/bash
# QMVRUN plays a film (AVI) of a book that lies in a folder whose path holds
# bytes that are no UTF-8 ($'\xff\xfe'), as from a folder of a plain name: the
# play action runs and no line says the file cannot be played.
# Arguments: QMVRUN ZQVMAKE FILM (an AVI). Exits 77 (skipped) when Xvfb or the
# X tools are missing.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
qmvrun="$1" zqvmake="$2" film="$3"
xvfb_setup "$qmvrun" "$film"
[ -x "$zqvmake" ] || { echo "zqvmake missing: $zqvmake"; exit 1; }

cat > "$work/film.json" <<'JSON'
{"options": {"Title": "Film", "Rect": [0, 0, 640, 480], "Flags": "0x100A"},
 "pages": [{"PageId": 1, "Name": "Film", "background": {"Kind": 2, "Color1": "0xF0E8E0"},
  "objects": [
   {"Kind": "Sound", "Id": 1, "Rect": [20, 20, 340, 260], "data": {"FileName": "E:\\film.avi"}},
   {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 180, 440],
    "data": {"Caption": "&Abspielen", "actions": [{"Code": 0, "TargetId": 1, "Enabled": true}]}},
   {"Kind": "Schalter", "Id": 3, "Rect": [460, 400, 620, 440],
    "data": {"Caption": "&Ende", "actions": [{"Code": 8, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" film

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh OUT BOOK: plays the film, ends with "Ende"; OUT.log, OUT.trace, OUT.exit.
set -u
out="$1" book="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
QMV_TRACE="$out.trace" "$QMVRUN" "$book" >"$out.log" 2>&1 & pid=$!
w=
_up() { w=$(xdotool search --onlyvisible --name '^Film$' | head -1); [ -n "$w" ]; }
until_ok -- _up || { kill $pid; exit 1; }
"$XVFB_PY" "$XWAIT" still "$(scaled 20)" 1000 1024 768 0 0 >/dev/null
xdotool windowfocus --sync "$w" key alt+a
_ran() { grep -aq '^[0-9]* run .*code=0 ' "$out.trace" 2>/dev/null; }
until_ok -- _ran
sleep "$(scaled 3)"
xdotool windowfocus --sync "$w" key alt+e
_ended() { ! kill -0 $pid 2>/dev/null; }
until_ok -- _ended || kill $pid
wait $pid; echo $? > "$out.exit"
INNER
chmod +x "$work/inner.sh"
export QMVRUN="$qmvrun"

for kind in plain bytes; do
    case $kind in
        plain) folder="$work/Ordner" ;;
        bytes) folder="$work/"$'Ordner-\xff\xfe \xc3\xa4' ;;
    esac
    mkdir -p "$folder"
    cp "$work/film.zqv" "$folder/film.zqv"
    cp "$film" "$folder/film.avi"
    xvfb_exec 120 1024x768x24 "$work/inner.sh" "$work/$kind" "$folder/film.zqv" >"$work/$kind.xlog" 2>&1
    expect_eq "film from a $kind folder: the play action ran" \
        "$(grep -aq '^[0-9]* run .*code=0 ' "$work/$kind.trace" 2>/dev/null && echo ran)" ran
    expect_eq "film from a $kind folder: no line that it cannot be played" \
        "$(grep -ac 'film\.avi: ' "$work/$kind.log" 2>/dev/null)" 0
    expect_eq "film from a $kind folder: ends with" "$(cat "$work/$kind.exit" 2>/dev/null)" 0
    [ $fail = 0 ] || tail -3 "$work/$kind.log"
done
exit $fail
