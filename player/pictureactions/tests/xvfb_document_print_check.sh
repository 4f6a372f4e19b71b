#!/bin/bash
# The plain document that shows liesmich.txt on the demo's "Drucken" page, in
# QMVRUN under Xvfb, printing into a PDF file (QMV_PRINT_TO): "Dokument
# drucken" (code 23) prints the document's file, "Pfad kopieren" (code 72)
# leaves the file's full path on the clipboard.
# Exits 77 (skipped) when Xvfb or the X, PDF or clipboard tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in xclip pdftotext; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
xvfb_setup "$program" "$book"
export QMV_PRINT_TO="$work/dokument.pdf"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_feature r "#E0E8F0"
# Something else on the clipboard first, so the path is known to come from the code.
echo -n "vorher" | xclip -selection clipboard
xdotool key alt+o
for i in $(seq 1 100); do [ -s "$QMV_PRINT_TO" ] && break; sleep 0.1; done
xdotool key alt+p
for i in $(seq 1 100); do
    xclip -selection clipboard -o > "$out/clip.txt" 2>/dev/null
    [ "$(cat "$out/clip.txt")" != "vorher" ] && break
    sleep 0.1
done
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"

if [ -s "$work/dokument.pdf" ]; then
    expect_eq "the document's file printed" "$(pdftotext "$work/dokument.pdf" - | grep -c 'Diese Datei gehört zur Demo-Präsentation.')" "1"
else
    echo "FAIL no PDF printed"; fail=1
fi
expect_eq "the file's full path on the clipboard" "$(cat "$work/clip.txt")" "$(dirname "$book")/liesmich.txt"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
