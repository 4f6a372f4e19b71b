#!/bin/bash
# Printing in QMVRUN where no printer is set up and no QMV_PRINT_TO is given,
# under Xvfb: "Bild drucken" on the demo's "Drucken" page and Enter in the
# page setup bring up the print dialog, which offers a PDF file; Enter there
# prints the picture page into a PDF file in the home folder named after the
# book's title (one page, with its title and page number), and no box says
# that there is no printer.
# Exits 77 (skipped) when Xvfb or the X or PDF tools are missing, or when a
# system printer is set up.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in pdfinfo pdftotext; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
if command -v lpstat >/dev/null 2>&1 && lpstat -d 2>/dev/null | grep -q 'system default destination'; then
    echo "skip: a system printer is set up"; exit 77
fi
xvfb_setup "$program" "$book"
unset QMV_PRINT_TO

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# until_window NAME: the id of the first visible window whose name matches, 10 s at most.
until_window() {
    local w
    for i in $(seq 1 $(scaled 100)); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
"$program" "$book" & pid=$!
qmvrun_feature r "#E0E8F0"
xdotool key alt+d
setup=$(until_window '^Druckseite einrichten$') && echo shown > "$out/setup"
xdotool windowfocus --sync "$setup" 2>/dev/null
xdotool key Return
# Qt's print dialog, in English or German.
dialog=$(until_window '^(Print|Drucken)$') && echo shown > "$out/dialog"
import -window root "$out/dialog.png"
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return
for i in $(seq 1 $(scaled 100)); do
    pdf=$(find "$HOME" -maxdepth 1 -name '*.pdf' -size +0 2>/dev/null | head -1)
    [ -n "$pdf" ] && break
    sleep 0.1
done
[ -n "$pdf" ] && cp "$pdf" "$out/printed.pdf" && basename "$pdf" > "$out/name"
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^(Print|Drucken)$' >/dev/null 2>&1 || break; sleep 0.1; done
frame=$(xdotool search --name '^QMV Demo$' 2>/dev/null | head -1)
[ -n "$frame" ] && xdotool windowfocus --sync "$frame" 2>/dev/null
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"

expect_eq "page setup shown" "$(cat "$work/setup" 2>/dev/null)" "shown"
expect_eq "print dialog shown, no box about a missing printer" "$(cat "$work/dialog" 2>/dev/null)" "shown"
if [ -s "$work/printed.pdf" ]; then
    expect_eq "one PDF page" "$(pdfinfo "$work/printed.pdf" | awk '/^Pages:/ {print $2}')" "1"
    text=$(pdftotext "$work/printed.pdf" - | tr -s '\n' ' ')
    expect_eq "title printed" "$(echo "$text" | grep -c 'QMV Demo: Bild')" "1"
    expect_eq "page number printed" "$(echo "$text" | grep -c -- '-1-')" "1"
else
    echo "FAIL no PDF file in the home folder"; fail=1
fi
expect_eq "the PDF file named after the book's whole title" "$(cat "$work/name" 2>/dev/null)" "QMV Demo.pdf"
expect_eq "Esc ends with 0" "$(cat "$work/exit" 2>/dev/null)" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
