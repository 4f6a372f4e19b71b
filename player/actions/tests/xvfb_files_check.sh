#!/bin/bash
# End-to-end check of the demo's "Dateien" page under Xvfb: "ZIP entpacken"
# with a target typed under drive C: unpacks the archive and shows the result
# box; into a target whose folder "texte" is a file it writes nothing and
# shows the refusal; "Datei kopieren" copies the text into the typed folder, given in drive
# form or as a native path, and an empty target gets a message while the
# dialog stays open.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C/Gesperrt"
echo "eine Datei" > "$QMV_DRIVE_C/Gesperrt/texte"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# Started in a folder of drive C:, where a native path taken for a Windows one would land.
program=$(realpath "$program"); book=$(realpath "$book")
(cd "$QMV_DRIVE_C" && exec "$program" "$book") & pid=$!
# one_window_not ID: until one visible window carries the title, another than ID.
one_window_not() {
    local end=$((SECONDS + wait_seconds)) ids
    while :; do
        ids=$(xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null)
        [ "$(grep -c . <<<"$ids")" = 1 ] && [ "$ids" != "$1" ] && return 0
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
# until_file FILE: until FILE exists.
until_file() {
    local end=$((SECONDS + wait_seconds))
    until [ -f "$1" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}
qmvrun_feature e "#E0F0E8"
import -window root "$out/page.png"
xdotool key alt+z
windows_are 1
screen_still
import -window root "$out/zipdialog.png"
xdotool key ctrl+a; xdotool type --delay 20 'C:\Entpackt'; xdotool key Return
until_file "$QMV_DRIVE_C/Entpackt/texte/kapitel2.txt"
until_not 512 384 "#E0F0E8"
screen_still
import -window root "$out/result.png"
xdotool key Return
until_is 512 384 "#E0F0E8"
import -window root "$out/after.png"
# The archive's liesmich.txt comes before texte/kapitel1.txt: refused before it is written.
xdotool key alt+z
windows_are 1
dialog=$(xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null)
xdotool key ctrl+a; xdotool type --delay 20 'C:\Gesperrt'; xdotool key Return
one_window_not "$dialog"
screen_still
import -window root "$out/refused.png"
xdotool key Return
windows_are 0
until_is 512 384 "#E0F0E8"
xdotool key alt+k
windows_are 1
xdotool key ctrl+a; xdotool type --delay 20 'C:\Kopie'; xdotool key Return
until_file "$QMV_DRIVE_C/Kopie/liesmich.txt"
windows_are 0
xdotool key alt+k
windows_are 1
xdotool key ctrl+a; xdotool type --delay 20 "$QMV_DRIVE_C/Nativ"; xdotool key Return
until_file "$QMV_DRIVE_C/Nativ/liesmich.txt"
windows_are 0
# An empty target: the copy dialog and the message box carry the application's title.
xdotool key alt+k
windows_are 1
xdotool key ctrl+a BackSpace Return
windows_are 2
xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | wc -l > "$out/emptywindows"
xdotool key Return
windows_are 1
xdotool key Escape
windows_are 0
xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | wc -l > "$out/afterwindows"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$book" "$work"

# The 640 x 480 page is centred at (192, 144); its background is 224,240,232.
expect_eq "Dateien page shown" "$(pixel "$work/page.png" 200 500)" "224,240,232"
expect_gt "copy dialog over the page" "$(colours "$work/zipdialog.png" 362 334 300 100)" 2
expect_eq "archive unpacked" "$(cat "$work/c/Entpackt/texte/kapitel1.txt" 2>/dev/null | head -1)" "Kapitel 1"
expect_eq "archive paths kept" "$(ls "$work/c/Entpackt" 2>/dev/null | tr '\n' ' ')" "liesmich.txt texte "
if [ "$(pixel "$work/result.png" 512 384)" != "224,240,232" ] && [ "$(pixel "$work/after.png" 512 384)" = "224,240,232" ]; then
    echo "ok result box shown and closed"
else
    echo "FAIL result box: $(pixel "$work/result.png" 512 384) then $(pixel "$work/after.png" 512 384)"; fail=1
fi
expect_gt "refusal box shown" "$(colours "$work/refused.png" 362 334 300 100)" 2
expect_eq "nothing unpacked where texte is a file" "$(ls -A "$work/c/Gesperrt" | tr '\n' ' ')" "texte "
expect_eq "the file texte kept" "$(cat "$work/c/Gesperrt/texte")" "eine Datei"
expect_eq "file copied" "$(cmp -s "$work/c/Kopie/liesmich.txt" "$(dirname "$book")/liesmich.txt" && echo same)" "same"
expect_eq "file copied into the native path typed" \
    "$(cmp -s "$work/c/Nativ/liesmich.txt" "$(dirname "$book")/liesmich.txt" && echo same)" "same"
expect_eq "an empty target gets a message over the open dialog" "$(cat "$work/emptywindows")" "2"
expect_eq "the message and the dialog closed" "$(cat "$work/afterwindows")" "0"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
