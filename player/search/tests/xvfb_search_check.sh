#!/bin/bash
# End-to-end check of the demo's full-text search under Xvfb: "Suchen" on the
# "Datenbank" page opens "Suchfunktion", a typed word and Enter search every
# page, the count message is closed, the result list holds the hit, and
# choosing it shows the other database page with that record's name and
# document, both compared with a rendering of the record expected; the
# keyword list opens with the page's words and typing selects one.
# Then a book of four records: searches typed with their option boxes, each
# judged by the text of its message box, and the hit shown at once judged by
# the record the page exports. The four runs (the demo, the book, a book of
# its edges, QMVRUN32.INI) go side by side, each on a screen of its own.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
dbfdump="$4"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
xvfb_setup "$program" "$book"

# The boxes the cases toggle, as keys from the search field and back to it.
W="Tab space shift+Tab"; C="Tab Tab space shift+Tab shift+Tab"; X="Tab Tab Tab space shift+Tab shift+Tab shift+Tab"

search_demo() {
# Page "Suche" showing the record Katze: its name and its document, where the page shows them.
cp "$(dirname "$book")/suche_katze.txt" "$work/"
expected_book "$zqvmake" "0xD8E8F0" "$work/expected.zqv" <<'JSON'
  {"Kind": "Text", "Id": 1, "Rect": [20, 80, 620, 120],
   "data": {"Text": "Katze", "Font": {"Face": "Arial", "Height": 24, "Weight": 700, "Color": "0x800000"}}},
  {"Kind": "Dokument", "Id": 2, "Rect": [20, 340, 620, 470],
   "data": {"Flags": "0x1003", "FileName": "E:\\suche_katze.txt", "BackColor": "0xFFFFFF",
            "Font": {"Face": "Arial", "Height": 20, "Color": "0x000000"}}}
JSON

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# settled W H X Y [NOT]: a screen rectangle's hash once it has kept still for
# 300 ms (and is not NOT).
settled() { "$py" "$XWAIT" still "$wait_seconds" 300 "$@"; }
"$program" "$book" 2> "$out/stderr" & pid=$!
# Page 1 -> "Objekte" -> "Inhalt" -> "Datenbank".
qmvrun_feature d "#FFFFFF"
settled 1024 768 0 0 >/dev/null
# "Suchen" at page (82, 372); the 640 x 480 page is centred at (192, 144).
xdotool mousemove 274 516 click 1
dialog=$(shown_window '^Suchfunktion$')
echo "${dialog:-none}" > "$out/dialog"
list="300 14 0 0"
if [ -n "$dialog" ]; then
    xdotool getwindowgeometry --shell "$dialog" > "$out/geometry"
    # The result list: dialog units (25, 91), 235 wide.
    eval "$(grep -E '^(X|Y)=' "$out/geometry")"
    list="300 14 $((X + 42)) $((Y + 151))"
fi
settled 1024 768 0 0 >/dev/null
import -window root "$out/open.png"
empty=$(region $list)
xdotool type --delay 50 "Schnurrhaare"
before=$(settled 1024 768 0 0)
# The count message: the screen changes and settles.
xdotool key Return
settled 1024 768 0 0 "$before" >/dev/null
import -window root "$out/message.png"
# The count message is closed; the list holds the hit.
xdotool key Return
settled $list "$empty" >/dev/null
settled 1024 768 0 0 >/dev/null
import -window root "$out/results.png"
# To the result list and choose its item.
xdotool key Tab Tab Tab Tab; sleep 0.3
import -window root "$out/tabbed.png"
xdotool key alt+Down; sleep 0.8
import -window root "$out/popup.png"
# The chosen record: page "Suche" (#F0E8D8) with its name and document.
xdotool key Return
until_is 822 344 "#F0E8D8"
settled 1024 768 0 0 >/dev/null
import -window root "$out/page.png"
# Escape closes the dialog, not the presentation.
xdotool key Escape
until_is 500 400 "#F0E8D8"
import -window root "$out/closed.png"
qmvrun_quit $pid "$out/exit"

# "Stichwörter" at page (172, 372): the keyword list of Feld01; typing picks a word.
"$program" "$book" & pid=$!
qmvrun_feature d "#FFFFFF"
settled 1024 768 0 0 >/dev/null
xdotool mousemove 364 516 click 1
keywords=
end=$((SECONDS + wait_seconds))
while [ -z "$keywords" ] && [ $SECONDS -lt $end ]; do
    keywords=$(xdotool search --onlyvisible --name '^Stichwortliste$' 2>/dev/null | head -1)
    [ -n "$keywords" ] || sleep 0.1
done
echo "${keywords:-none}" > "$out/keywords"
if [ -n "$keywords" ]; then
    xdotool getwindowgeometry --shell "$keywords" | grep -E '^(X|Y)=' > "$out/kwgeometry"
    eval "$(cat "$out/kwgeometry")"
    # The word list below the field: from (10, 60) of the dialog, 260 x 180.
    # The list's changes do not reach the root window's pixels that xwait.py reads
    # (the dialog has a visual of its own): it is judged in shots, as import takes them.
    settled 260 180 $((X + 10)) $((Y + 60)) >/dev/null
    import -window root "$out/kwlist.png"
    list_of() { convert "$1" -crop "260x180+$((X + 10))+$((Y + 60))" +repage -format "%#" info:; }
    words=$(list_of "$out/kwlist.png")
    xdotool type --delay 60 "Hund"
    end=$((SECONDS + wait_seconds))
    while import -window root "$out/kwtyped.png" && [ "$(list_of "$out/kwtyped.png")" = "$words" ] &&
          [ $SECONDS -lt $end ]; do sleep 0.2; done
    xdotool key Escape
    for i in $(seq 1 $(scaled 100)); do
        xdotool search --onlyvisible --name '^Stichwortliste$' >/dev/null 2>&1 || break
        sleep 0.1
    done
fi
qmvrun_quit $pid "$out/kwexit"
qmvrun_reference "$out/expected.zqv" "#F0E8D8" "$out/expected.png"
INNER
# Two runs of the demo and one of the expected record.
XVFB_SECONDS=${XVFB_SECONDS:-170} xvfb_run_inner exit "$program" "$book" "$work"

expect_ne "Suchfunktion opens" "$(cat "$work/dialog")" "none"
if [ -f "$work/geometry" ]; then
    source "$work/geometry"
    # The result list: dialog units (25, 91), 235 wide.
    lx=$((X + 38)); ly=$((Y + 148))
    expect_ne "result list holds the hit" "$(signature "$work/open.png" 300 14 $((lx + 4)) $((ly + 3)))" \
        "$(signature "$work/results.png" 300 14 $((lx + 4)) $((ly + 3)))"
    expect_gt "result list holds text" "$(colours "$work/results.png" $((lx + 4)) $((ly + 3)) 300 14)" 8
fi
expect_ne "a message box is shown after the search" "$(signature "$work/message.png" 1024 768 0 0)" \
    "$(signature "$work/results.png" 1024 768 0 0)"
# Page "Suche": background 240,232,216; Feld01 and the document of the chosen record.
expect_eq "the other database page is shown" "$(pixel "$work/page.png" 822 344)" "240,232,216"
expect_eq "Escape closed the dialog over the page" "$(pixel "$work/closed.png" 500 400)" "240,232,216"
expect_eq "expected record shown" "$(pixel "$work/expected.png" 822 344)" "240,232,216"
same_region "the hit shows the record Katze" "$work/page.png" 212 224 "$work/expected.png" 212 224 600 40
same_region "the hit shows Katze's document" "$work/page.png" 216 488 "$work/expected.png" 216 488 590 120
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
# What the player said when it did not end well.
[ "$(cat "$work/exit")" = 0 ] || sed "s/^/  player: /" "$work/stderr" 2>/dev/null
expect_ne "Stichwörter opens the keyword list" "$(cat "$work/keywords")" "none"
if [ -f "$work/kwgeometry" ]; then
    source "$work/kwgeometry"
    # The word list below the field: from (10, 60) of the dialog, 260 x 180.
    expect_gt "the keyword list holds the page's words" "$(colours "$work/kwlist.png" $((X + 10)) $((Y + 60)) 260 180)" 8
    expect_ne "typing a word selects it in the list" "$(signature "$work/kwlist.png" 260 180 $((X + 10)) $((Y + 60)))" \
        "$(signature "$work/kwtyped.png" 260 180 $((X + 10)) $((Y + 60)))"
fi
expect_eq "Escape closes the list, then the player ends with 0" "$(cat "$work/kwexit")" "0"
}

