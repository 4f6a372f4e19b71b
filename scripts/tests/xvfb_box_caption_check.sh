#!/bin/bash
# A message box whose caption is longer than its text is wide enough for the
# caption in its title bar, as Windows widens a box for its caption; a box whose
# text is wider keeps its width. QMVRUN under Xvfb, without and with openbox:
# the boxes of a book's message actions, their client widths (xwininfo) against
# the caption's width in a bold title font (ImageMagick) and the title bar's
# icon and boxes.
#   Alt+L  caption "Die Datei konnte nicht gelesen werden - Lesefehler", text "Fehler"
#   Alt+K  caption "Fehler", the same text
#   Alt+B  caption "Fehler", a text wider than the long caption
#   Alt+Z  the long caption and the wide text
# Arguments: QMVRUN ZQVMAKE. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
qmvrun="$1" zqvmake="$2"
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
xvfb_setup "$qmvrun"
long="Die Datei konnte nicht gelesen werden - Lesefehler"
wide="Der Text dieser Meldung ist breiter als ihre Titelzeile, damit die Box bleibt, wie sie ist."
source "$(dirname "$0")/../../player/search/tests/tiere_book.sh"
button() { # ID X KEY CAPTION TEXT
    printf ',\n    {"Kind": "Schalter", "Id": %s, "Rect": [%s, 300, %s, 340], "data": {"Style": 0, "Caption": "&%s",
     "actions": [{"Code": 39, "Folder1": "%s", "Folder2": "%s", "Enabled": true}]}}' \
        "$1" "$2" "$(($2 + 100))" "$3" "$4" "$5"
}
tiere_book "$work/box.json" "" "$(button 10 20 Lang "$long" Fehler)$(button 11 130 Kurz Fehler Fehler)$(
    button 12 240 Breit Fehler "$wide")$(button 13 350 Zwei "$long" "$wide")"
make_book "$zqvmake" "$work/box.json" "$work/box.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; program="$2"; wm="$3"
source "$QMVRUN_INNER" "$program" "" "$out"
source "$XVFB_GAMES"
qmvrun_window_manager "$wm"
"$program" "$out/box.zqv" >>"$out/program.log" 2>&1 & pid=$!
frame=$(wait_window '^QMV Demo$') || exit 1
# width KEY NAME: the client width of the box the key opens into $out/WM.NAME; Return closes it.
width() {
    xdotool windowfocus --sync "$frame" 2>/dev/null
    xdotool key "alt+$1"
    local box
    box=$(wait_window "$2") || exit 1
    sleep "$(scaled 1)"
    eval "$(client_geometry "$box")"
    echo "$WIDTH" > "$out/$wm.$1"
    [ -n "${QMVRUN_SHOTS:-}" ] && import -window root "$out/$wm-$1.png"
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
    until_ok -- _gone "$box" || exit 1
}
width l '^Die Datei konnte'
width k '^Fehler$'
width b '^Fehler$'
width z '^Die Datei konnte'
kill $pid
touch "$out/$wm.done"
INNER
# The caption in DejaVu Sans Bold at 12 px (the title fonts of Qt's and
# openbox's defaults are no wider), with 80 px for the icon and the three
# boxes openbox draws beside it.
caption=$(convert -font DejaVu-Sans-Bold -pointsize 12 label:"$long" -format %w info:)
need=$((caption + 80))
for wm in none openbox; do
    [ $wm = openbox ] && ! command -v openbox >/dev/null 2>&1 && { echo "skip openbox: missing"; continue; }
    xvfb_run_inner "$wm.done" "$work" "$qmvrun" "$wm"
    l=$(cat "$work/$wm.l") k=$(cat "$work/$wm.k") b=$(cat "$work/$wm.b") z=$(cat "$work/$wm.z")
    echo "$wm: long caption $l, short $k, wide text $b, both $z; caption ${caption} px"
    expect_gt "$wm: the box fits its long caption" "$l" $((need - 1))
    expect_gt "$wm: the long caption widens the box" "$l" "$k"
    expect_eq "$wm: a box whose text is wider keeps its width" "$z" "$b"
done
exit $fail
