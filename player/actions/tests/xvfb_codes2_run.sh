# Sourced by xvfb_files_check.sh for its run "codes2": a book of its own whose
# page-1 buttons (hot keys) start programs, open, print and copy through the
# stand-ins "notiz" (program), "browser" (registered for .htm), lp and
# xdg-open (on PATH), each noting "name|argument...|folder" in lauf.log:
# - 21 with a file that does not exist: nothing; the next action still runs;
# - 13: a .doc registered in the registry opens with its program in that
#   program's folder; a program and its arguments; a program without any; a
#   program named in String2 (inst.exe) with 0x80000 looks up no association;
#   a start that fails shows the command line in a box;
# - 41 with 0x400000: the frame is minimised while the browser runs, then back
#   (under openbox, which the run needs);
# - 46 prints through lp (Param 1) and opens through xdg-open (Param 0);
# - 16 with 0x10000: the target offered ends in the source's folder path;
# - 22 prints an .rtf file without the page-setup dialog;
# - 15 with String4 setup.exe finds disk1/SETUP.EXE after unpacking and starts
#   its counterpart SETUP; 32 twice opens one search dialog;
# - 24 sets and moves the entry index of page 3's database (judged by the
#   record 56 exports);
# - on a slide window without pictures codes 25, 27, 31, 53, 57 and 58 show
#   message 2156, 60 does nothing;
# - 55 and 54 on a transparent rich-text document meet its history's ends;
# - 27's page-setup dialog keeps a title typed there for the same button only;
# - the media bar's play sounds once and queues nothing (a waiting action runs at once);
# - 56 on a page without a current record writes an RTF of header, margins and
#   brace only; an RTF that cannot be created shows the message.
codes2_run() {
    local zqvmake="$1"
    command -v openbox >/dev/null && command -v wmctrl >/dev/null && command -v xwininfo >/dev/null ||
        { echo "skip: openbox, wmctrl or xwininfo missing"; exit 77; }
    xvfb_setup "$program"
    mkdir -p "$work/prog" "$work/bin" "$work/quelle/unter" "$XDG_CONFIG_HOME/qmv/registry"
    cp "$program" "$work/prog/"
    program="$work/prog/$(basename "$program")"
    printf '[AUTOSTART]\r\nTASKNAME=Schau2\r\n' > "$work/prog/QMVRUN32.INI"
    export QMV_PRINT_TO="$work/druck.pdf" PATH="$work/bin:$PATH"
    # stand-in NAME: a program that notes its name, arguments and folder.
    standin() {
        printf '#!/bin/sh\n{ printf %%s "$(basename "$0")"; for a; do printf "|%%s" "$a"; done; printf "|%%s\\n" "$PWD"; } >> %s\n%s\n' \
            "$work/lauf.log" "${2:-}" > "$1"
        chmod +x "$1"
    }
    standin "$work/notiz"; standin "$work/inst"; standin "$work/falsch"; standin "$work/bin/lp"; standin "$work/bin/xdg-open"
    # The browser stays until the check lets it go.
    standin "$work/browser" "i=0; while [ ! -e $work/weiter ] && [ \$i -lt 600 ]; do sleep 0.05; i=\$((i + 1)); done"
    cat > "$XDG_CONFIG_HOME/qmv/registry/HKEY_CLASSES_ROOT.reg" <<'REG'
QMV registry 1
K ".doc"
S "" "Word.Document"
K "Word.Document\\shell\\open\\command"
S "" "E:\\notiz \"%1\""
K ".exe"
S "" "exefile"
K "exefile\\shell\\open\\command"
S "" "E:\\falsch \"%1\""
K ".htm"
S "" "htmlfile"
K "htmlfile\\shell\\open\\command"
S "" "\"E:\\browser\" \"%1\""
REG
    echo Brief > "$work/brief.doc"; echo Seite > "$work/seite.htm"; echo u > "$work/quelle/unter/u.txt"; mkdir -p "$work/dias"
    printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}\\f0\\fs24 Reichtext \\b fett\\b0\\par}' > "$work/reich.rtf"
    printf '{\\rtf1\\ansi\\fs48 Seite eins\\par}' > "$work/eins.rtf"
    export QMV_AUDIO="file:$work/ton-aus.wav"
    "$XVFB_PY" - "$work/ton.wav" <<'PY2'