# A book of one page searching only itself (option long 0: no "&Anzeigen"),
# the column list Feld01, all names visited. Each case: the option boxes
# toggled (keys from the search field and back to it), the text typed, Enter;
# judged by the text of the message box that follows. The boxes keep their
# state from case to case. Then the keyword list of Feld02 alone (option 6:
# the list, cut at ','; no names): « Katze», Hund (Hund's record), Hund
# (Katze's), Maus (Hund's), Zebra (Maus's record); which record a choice
# shows is judged by the record the page exports.
source "$(dirname "$0")/tiere_book.sh"
# words_book: $work/words.zqv.
words_book() {
    tiere_book "$work/words.json" ', {"Name": "Pferd", "Row": ["Hund und Katze"]}'
    make_book "$zqvmake" "$work/words.json" "$work/words.zqv"
}

# The start of the runs on words.zqv and edges.zqv: the player, the search
# dialog named $DIALOG by Alt+U, and each row of $out/cases (a row named key-*:
# only its keys, no search text) with its box's line in $out/NAME.box.
export SEARCH_CASES="$work/search-cases.sh"
cat > "$SEARCH_CASES" <<'CASES_RUN'
"$program" "$book" & pid=$!
# The windows are taken once they show (a slow start maps them late).
focus_window '^QMV Demo$'; frame=$win
until_is 200 500 "#F8F0E8"
screen_still
xdotool key alt+u
focus_window "^$DIALOG\$"; dialog=$win
screen_still
while IFS='|' read -r name keys text want; do
    xdotool windowfocus --sync "$dialog"
    [ -z "$keys" ] || xdotool key $keys
    case "$name" in key-*) ;; *) xdotool key ctrl+a; xdotool type --delay 20 "$text"; xdotool key Return ;; esac
    box_line "$name"
