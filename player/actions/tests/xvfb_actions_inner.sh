# Sourced by the inner scripts of the action checks (codes, codes2) after
# $QMVRUN_INNER: the waits they share.

# box KEY NAME: presses KEY, waits until the box NAME is the only visible
# window of that name (a dialog of the same name it follows has gone), adds
# its text (Ctrl+C into it) to $out/boxes as "NAME: LINE|LINE", closes it.
# The text is taken from the same read that shows the box's whole copy.
box() {
    [ -z "$1" ] || xdotool key "$1"
    local end=$((SECONDS + wait_seconds)) ids text=""
    win=""
    while [ $SECONDS -lt $end ]; do
        ids=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null)
        [ "$(grep -c . <<<"$ids")" = 1 ] && { win=$ids; break; }
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no box $2" >> "$out/boxes"; return; }
    # The clipboard holds "leer" before the first Ctrl+C: no earlier box's copy is read.
    printf leer | xclip -selection clipboard
    until [ "$(xclip -selection clipboard -o 2>/dev/null)" = leer ] || [ $SECONDS -ge $end ]; do sleep 0.05; done
    while [ $SECONDS -lt $end ]; do
        xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key ctrl+c
        text=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r')
        [ "$(grep -c '^---' <<<"$text")" -ge 4 ] && break
        sleep 0.1
    done
    echo "$2: $(awk '/^---/ {n++; next} n == 2' <<<"$text" | paste -sd '|')" >> "$out/boxes"
    xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key Return
    while xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -qx "$win" && [ $SECONDS -lt $end ]; do
        sleep 0.1
    done
}

# until_pdf FILE: until the player has written FILE whole: it ends in the
# PDF trailer and reads as a PDF.
until_pdf() {
    local end=$((SECONDS + wait_seconds))
    until tail -c 32 "$1" 2>/dev/null | grep -q '%%EOF' && pdfinfo "$1" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

