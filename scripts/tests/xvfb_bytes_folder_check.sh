#!/bin/bash
# Every program run from a copy of its program folder whose path holds bytes
# that are no UTF-8 ($'\xff\xfe'): it finds its pictures, sounds and texts as
# from the built folder. Judged by the pixels of its first window: about as many
# colours as the same program shows from a copy under a plain name (a window
# without its pictures keeps a few greys), and no box at start. QMVRUN finds
# its QMVRUN32.INI there and shows the book its AUTOSTART entry names.
# Arguments: NAME=PROGRAM for QMVRUN, Pelto, Quaderwerfer, Vialoid, Zapfblitz,
# Zirpolan, then BOOK. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
six_programs "$@"
xvfb_setup "${bin[QMVRUN]}" "$book"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh OUT PROGRAM: OUT.png, the screen once the program's first window
# is up and has kept its pixels a moment; OUT.trace its record.
set -u
out="$1" program="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
QMV_TRACE="$out.trace" "$program" >"$out.log" 2>&1 & pid=$!
_up() { [ -n "$(xdotool search --onlyvisible --pid $pid 2>/dev/null)" ]; }
until_ok -- _up || exit 1
# pictures are drawn once the window is up: the screen still for a second
"$XVFB_PY" "$XWAIT" still "$(scaled 20)" 1000 1024 768 0 0 >/dev/null
import -window root "$out.png"
kill $pid
INNER
chmod +x "$work/inner.sh"

# copy NAME FOLDER: a copy of NAME's program folder at FOLDER; prints the program there.
copy() {
    local program="${bin[$1]}"
    mkdir -p "$2"
    cp -a "$(dirname "$program")/." "$2/"
    if [ "$1" = QMVRUN ]; then
        cp "$book" "$2/buch.zqv"
        printf '[AUTOSTART]\r\nFILE=\\buch.zqv\r\n' > "$2/QMVRUN32.INI"
    fi
    echo "$2/$(basename "$program")"
}

for name in QMVRUN Pelto Quaderwerfer Vialoid Zapfblitz Zirpolan; do
    for kind in plain bytes; do
        case $kind in
            plain) folder="$work/$name/Ordner" ;;
            bytes) folder="$work/$name/"$'Ordner-\xff\xfe' ;;
        esac
        program=$(copy "$name" "$folder")
        export XDG_CONFIG_HOME="$work/$name-$kind/config" XDG_DATA_HOME="$work/$name-$kind/data"
        xvfb_exec 120 1024x768x24 "$work/inner.sh" "$work/$name-$kind" "$program" >"$work/$name-$kind.xlog" 2>&1
    done
    if [ ! -f "$work/$name-plain.png" ] || [ ! -f "$work/$name-bytes.png" ]; then
        echo "FAIL $name: no window"; fail=1; cat "$work/$name"-*.log 2>/dev/null | tail -5; continue
    fi
    plain=$(colours "$work/$name-plain.png" 0 0 1024 768)
    bytes=$(colours "$work/$name-bytes.png" 0 0 1024 768)
    # QMVRUN's first window may be its page or, without the book, a file dialog: judged below
    [ "$name" = QMVRUN ] ||
        expect_eq "$name from a folder of other bytes: its pictures shown ($bytes colours, $plain from a plain one)" \
            "$([ $((bytes * 10)) -ge $((plain * 9)) ] && echo shown)" shown
    expect_eq "$name from a folder of other bytes: no box at start" \
        "$(grep -ac '^[0-9]* box ' "$work/$name-bytes.trace" 2>/dev/null)" \
        "$(grep -ac '^[0-9]* box ' "$work/$name-plain.trace" 2>/dev/null)"
done
# The book of the AUTOSTART entry, not the file dialog: its first page built, as from a plain folder.
for kind in plain bytes; do
    expect_eq "QMVRUN from a $kind folder: the book of its QMVRUN32.INI" \
        "$(grep -aq '^[0-9]* page ' "$work/QMVRUN-$kind.trace" 2>/dev/null && echo shown)" shown
done
exit $fail
