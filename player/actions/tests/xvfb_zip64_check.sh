#!/bin/bash
# The ZIP action (code 15, with the archive's paths) of QMVRUN under Xvfb on
# ZIP64 archives of every form (player/zip/tests/make_zip64_fixtures.py): each
# shows the success box and unpacks as unzip unpacks it, or shows its refusal
# (too large by its 64-bit size, damaged, an entry leaving the target) and
# writes nothing. Arguments: QMVRUN, zqvmake. Exits 77 (skipped) when Xvfb or
# the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
"$XVFB_PY" "$(dirname "$0")/../../zip/tests/make_zip64_fixtures.py" "$work/z64" || { echo "fixtures failed"; exit 1; }
# The boxes and dialogs carry the application title of the ini beside the program.
mkdir -p "$work/prog"
cp "$program" "$work/prog/"
program="$work/prog/$(basename "$program")"
printf '[AUTOSTART]\r\nTASKNAME=Schau\r\n' > "$work/prog/QMVRUN32.INI"
# One button a case, its hot key the case's letter (a, b, ...), each unpacking
# E:\z64\NAME.zip into E:\ziel\NAME; Alt+Z ends the player.
"$XVFB_PY" - "$work" <<'PY'
import json, string, sys
work = sys.argv[1]
cases = [line.split()[0] for line in open(f"{work}/z64/cases")]
buttons = [{"Kind": "Schalter", "Id": 100 + i, "Rect": [0, 24 * i, 240, 24 * i + 24],
            "data": {"Caption": f"&{string.ascii_lowercase[i]} {name}",
                     "actions": [{"Code": 15, "Flags": "0x5", "Text1": f"E:\\z64\\{name}.zip",
                                  "Text2": f"E:\\ziel\\{name}"}]}} for i, name in enumerate(cases)]
buttons.append({"Kind": "Schalter", "Id": 99, "Rect": [400, 440, 640, 464],
                "data": {"Caption": "&Zu", "actions": [{"Code": 8, "Enabled": True}]}})
json.dump({"version": "3.9", "options": {"Title": "Zip64", "Rect": [0, 0, 640, 480]},
           "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": buttons}]},
          open(f"{work}/zip64.json", "w"))
PY
make_book "$zqvmake" "$work/zip64.json" "$work/zip64.zqv"
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
until_window '^Zip64$'
one_box() { [ "$(xdotool search --onlyvisible --name '^Schau$' 2>/dev/null | grep -c .)" = 1 ]; }
keys=abcdefghijklmnopqrstuvwxyz
i=0
while read -r name expected; do
    # The copy dialog takes the target as given; the result box, which the
    # player traces with its text, is then the only window of the title.
    xdotool key "alt+${keys:i:1}"
    focus_window '^Schau$'
    xdotool key Return
    i=$((i + 1))
    until_traced "$out/trace" ' box Schau: ' $i
    until_true one_box
    focus_window '^Schau$'
    xdotool key Return
    until_gone '^Schau$'
done < "$(dirname "$book")/z64/cases"
xdotool key alt+z
( sleep "$wait_seconds"; kill $pid 2>/dev/null ) & guard=$!
wait $pid; echo $? > "$out/exit"; kill $guard 2>/dev/null
INNER
xvfb_run_inner exit "$program" "$work/zip64.zqv" "$work"

i=0
while read -r name expected; do
    i=$((i + 1))
    shown=$(grep -a ' box Schau: ' "$work/trace" | sed -n "${i}p" | iconv -f CP1252 -t UTF-8)
    case "$expected" in
    gleich) want="Der Entpackvorgang wurde ordnungsgemäß beendet!" ;;
    zu-gross) want="Der Eintrag ist zu groß (2 GiB oder mehr)." ;;
    unzulaessig) want="Das ZIP-Archiv enthält den unzulässigen Eintrag" ;;
    beschaedigt) want="Das ZIP-Archiv ist beschädigt." ;;
    esac
    expect_eq "$name: the box" "$(grep -cF -- "$want" <<<"$shown")" 1
    if [ "$expected" = gleich ]; then
        mkdir -p "$work/unzip/$name" && unzip -qq "$work/z64/$name.zip" -d "$work/unzip/$name" >/dev/null 2>&1
        expect_eq "$name: unpacked as unzip does" "$(diff -r "$work/unzip/$name" "$work/ziel/$name" >/dev/null 2>&1 && echo same)" same
    else
        expect_eq "$name: nothing written" "$(find "$work/ziel" -type f -path "*$name*" 2>/dev/null | wc -l)" 0
    fi
done < "$work/z64/cases"
expect_eq "nothing beside the targets" "$(find "$work/ziel" -maxdepth 1 -type f 2>/dev/null | wc -l)" 0
expect_eq "code 8 ends with 0" "$(cat "$work/exit")" 0
[ $fail -eq 0 ] || cat "$work/log" "$work/trace"
exit $fail