import math, struct, sys, wave
w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * 440 * i / 22050))) for i in range(33075)))
PY2
    # An archive whose setup program (SETUP.EXE, its executable counterpart SETUP beside it) lies in disk1.
    "$XVFB_PY" - "$work/setup.zip" "$work/notiz" <<'PY2'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("liesmich.txt", "x")
    z.writestr("disk1/SETUP.EXE", "MZ")
    i = zipfile.ZipInfo("disk1/SETUP"); i.create_system = 3; i.external_attr = 0o100755 << 16
    z.writestr(i, open(sys.argv[2]).read())
PY2
    button() {
        printf '{"Kind": "Schalter", "Id": %s, "Rect": [0, %s, 120, %s], "data": {"Caption": "%s", "actions": [%s]}}' \
            "$1" "$(($2 * 24))" "$(($2 * 24 + 24))" "$3" "$4"
    }
    cat > "$work/codes2.json" <<JSON
{"version": "3.9", "options": {"Title": "Codes2", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "global": [$(button 101 19 'Schl&uss' '{"Code": 8, "Enabled": true}')],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": [
    $(button 1 0 '&1 Fehlt' '{"Code": 21, "Text1": "E:\\fehlt", "Enabled": true}, {"Code": 13, "Text1": "E:\\notiz", "Text2": "nach21", "Enabled": true}'),
    $(button 2 1 '&2 Doc' '{"Code": 13, "Flags": "0x80001", "Text2": "E:\\brief.doc"}'),
    $(button 3 2 '&3 Args' '{"Code": 13, "Text1": "E:\\notiz", "Text2": "eins  \"zwei drei\"", "Enabled": true}'),
    $(button 4 3 '&4 Ohne' '{"Code": 13, "Text1": "E:\\notiz", "Text2": "", "Enabled": true}'),
    $(button 5 4 '&5 Exe' '{"Code": 13, "Flags": "0x80001", "Text2": "E:\\inst.exe"}'),
    $(button 6 5 '&6 Kaputt' '{"Code": 13, "Text1": "E:\\nirgends", "Text2": "x", "Enabled": true}'),
    $(button 7 6 '&7 Browser' '{"Code": 41, "Flags": "0x400001", "Text1": "E:\\seite.htm"}'),
    $(button 8 7 '&8 Druck' '{"Code": 46, "Param": 1, "Text1": "E:\\brief.doc", "Enabled": true}'),
    $(button 9 8 '&9 Auf' '{"Code": 46, "Param": 0, "Text1": "E:\\brief.doc", "Enabled": true}'),
    $(button 10 9 '&0 Ordner' '{"Code": 16, "Flags": "0x10001", "Text1": "E:\\quelle\\unter", "Text2": "C:\\ziel"}'),
    $(button 11 10 '&Rtf' '{"Code": 22, "Text1": "E:\\reich.rtf", "Enabled": true}'),
    $(button 12 11 '&Vor' '{"Code": 11, "Param": 2, "Enabled": true}'),
    $(button 13 12 '&Install' '{"Code": 15, "Text1": "E:\\setup.zip", "Text2": "E:\\install", "Folder2": "setup.exe", "Enabled": true}'),
    $(button 14 13 '&Suche' '{"Code": 32, "Enabled": true}, {"Code": 32, "Enabled": true}')]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x00FFFF"},
   "database": {"Name": "leer.dbd", "Flags": 1, "Columns": ["K1", "K2", "K3", "Spalte A"]},
   "objects": [$(button 60 0 '&Export' '{"Code": 56, "Enabled": true}'), $(button 61 1 '&Weiter' '{"Code": 11, "Param": 3, "Enabled": true}')]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0xFF00FF"},
   "database": {"Name": "satz.dbd", "Flags": 1, "Columns": ["K1", "K2", "K3", "Spalte A"]},
   "objects": [$(button 70 0 '&Export' '{"Code": 56, "Enabled": true}'),
    $(button 71 1 '&Setzen' '{"Code": 24, "Flags": "0xC1", "Param": 2}'),
    $(button 72 2 '&Zurück' '{"Code": 24, "Flags": "0x41", "Param": -1}'),
    $(button 73 3 '&Weiter' '{"Code": 11, "Param": 4, "Enabled": true}')]},
  {"PageId": 4, "background": {"Kind": 2, "Color1": "0x808080"}, "objects": [
    {"Kind": 16, "Id": 80, "Rect": [200, 20, 600, 200], "data": {"PictureFolder": "E:\\dias", "ListColor": "0x80FFFF",
     "SelectionColor": "0xFF00FF", "Endless": 0, "PageTime": 600000, "HeaderText": "", "FooterText": ""}},
    $(for c in 25:a 27:b 31:c 53:d 57:f 58:g; do
        button "${c%:*}" "$((${c%:*} % 20))" "&${c#*:} ${c%:*}" "{\"Code\": ${c%:*}, \"TargetId\": 80, \"Enabled\": true}"; printf ', '
    done)
    $(button 60 1 '&Nichts' '{"Code": 60, "TargetId": 80, "Enabled": true}, {"Code": 13, "Text1": "E:\\notiz", "Text2": "nach60", "Enabled": true}'),
    $(button 61 2 '&Weiter' '{"Code": 11, "Param": 5, "Enabled": true}')]},
  {"PageId": 5, "background": {"Kind": 2, "Color1": "0x00C000"}, "objects": [
    {"Kind": 15, "Id": 90, "Rect": [200, 250, 600, 350], "data": {"FileName": "E:\\eins.rtf"}},
    $(button 91 0 '&Hinten' '{"Code": 54, "TargetId": 90, "Enabled": true}'),
    $(button 92 1 '&Jetzt vor' '{"Code": 55, "TargetId": 90, "Enabled": true}'),
    {"Kind": "Grafik", "Id": 93, "Rect": [400, 100, 440, 140],
     "data": {"Embed": {"Width": 40, "Height": 40, "Colors": ["0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"]}}},
    $(button 94 2 '&A Druck' '{"Code": 27, "TargetId": 93, "Enabled": true}'),
    $(button 95 3 '&B Druck' '{"Code": 27, "TargetId": 93, "Enabled": true}'),
    {"Kind": "Sound", "Id": 96, "Rect": [600, 0, 640, 40], "data": {"FileName": "E:\\\\ton.wav"}},
    {"Kind": "MCI-Leiste", "Id": 97, "Rect": [200, 380, 500, 420], "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 96}},
    $(button 98 4 '&Nach Leiste' '{"Code": 13, "Text1": "E:\\notiz", "Text2": "nachleiste", "WaitForPrevious": 1, "Enabled": true}')]}],
 "databases": [{"Name": "leer.dbd", "categories": []},
  {"Name": "satz.dbd", "categories": [{"Name": "K", "Id": 1, "subcategories": [{"Name": "U", "Id": 2, "entries": [
   {"Name": "A", "Id": 3, "Row": ["Eins"]}, {"Name": "B", "Id": 4, "Row": ["Zwei"]}, {"Name": "C", "Id": 5, "Row": ["Drei"]}]}]}]}]}
