# Sourced by the inner scripts of the action checks (codes, codes2) after
# $QMVRUN_INNER (whose `box` they use): the waits they share.

# until_pdf FILE: until the player has written FILE whole: it ends in the
# PDF trailer and reads as a PDF.
until_pdf() {
    local end=$((SECONDS + wait_seconds))
    until tail -c 32 "$1" 2>/dev/null | grep -q '%%EOF' && pdfinfo "$1" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