done < "$out/cases"
CASES_RUN
# cases_inner: $work/inner.sh of the runs of the cases alone: then Escape
# closes the dialog, Esc the player ($RUN.exit, $RUN.done).
cases_inner() {
    cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$SEARCH_CASES"
xdotool windowfocus --sync "$dialog"; xdotool key Escape
until_gone "^$DIALOG\$"
xdotool windowfocus --sync "$frame"
screen_still
qmvrun_quit $pid "$out/$RUN.exit"
touch "$out/$RUN.done"
INNER
}

search_words() {
words_book
# name | keys | search text | the box's text (its first line)
cat > "$work/cases" <<CASES
plain|| Hund |Es wurden 3 Einträge gefunden
query||"hund" Oder "katze"|Es wurden 3 Einträge gefunden
lower||"maus" oder "pferd"|Es wurden 2 Einträge gefunden
odd||"Hund|Falsche Anzahl von Anführungsstrichen!
noparse||"Hund" "Katze"|Fehlerhafte Suchabfrage!
blanks||   |Es wurden 4 Einträge gefunden
none||Zebra|Eintrag nicht gefunden!
whole|$W|Hund|Es wurden 2 Einträge gefunden
wholequery||"Hund"|Es wurden 2 Einträge gefunden
again|$X|"Hund"|Es wurde kein neuer Eintrag gefunden.
case|$W $C $X|HUND|Es wurde ein Eintrag gefunden.
CASES
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$SEARCH_CASES"
xdotool windowfocus --sync "$dialog"; xdotool key alt+h; box_line help
# The one hit of the last search is shown at once: the page exports it.
xdotool windowfocus --sync "$frame"; xdotool key alt+x
focus_window '^Speichern unter$'
xdotool key ctrl+a; xdotool type --delay 20 "$out/hit.dbf"; save_new
until_filled "$out/hit.dbf"
# Escape closes the dialog.
xdotool windowfocus --sync "$dialog"; xdotool key Escape
until_gone '^Suchfunktion$'
# export NAME: the page's current record saved as NAME.dbf; the keyword list gets the focus back.
export_as() {
    xdotool windowfocus --sync "$frame"; xdotool key alt+x
    focus_window '^Speichern unter$'
    xdotool key ctrl+a; xdotool type --delay 20 "$out/$1.dbf"; save_new
    until_filled "$out/$1.dbf"
    screen_still
    xdotool windowfocus --sync "$words"
}
xdotool windowfocus --sync "$frame"; xdotool key alt+w
focus_window '^Stichwortliste$'; words=$win
screen_still
export_as kw-first
# From the field to the list: its last word, then its third and fourth.
xdotool key Tab End; screen_still
export_as kw-last
xdotool key Home Down Down; screen_still
export_as kw-third
xdotool key Down; screen_still
export_as kw-fourth
xdotool key Up shift+Tab; xdotool type --delay 40 "ze"; screen_still
export_as kw-typed
xdotool key ctrl+a BackSpace; screen_still
export_as kw-cleared
xdotool key Escape
until_gone '^Stichwortliste$'
xdotool windowfocus --sync "$frame"
qmvrun_quit $pid "$out/words.exit"
touch "$out/words.done"
INNER
export DIALOG=Suchfunktion
XVFB_SECONDS=${XVFB_SECONDS:-300} xvfb_run_inner words.done "$program" "$work/words.zqv" "$work"
while IFS='|' read -r name keys text want; do
    expect_eq "search «$text»${keys:+ (boxes: $keys)}" "$(cat "$work/$name.box")" "$want"
done < "$work/cases"
expect_eq "Hilfe shows the help" "$(cat "$work/help.box")" "Suchen nach einem Wort:"
# feld NAME: Feld01 of the exported record.
feld() { "$dbfdump" "$work/$1.dbf" | "$XVFB_PY" -c 'import json, sys; print(json.load(sys.stdin)["records"][0]["values"][0])'; }
expect_eq "the one hit of a search of the shown page is shown at once (Katze's record)" "$(feld hit)" "HUND"
expect_eq "the keyword list opens on its first word « Katze», shown at once (Hund's record)" "$(feld kw-first)" "Hundehütte"
expect_eq "its last word Zebra chosen in the list shows Maus's record" "$(feld kw-last)" "Hun"
expect_eq "the third word is Katze's Hund (Hund,Hund gave one word)" "$(feld kw-third)" "HUND"
expect_eq "the fourth word is Maus, a piece of Hund's value" "$(feld kw-fourth)" "Hundehütte"
expect_eq "typing ze selects Zebra without showing it" "$(feld kw-typed)" "HUND"
expect_eq "clearing the field selects the first word and shows it" "$(feld kw-cleared)" "Hundehütte"
expect_eq "Escape closes the dialogs, then the player with 0" "$(cat "$work/words.exit")" "0"
}

