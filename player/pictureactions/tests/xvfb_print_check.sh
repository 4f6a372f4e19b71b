#!/bin/bash
# End-to-end check of the demo's "Drucken" page under Xvfb, printing into a
# PDF file (QMV_PRINT_TO): "Bild drucken" and Enter in the page setup print
# the picture where its settings put it; "Bild kopieren" and "Text kopieren"
# leave the picture and the text on the clipboard.
# Exits 77 (skipped) when Xvfb or the X, PDF or clipboard tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in xclip pdfinfo pdftotext pdftoppm python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
xvfb_setup "$program" "$book"
export QMV_PRINT_TO="$work/druck.pdf"
# expect_near NAME GOT WANT: colours within 8 per channel (PDF rendering rounds).
expect_near() {
    if python3 -c 'import sys; a, b = ([int(v) for v in s.split(",")] for s in sys.argv[1:3]); sys.exit(0 if all(abs(x - y) <= 8 for x, y in zip(a, b)) else 1)' "$2" "$3"; then
        echo "ok $1"
    else
        echo "FAIL $1: got $2, want $3"; fail=1
    fi
}

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_feature r "#E0E8F0"
import -window root "$out/page.png"
xdotool key alt+d; sleep 1.2
import -window root "$out/setup.png"
xdotool key Return
for i in $(seq 1 $(scaled 50)); do [ -s "$QMV_PRINT_TO" ] && break; sleep 0.1; done
sleep 0.8
xdotool key alt+k; sleep 0.8
xclip -selection clipboard -t image/png -o > "$out/clip.png" 2>/dev/null
xdotool key alt+t; sleep 0.8
xclip -selection clipboard -o > "$out/clip.txt" 2>/dev/null
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"

# The 640 x 480 page is centred at (192, 144); its background is 224,232,240.
expect_eq "Drucken page shown" "$(pixel "$work/page.png" 200 580)" "224,232,240"
expect_ne "page-setup dialog over the page" "$(pixel "$work/setup.png" 512 384)" "$(pixel "$work/page.png" 512 384)"
if [ -s "$work/druck.pdf" ]; then
    info=$(pdfinfo "$work/druck.pdf")
    expect_eq "one PDF page" "$(echo "$info" | awk '/^Pages:/ {print $2}')" "1"
    text=$(pdftotext "$work/druck.pdf" - | tr -s '\n' ' ')
    expect_eq "title printed" "$(echo "$text" | grep -c 'QMV Demo: Bild')" "1"
    expect_eq "page number printed" "$(echo "$text" | grep -c -- '-1-')" "1"
    pdftoppm -r 72 -png -singlefile "$work/druck.pdf" "$work/druck"
    # The picture (200 x 150, four colours) fills the width between 20 mm
    # margins, centred in the height; points of 1/72.27 inch, PDF ones 1/72.
    read -r w h <<<"$(echo "$info" | awk '/^Page size:/ {print $3, $5}')"
    probes=$(python3 - "$w" "$h" <<'PY'
import sys
w, h = (float(v) * 25.4 / 72 * 2.849 for v in sys.argv[1:3])
m = 20 * 2.849
W, H = w - 2 * m, h - 2 * m
pw, ph = 200, 150
pw_, ph_ = W, ph * W / pw
if ph_ > H: pw_, ph_ = pw_ / (ph_ / H), H
x0 = int(W + 0.5) // 2 - int(pw_ + 0.5) // 2
y0 = int(H + 0.5) // 2 - int(ph_ + 0.5) // 2
k = 72 / 72.27
for fx, fy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75), (0.5, -0.1)):
    print(int((m + x0 + fx * pw_) * k), int((m + y0 + fy * ph_) * k))
PY
)
    set -- $probes
    expect_near "printed picture: top left red" "$(pixel "$work/druck.png" $1 $2)" "224,32,32"
    expect_near "printed picture: top right green" "$(pixel "$work/druck.png" $3 $4)" "32,160,32"
    expect_near "printed picture: bottom left blue" "$(pixel "$work/druck.png" $5 $6)" "32,32,224"
    expect_near "printed picture: bottom right yellow" "$(pixel "$work/druck.png" $7 $8)" "224,224,32"
    expect_near "paper white above the picture" "$(pixel "$work/druck.png" $9 ${10})" "255,255,255"
else
    echo "FAIL no PDF printed"; fail=1
fi
if [ -s "$work/clip.png" ]; then
    expect_eq "clipboard picture size" "$(identify -format '%wx%h' "$work/clip.png")" "200x150"
    expect_eq "clipboard picture: top left red" "$(pixel "$work/clip.png" 50 37)" "224,32,32"
    expect_eq "clipboard picture: bottom right yellow" "$(pixel "$work/clip.png" 150 112)" "224,224,32"
else
    echo "FAIL no picture on the clipboard"; fail=1
fi
expect_eq "clipboard text" "$(cat "$work/clip.txt")" "Ein Text zum Kopieren"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
