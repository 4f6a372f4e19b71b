#!/bin/bash
# The search and keyword dialogs under Xvfb, driven by keys as a user drives
# them (no Ctrl+A before typing): a book of three records and one page with
# E&xport (the shown record into a dBase file), S&uchen (the search of the
# shown page), &Wörter (the keyword list of Feld02 cut at ',') and &Liste (the
# same list with option 64: a choice shows only on request).
# - &Liste: "ze" typed selects Zebra; Enter, the OK command of the list whose
#   OK button is hidden, shows it (Maus's record).
# - &Wörter: the list shows its first word (Hund's record); "ze" selects Zebra;
#   Tab to the list and End, on the word selected already, shows it; h and z
#   typed at once there are two searches, ending on Zebra; Enter in the field,
#   the OK command, closes the list.
# - S&uchen: a search for Zebra finds nothing; the dialog opened again holds
#   Zebra selected, so "Maus" typed replaces it and finds Maus; Enter on the
#   focused "&Hilfe" shows the help, Enter on the focused "Abbruch" closes the
#   dialog without a search; Home in the result list, on the hit shown
#   already, shows it again after the keyword list showed another record.
# - &Wörter again: Alt with a letter or a digit types nothing into the field.
# Judged by the exported records, the message boxes' texts and the windows shown.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
dbfdump="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program"

source "$(dirname "$0")/tiere_book.sh"
tiere_book "$work/keys.json" "" ',
    {"Kind": "Schalter", "Id": 5, "Rect": [380, 400, 480, 440],
     "data": {"Style": 0, "Caption": "&Liste",
              "actions": [{"Code": 32, "Flags": 1, "SearchOptions": 70, "Strings": ["Feld02"]}]}}'
make_book "$zqvmake" "$work/keys.json" "$work/keys.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
# The frame's id once it shows (it exists a while before).
focus_window '^QMV Demo$'; frame=$win
until_is 200 500 "#F8F0E8"
screen_still
# open_list KEY: the keyword list opened by KEY is $words, with the focus.
open_list() {
    xdotool windowfocus --sync "$frame"; xdotool key "$1"
    focus_window '^Stichwortliste$'; words=$win
    screen_still
    xdotool windowfocus --sync "$words"
}
# export_as NAME: the page's current record saved as NAME.dbf; WINDOW gets the focus back.
export_as() {
    xdotool windowfocus --sync "$frame"; xdotool key alt+x
    focus_window '^Speichern unter$'
    xdotool key ctrl+a; xdotool type --delay 20 "$out/$1.dbf"; save_new
    until_filled "$out/$1.dbf"
    screen_still
    [ -z "${2:-}" ] || xdotool windowfocus --sync "$2"
}
# shown_after NAME WINDOW: whether WINDOW is still shown a while after the last key.
shown_after() {
    local end=$((SECONDS + $(scaled 5)))
    while xwininfo -id "$2" 2>/dev/null | grep -q 'Map State: IsViewable' && [ $SECONDS -lt $end ]; do sleep 0.1; done
    if xwininfo -id "$2" 2>/dev/null | grep -q 'Map State: IsViewable'; then echo shown; else echo closed; fi > "$out/$1.window"
}

open_list alt+l
xdotool type --delay 40 "ze"; screen_still
xdotool key Return; screen_still
export_as list-enter "$words"
xdotool key Escape
shown_after list-escape "$words"

open_list alt+w
export_as words-first "$words"
xdotool type --delay 40 "ze"; screen_still
xdotool key Tab End; screen_still
export_as words-end "$words"
# h and z typed at once in the list: h goes to Hund, z on to Zebra (each letter its own search).
xdotool type --delay 50 "hz"; screen_still
export_as words-letters "$words"
xdotool key shift+Tab Return
shown_after words-enter "$words"