search_edges() {
# Every page searched (option 8) of a book whose shown page binds Feld01 to a
# document and Feld02 to a text; Feld03 is bound to nothing; page 2 has no
# database. Category "CAT" is visited as an empty name, a bound value naming
# a missing file as an empty text, an empty bound value not at all, an empty
# unbound value as it is; a document's value as the text of its file.
printf 'Gefunden im Dokument' > "$work/da.txt"
cat > "$work/edges.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "leer.dbd", "categories": [{"Name": "CAT", "subcategories": [{"Name": "Teil", "entries": [
   {"Name": "A0", "Row": ["E:\\da.txt", "a", "a"]}, {"Name": "B1", "Row": ["E:\\fehlt.txt", "b", "b"]},
   {"Name": "C2", "Row": ["", "c", "c"]}, {"Name": "D3", "Row": ["E:\\da.txt", "d", ""]}]}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "database": {"Name": "leer.dbd", "Flags": 1},
   "objects": [
    {"Kind": "Dokument", "Id": 1, "Rect": [20, 80, 620, 200], "DataFieldName": "Feld01",
     "data": {"Flags": "0x1003", "FileName": "", "BackColor": "0xFFFFFF",
              "Font": {"Face": "Arial", "Height": 20, "Color": "0x000000"}}},
    {"Kind": "Text", "Id": 2, "Rect": [210, 220, 600, 250], "DataFieldName": "Feld02",
     "data": {"Text": "", "Font": {"Face": "Arial", "Height": 22, "Color": "0x800000"}}},
    {"Kind": "Schalter", "Id": 3, "Rect": [140, 400, 240, 440],
     "data": {"Style": 0, "Caption": "S&uchen",
              "actions": [{"Code": 32, "Enabled": true, "SearchOptions": 8, "Strings": ["Feld01", "Feld02", "Feld03"]}]}}]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0xD8E8F0"}}]}