JSON
    xvfb_book "$zqvmake" codes2

    cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$ACTIONS_INNER"
w="$(dirname "$book")"; log="$w/lauf.log"
# until_runs NAME N: until lauf.log holds N runs of NAME.
until_runs() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(cat "$log" 2>/dev/null | grep -c "^$1|")" -ge "$2" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.05; done
}
# Minimising needs a window manager.
openbox --sm-disable >"$out/openbox.log" 2>&1 & wm=$!
end=$((SECONDS + wait_seconds))
until wmctrl -m >/dev/null 2>&1; do [ $SECONDS -lt $end ] || break; sleep 0.1; done
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
frame=$(shown_window '^Codes2$')
until_is 700 500 "#C0C0C0"
xdotool key alt+1; until_runs notiz 1
{ probe 700 500; xdotool search --onlyvisible --name '^Codes2$' | wc -l; } > "$out/fehlt21"
xdotool key alt+2; until_runs notiz 2
xdotool key alt+3; until_runs notiz 3
xdotool key alt+4; until_runs notiz 4
xdotool key alt+5; until_runs inst 1
box alt+6 Schau2
# until_state STATE: until the frame's map state is STATE; notes the state seen.
until_state() {
    local end=$((SECONDS + wait_seconds)) s
    while s=$(xwininfo -id "$frame" 2>/dev/null | awk '/Map State/ {print $3}'); [ "$s" != "$1" ] && [ $SECONDS -lt $end ]; do
        sleep 0.05
    done
    echo "$s"
}
until_state IsViewable > /dev/null
xdotool key alt+7; until_runs browser 1
until_state IsUnMapped > "$out/browsing"
touch "$w/weiter"
until_state IsViewable > "$out/browsed"
xdotool key alt+8; until_runs lp 1
xdotool key alt+9; until_runs xdg-open 1
# The copy dialog's target field (Ctrl+A, Ctrl+C), then Escape.
printf leer | xclip -selection clipboard
xdotool key alt+0; focus_window '^Schau2$'
end=$((SECONDS + wait_seconds)); got=leer
while [ "$got" = leer ] && [ $SECONDS -lt $end ]; do
    sleep 0.2; xdotool key ctrl+a ctrl+c; got=$(xclip -selection clipboard -o 2>/dev/null)
