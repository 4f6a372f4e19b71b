#!/bin/bash
# A book rebuilt without fonts shows no font of the book it replaces: QMVRUN
# under Xvfb draws a text in a font the book brings (a font of filled squares,
# tests/blockfont.py) as squares, and after zqvmake wrote the same book again
# without `fonts` it draws the text in the player's own font, because the old
# font file beside the book is gone. A font file whose name differs from the
# book's in case is taken.
# Usage: xvfb_rebuilt_fonts.sh QMVRUN ZQVMAKE. Exits 77 (skipped) without Xvfb.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
"$XVFB_PY" "$(dirname "$0")/blockfont.py" "Zqv Block" "$work/block.ttf" || { echo "no font made"; exit 1; }

# One page of the colour #F0E8E0 with a text of dots, the first at page (40, 40).
book() {
    printf '{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E8F0"}, "objects": [
   {"Kind": "Text", "Id": 1, "Rect": [40, 40, 600, 200],
    "data": {"Text": "....", "Font": {"Face": "Zqv Block", "Height": 100, "Color": "0x000000"}}}]}]%s}\n' "$1"
}
book ', "fonts": [{"Face": "Zqv Block", "File": "block.ttf"}]' > "$work/mit.json"
book '' > "$work/ohne.json"
make_book "$zqvmake" "$work/mit.json" "$work/mit.zqv"
make_book "$zqvmake" "$work/mit.json" "$work/buch.zqv"
[ -f "$work/buch.fdt" ] || { echo "no font file written"; exit 1; }
make_book "$zqvmake" "$work/ohne.json" "$work/buch.zqv"
# The font file is the book's name with the extension .fdt, found whatever
# the case of either name: Gross.ZQV takes gross.FDT.
make_book "$zqvmake" "$work/mit.json" "$work/gross.zqv"
mv "$work/gross.zqv" "$work/Gross.ZQV"; mv "$work/gross.fdt" "$work/gross.FDT"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
for file in mit.zqv buch.zqv Gross.ZQV; do
    name=${file%.*}
    "$program" "$out/$file" & pid=$!
    qmvrun_wait_title
    until_is 200 500 "#F0E8E0"
    screen_still
    # Inside the first square of the book's font, above where a dot lies.
    probe 272 224 > "$out/$name.pixel"
    import -window root "$out/$name.png"
    qmvrun_quit $pid "$out/$name.code"
done
touch "$out/done"
INNER
xvfb_run_inner done "$program" "" "$work"

expect_eq "the book's own font draws squares" "$(cat "$work/mit.pixel")" "#000000"
expect_eq "Gross.ZQV draws with the font of gross.FDT" "$(cat "$work/Gross.pixel")" "#000000"
expect_eq "the rebuilt book draws without the old font" "$(cat "$work/buch.pixel")" "#F0E8E0"
expect_eq "no old font file beside the rebuilt book" "$([ -e "$work/buch.fdt" ] && echo present || echo gone)" "gone"
expect_eq "player exit with its font" "$(cat "$work/mit.code")" "0"
expect_eq "player exit without" "$(cat "$work/buch.code")" "0"
expect_eq "player exit of Gross.ZQV" "$(cat "$work/Gross.code")" "0"
exit $fail