xdotool windowfocus --sync "$frame"; xdotool key alt+u
focus_window '^Suchfunktion$'; dialog=$win
screen_still
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "Zebra"; xdotool key Return
box_line search-zebra
xdotool windowfocus --sync "$dialog"; xdotool key Escape
shown_after search-escape "$dialog"
xdotool windowfocus --sync "$frame"; xdotool key alt+u
focus_window '^Suchfunktion$'; dialog=$win
screen_still
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "Maus"; xdotool key Return
box_line search-maus
# The Maus hit is shown; the keyword list then shows Hund's record. Home in the
# result list (Tab four times from the field), on the hit shown already, shows it again.
open_list alt+w
xdotool key Escape
shown_after words-again "$words"
export_as search-moved
xdotool windowfocus --sync "$dialog"; xdotool key Tab Tab Tab Tab Home; screen_still
export_as search-home "$dialog"
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab
# The tab chain runs backwards from the field to "&Hilfe", then "Abbruch".
xdotool windowfocus --sync "$dialog"; xdotool key shift+Tab Return
box_line search-help
xdotool windowfocus --sync "$dialog"; xdotool key shift+Tab Return
shown_after search-cancel "$dialog"
windows_are 0 && echo none > "$out/search-cancel.box"
# Alt with a letter or a digit in the list's field names no control: it types nothing; x then types.
open_list alt+w
xdotool key alt+z alt+1 alt+shift+b; screen_still
edit_field x
xdotool key Escape
shown_after words-alt "$words"
xdotool windowfocus --sync "$frame"
qmvrun_quit $pid "$out/exit"
touch "$out/done"
INNER
XVFB_SECONDS=${XVFB_SECONDS:-200} xvfb_run_inner done "$program" "$work/keys.zqv" "$work"

# feld NAME: Feld01 of the exported record.
feld() { "$dbfdump" "$work/$1.dbf" 2>/dev/null | "$XVFB_PY" -c 'import json, sys; print(json.load(sys.stdin)["records"][0]["values"][0])'; }
expect_eq "Liste: Enter with the OK button hidden shows the word typed to (Zebra: Maus's record)" "$(feld list-enter)" "Hun"
expect_eq "Liste: Escape closes it" "$(cat "$work/list-escape.window")" "closed"
expect_eq "Wörter: the first word shown at once (Hund's record)" "$(feld words-first)" "Hundehütte"
expect_eq "Wörter: End on Zebra, selected already by typing, shows it (Maus's record)" "$(feld words-end)" "Hun"
expect_eq "Wörter: h and z typed at once in the list end on Zebra (Maus's record)" "$(feld words-letters)" "Hun"
expect_eq "Wörter: Enter, the OK command, closes the list" "$(cat "$work/words-enter.window")" "closed"
expect_eq "Suchen: Zebra is not found" "$(cat "$work/search-zebra.box")" "Eintrag nicht gefunden!"
expect_eq "Suchen: Escape closes the dialog" "$(cat "$work/search-escape.window")" "closed"
expect_eq "Suchen: opened again, Maus typed replaces the selected Zebra" "$(cat "$work/search-maus.box")" \
    "Es wurde ein Eintrag gefunden."
expect_eq "Suchen: the keyword list showed Hund's record" "$(feld search-moved)" "Hundehütte"
expect_eq "Suchen: Home on the hit shown already in the result list shows it again (Maus's record)" \
    "$(feld search-home)" "Hun"
expect_eq "Suchen: Enter on the focused Hilfe shows the help" "$(cat "$work/search-help.box")" "Suchen nach einem Wort:"
expect_eq "Suchen: Enter on the focused Abbruch closes the dialog" "$(cat "$work/search-cancel.window")" "closed"
expect_eq "Suchen: and searches nothing" "$(cat "$work/search-cancel.box" 2>/dev/null)" "none"
expect_eq "Wörter: Alt with a letter or a digit types nothing into the field" "$(cat "$work/fields" 2>/dev/null)" "x"
expect_eq "Esc ends the player with 0" "$(cat "$work/exit")" "0"
exit $fail