done
echo "$got" > "$out/ziel"
xdotool key Escape
end=$((SECONDS + wait_seconds))
while xdotool search --onlyvisible --name '^Schau2$' >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
xdotool key alt+r; until_pdf "$QMV_PRINT_TO"; cp "$QMV_PRINT_TO" "$out/reich.pdf"
screen_still; xdotool search --onlyvisible --name . 2>/dev/null | wc -l > "$out/rtfwindows"
# 15 with a file to start: the dialog's check box is on; its result box, then SETUP runs.
xdotool key alt+i; focus_window '^Schau2$'; xdotool key Return
end=$((SECONDS + wait_seconds))
until [ -e "$w/install/disk1/SETUP" ] || [ $SECONDS -ge $end ]; do sleep 0.1; done
box "" Schau2
until_runs SETUP 1
# 32 twice on one press, then once more from the frame: one search dialog.
xdotool key alt+s; until_window '^Suchfunktion$'
xdotool windowactivate --sync "$frame"; xdotool key alt+s; screen_still
xdotool search --onlyvisible --name '^Suchfunktion$' | wc -l > "$out/suche"
xdotool search --onlyvisible --name '^Suchfunktion$' | while read -r d; do xdotool windowclose "$d"; done
end=$((SECONDS + wait_seconds))
while xdotool search --onlyvisible --name '^Suchfunktion$' >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
xdotool windowactivate --sync "$frame"
xdotool key alt+v; until_is 700 500 "#FFFF00"
xdotool key alt+e; focus_window '^Speichern unter$'; xdotool type --delay 20 "$w/leer.rtf"
save_new; until_file "$w/leer.rtf"
end=$((SECONDS + wait_seconds))
while xdotool search --onlyvisible --name '^Speichern unter$' >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
xdotool key alt+e; focus_window '^Speichern unter$'; xdotool key ctrl+a; xdotool type --delay 20 "$w/notiz/x.rtf"
save_new
box "" Schau2
# 24 sets the entry index to 2, then moves it by -1: the export names the record.
# export_to FILE [COMMAND...]: COMMAND as save_new runs it.
export_to() {
    xdotool key alt+e; focus_window '^Speichern unter$'; xdotool key ctrl+a; xdotool type --delay 20 "$w/$1"
    save_new "${@:2}"; until_file "$w/$1"
    local end=$((SECONDS + wait_seconds))
    while xdotool search --onlyvisible --name '^Speichern unter$' >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
}
xdotool key alt+w; until_is 700 500 "#FF00FF"
# The first one with the window manager stopped from the question's answer
# until the dialog has gone, as a busy one lags behind, and the focus on its
# own window, where it was seen to leave it then: the frame must take the keys
# while the window manager is still held, and keep them once it runs again.
hold_wm() { kill -STOP $wm; xdotool windowfocus --sync "$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $NF}')"; }
focus_is_frame() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]; }
export_to erst.rtf hold_wm
until_true focus_is_frame && echo frame > "$out/fokus" || echo elsewhere > "$out/fokus"
kill -CONT $wm
# Once the window manager has caught up: it answers a request sent after
# what it was held over (one more desktop, then as many as before).
desktops=$(xdotool get_num_desktops)
for n in $((desktops + 1)) $desktops; do xdotool set_num_desktops $n; until_true [ "$(xdotool get_num_desktops)" = $n ]; done
# (Given to it as a user's click would when not, so that the steps after it run.)
focus_is_frame && echo frame >> "$out/fokus" ||
    { echo elsewhere >> "$out/fokus"; xdotool windowactivate "$frame"; xdotool windowfocus --sync "$frame"; }