JSON
make_book "$zqvmake" "$work/edges.json" "$work/edges.zqv"
cat > "$work/cases" <<CASES
edge-doc||Dokument|Es wurden 2 Einträge gefunden
edge-cat||cat|Eintrag nicht gefunden!
edge-empty|$W|   |Es wurden 3 Einträge gefunden
CASES
cases_inner
export DIALOG=Suchfunktion RUN=edges
XVFB_SECONDS=${XVFB_SECONDS:-170} xvfb_run_inner edges.done "$program" "$work/edges.zqv" "$work"
while IFS='|' read -r name keys text want; do
    expect_eq "all pages: search «$text»${keys:+ (boxes: $keys)}" "$(cat "$work/$name.box")" "$want"
done < "$work/cases"
expect_eq "all pages: Escape closes the dialog, then the player with 0" "$(cat "$work/edges.exit")" "0"
}

# "SEARCHDIALOG_RC" of QMVRUN32.INI beside a copy of the program (Windows-1252;
# its TASKNAME is the boxes' caption): the dialog's caption, the five message texts ("%d" the count, any other "%" kept as
# written) and the help text, whose '§' is a tab and '$' a line break.
search_ini() {
words_book
mkdir -p "$work/prog"
cp "$program" "$(dirname "$program")"/*.so "$work/prog/" 2>/dev/null
printf '[AUTOSTART]\r\nTASKNAME=KAVEL Suche\r\n[SEARCHDIALOG_RC]\r\nCAPTION=Meine Suche\r\nTITLE_ERR_MSG=Fehler im Suchtext\r\nTITLE_NOT_FOUND=Nichts da\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
    'TITLE_NEWENTRY_NOT_FOUND=Nichts Neues' 'TITLE_ONE_ENTRY_FOUND=Genau einer' \
    'TITLE_MULTIPLE_ENTRIES_FOUND=%d Treffer, 100%% sicher %s' $'TITLE_HELP_TEXT=Hilfe\xA7Spalte$Zeile' \
    > "$work/prog/QMVRUN32.INI"
cat > "$work/cases" <<CASES
ini-several||Hund|3 Treffer, 100%% sicher %s
ini-again|$X|Hund|Nichts Neues
ini-none||Zebra|Nichts da
ini-odd||"Hund|Fehler im Suchtext
ini-noparse||"Hund" "Katze"|Fehler im Suchtext
ini-one|$X $C|HUND|Genau einer
key-help|alt+h||$(printf 'Hilfe\tSpalte')
CASES
export DIALOG="Meine Suche" RUN=ini
cases_inner
XVFB_SECONDS=${XVFB_SECONDS:-170} xvfb_run_inner ini.done "$work/prog/QMVRUN" "$work/words.zqv" "$work"
while IFS='|' read -r name keys text want; do
    expect_eq "QMVRUN32.INI: ${text:+search «$text»}${keys:+ (keys: $keys)}" "$(cat "$work/$name.box")" "$want"
done < "$work/cases"
expect_eq "QMVRUN32.INI: Escape closes the dialog «Meine Suche», then the player with 0" "$(cat "$work/ini.exit")" "0"
}

xvfb_side_by_side search_demo search_words search_edges search_ini
exit $fail