xdotool key alt+s; export_to gesetzt.rtf
xdotool key alt+z; export_to zurueck.rtf
# Page 4: a slide window without pictures; the codes of its picture, then 60.
xdotool key alt+w; until_is 700 500 "#808080"
for k in a b c d f g; do box "alt+$k" Schau2; done
xdotool key alt+n; until_runs notiz 5; screen_still
xdotool search --onlyvisible --name . 2>/dev/null | wc -l > "$out/nach60"
# Page 5: a transparent rich-text document, whose history only its links could
# fill (a click on them does nothing): 55 and 54 meet its ends.
xdotool key alt+w; until_is 700 500 "#00C000"
box alt+j Schau2; box alt+h Schau2
# 27 from A: the title typed into the page-setup dialog, printed; A again finds
# it in its dialog, B the defaults (the title field by Ctrl+A, Ctrl+C).
setup_title() {
    xdotool key "$1"; focus_window '^Druckseite einrichten$'; screen_still
    xdotool mousemove --window "$win" 150 79 click 1
    printf leer | xclip -selection clipboard
    xdotool key ctrl+a ctrl+c; xclip -selection clipboard -o 2>/dev/null >> "$out/titel"; echo >> "$out/titel"
    if [ -n "${2:-}" ]; then
        rm -f "$QMV_PRINT_TO"; xdotool type --delay 20 "$2"; xdotool key Return; until_pdf "$QMV_PRINT_TO"
    else
        xdotool key Escape
    fi
    local end=$((SECONDS + wait_seconds))
    while xdotool search --onlyvisible --name '^Druckseite einrichten$' >/dev/null 2>&1 && [ $SECONDS -lt $end ]; do sleep 0.1; done
}
setup_title alt+a Geaendert; setup_title alt+a; setup_title alt+b
# The media bar's play button (its first): the sound once; an action waiting
# for the previous one runs at once, as the bar queued nothing.
xdotool mousemove --window "$frame" 205 402 click 1; xdotool key alt+n; until_runs notiz 6
end=$((SECONDS + wait_seconds))
# Until the capture (written as it plays) holds 1.5 s at its own rate and channels.
until [ "$("$py" -c 'import os, struct, sys
h = open(sys.argv[1], "rb").read(44); ch, rate = struct.unpack("<HI", h[22:28])
print(int(os.path.getsize(sys.argv[1]) - 44 >= 1.5 * rate * ch * 2))' "$w/ton-aus.wav" 2>/dev/null)" = 1 ] ||
      [ $SECONDS -ge $end ]; do sleep 0.1; done
xdotool key alt+u
( sleep "$wait_seconds"; kill $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"; kill $guard $wm 2>/dev/null
INNER
    book="$work/codes2.zqv"
    XVFB_SECONDS="${XVFB_SECONDS:-120}" xvfb_run_inner exit "$program" "$book" "$work"
    local w="$work"
    sed -i 's/^Schau2: //' "$w/boxes"
    expect_eq "21 with a missing file: the page stays, the next action runs" "$(paste -sd ' ' "$w/fehlt21")" "#C0C0C0 1"
    expect_eq "13: the registered program opens the .doc in its folder" "$(sed -n 2p "$w/lauf.log")" "notiz|$w/brief.doc|$w"
    expect_eq "13: a program and its arguments" "$(sed -n 3p "$w/lauf.log")" "notiz|eins|zwei drei|$w"
    expect_eq "13: a program without arguments" "$(sed -n 4p "$w/lauf.log")" "notiz|$w"
    expect_eq "13: a program in String2 looks up no association" "$(grep -c '^falsch|' "$w/lauf.log") $(grep -c '^inst|' "$w/lauf.log")" "0 1"
    expect_eq "13: a failed start shows the command line (native path) and the cause" "$(sed -n 1p "$w/boxes" | cut -d'|' -f1)" "$w/nirgends x"
    expect_eq "41 with 0x400000: minimised while the browser runs, then restored" \
        "$(cat "$w/browsing") $(cat "$w/browsed") $(grep '^browser|' "$w/lauf.log")" "IsUnMapped IsViewable browser|$w/seite.htm|$w"
    expect_eq "46 prints through lp" "$(grep '^lp|' "$w/lauf.log" | cut -d'|' -f1,2)" "lp|$w/brief.doc"
    expect_eq "46 opens through the desktop" "$(grep '^xdg-open|' "$w/lauf.log" | cut -d'|' -f1,2)" "xdg-open|$w/brief.doc"
    expect_eq "16 with 0x10000: the source's folder path below the target" "$(cat "$w/ziel")" 'C:\ziel\quelle\unter\'
    expect_eq "22 prints an .rtf without the page-setup dialog" \
        "$(cat "$w/rtfwindows") $(pdftotext "$w/reich.pdf" - 2>/dev/null | tr -s '[:space:]' ' ' | sed 's/ *$//')" "1 Reichtext fett"
    expect_eq "56 without a current record: header, margins and brace" "$("$XVFB_PY" - "$w/leer.rtf" <<'PY'
import sys
e = (b"{\\rtf1\\ansi\\deff0\\deflang1024{\\fonttbl{\\f0\\froman Courier New; }}\r\n \r\n"
     b"{\\stylesheet{\\fs10 \\lang1031 \\snext0 Normal;}}\r\n{\\info{\\author Schau2 }}"
     b" \r\n\\margt0\r\n\\margb0\r\n\\margl0\r\n\\margr0\r\n\\deftab240\r\n}")
got = open(sys.argv[1], "rb").read()
print("same" if got == e else repr(got))
PY
)" same
    expect_eq "56: an RTF that cannot be created" "$(grep -F "|$w/notiz/x.rtf|" "$w/boxes" | cut -d'|' -f1)" \
        "Die Datei lässt sich nicht öffnen, möglicherweiser wird sie von einem anderen Programm benutzt!"
    expect_eq "15: the result box" "$(sed -n 2p "$w/boxes")" "Der Entpackvorgang wurde ordnungsgemäß beendet!"
    expect_eq "15: setup.exe found as disk1/SETUP.EXE and started in the target" "$(grep '^SETUP|' "$w/lauf.log")" "SETUP|$w/install"
    expect_eq "32 twice, and again while open: one search dialog" "$(cat "$w/suche")" 1
    expect_eq "56: the frame takes the keys again after the question and the dialog closed before the window manager saw it" \
        "$(sed -n 1p "$w/fokus")" frame
    expect_eq "56: the frame keeps the keys once the window manager has caught up" "$(sed -n 2p "$w/fokus")" frame
    expect_eq "24 sets the entry index, then moves it: the record exported" \
        "$(for f in erst gesetzt zurueck; do grep -o 'Eins\|Zwei\|Drei' "$w/$f.rtf" 2>/dev/null | head -1; done | paste -sd ' ')" "Eins Drei Zwei"
    expect_eq "25, 27, 31, 53, 57, 58 on a slide window without a picture: message 2156" \
        "$(sed -n 4,9p "$w/boxes" | sort | uniq -c | sed 's/^ *//')" "6 Wählen Sie zuerst einen Eintrag aus!"
    expect_eq "60 on a slide window: nothing, the next action runs" "$(cat "$w/nach60") $(grep -c '^notiz|nach60|' "$w/lauf.log")" "1 1"
    expect_eq "55 and 54 on a transparent document reach its history: messages 2164 and 2163" "$(sed -n 10,11p "$w/boxes" | paste -sd '|')" \
        "Das Ende der Dokumentenliste wurde erreicht!|Der Anfang der Dokumentenliste wurde erreicht!"
    expect_eq "27: a sender's dialog keeps its changes, another sender's starts anew" "$(paste -sd '|' "$w/titel")" "leer|Geaendert|leer"
    # From its queueing to its run, by the player's clock.
    expect_eq "media bar: a waiting action runs at once" "$(grep -c '^notiz|nachleiste|' "$w/lauf.log") $(awk -v q="$(trace_ms queue 13 98)" \
        -v r="$(trace_ms run 13 98)" 'BEGIN {print (q != "" && r != "" && r - q < 1000) ? "at once" : "after " r - q}')" "1 at once"
    expect_eq "media bar: the sound heard once" "$("$XVFB_PY" - "$w/ton-aus.wav" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1]); a = array.array('h', w.readframes(w.getnframes()))
print(round(sum(1 for v in a if abs(v) > 100) / w.getframerate() / w.getnchannels() / 1.5, 1))
PY
)" 1.0
    expect_eq "code 8 ends with 0" "$(cat "$w/exit")" 0
    [ $fail -eq 0 ] || cat "$w/log"
}
