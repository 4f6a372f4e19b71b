#!/bin/bash
# End-to-end check of the demo's "Installation" page under Xvfb: a target typed
# as a native path under drive C:, "Installieren", Enter on the completion box. The files,
# Uninstall.ini, the menu files and the association exist, and every installed
# file equals what lzexpand makes of its member. Alt+I leads back to "Inhalt".
# With "--dialogs" after the arguments: the option dialogs by keys instead.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
lzexpand="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C"

if [ "${4:-}" = "--dialogs" ]; then
    # The option dialogs by keys: the group dialog shows the set's name and
    # box; a name typed and cancelled is dropped, one confirmed is taken; a
    # target typed with several trailing backslashes keeps one.
    command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
    cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# edit_text FILE: the focused edit's text, through the clipboard.
edit_text() {
    echo -n "-" | xclip -selection clipboard
    xdotool key ctrl+a ctrl+c
    for i in $(seq 1 50); do
        xclip -selection clipboard -o > "$1" 2>/dev/null
        [ "$(cat "$1")" != "-" ] && break
        sleep 0.1
    done
}


# closed: until the dialog (a window named after the program: Qt names an
# untitled window so) is gone.
closed() {
    local end=$((SECONDS + wait_seconds))
    while xdotool search --onlyvisible --name '^QMVRUN$' >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
# install TARGET NAME: group dialog steps, then the target typed, then "Installieren".
install() {
    "$program" "$book" & pid=$!
    qmvrun_feature i "#E0E8F8"
    xdotool key alt+p
    focus_window '^QMVRUN$'
    edit_text "$out/$2.group-shown"
    xdotool type --delay 20 "Verworfen"; xdotool key Escape
    closed
    xdotool key alt+p
    focus_window '^QMVRUN$'
    edit_text "$out/$2.group-again"
    xdotool key ctrl+a; xdotool type --delay 20 "Neue Gruppe"
    xdotool key Return
    closed
    xdotool key alt+z
    focus_window '^QMVRUN$'
    xdotool key ctrl+a; xdotool type --delay 20 "$1"; xdotool key Return
    closed
    xdotool key alt+n
    for i in $(seq 1 100); do [ -n "$(find "$QMV_DRIVE_C/$2" -name Uninstall.ini 2>/dev/null)" ] && break; sleep 0.1; done
    # The completion box.
    until_not 510 330 "#E0E8F8" && xdotool key Return
    until_is 510 330 "#E0E8F8"
    qmvrun_quit $pid "$out/$2.exit"
}
install 'C:\mit\\\' mit
echo done > "$out/done"
INNER
    XVFB_SECONDS=150 xvfb_run_inner done "$program" "$book" "$work"
    for run in mit; do
        expect_eq "$run: group dialog shows the set's group" "$(cat "$work/$run.group-shown")" "QMV Demo"
        expect_eq "$run: a name typed and cancelled is dropped" "$(cat "$work/$run.group-again")" "QMV Demo"
        expect_eq "$run: Esc ends with 0" "$(cat "$work/$run.exit")" "0"
    done
    expect_eq "mit: several trailing backslashes become one" \
        "$(grep -a '^PATH=' "$work/c/mit/Uninstall.ini" 2>/dev/null | tr -d '\r')" 'PATH=C:\mit\'
    expect_eq "mit: the confirmed group name" "$(grep -a '^NAME=' "$work/c/mit/Uninstall.ini" 2>/dev/null | tr -d '\r')" "NAME=Neue Gruppe"
    expect_eq "mit: menu directory named after it" "$(grep -h '^Name=' "$XDG_DATA_HOME"/desktop-directories/qmv-*.directory 2>/dev/null)" "Name=Neue Gruppe"
    [ $fail -eq 0 ] || cat "$work/log"
    exit $fail
fi

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" & pid=$!
qmvrun_feature i "#E0E8F8"
import -window root "$out/page.png"
xdotool key alt+z; sleep 1.2
import -window root "$out/target.png"
# The target typed as a native path enters in drive form.
xdotool key ctrl+a; xdotool type --delay 20 "$QMV_DRIVE_C/Installiert"; xdotool key Return; sleep 0.8
xdotool key alt+n
for i in $(seq 1 80); do [ -f "$QMV_DRIVE_C/Installiert/Uninstall.ini" ] && break; sleep 0.1; done
sleep 1.5
import -window root "$out/done.png"
xdotool key Return; sleep 1
import -window root "$out/after.png"
qmvrun_key_from alt+i 700 600 "#E0E8F8" "#D8E8F0" && echo yes > "$out/back"
qmvrun_quit $pid "$out/exit"
INNER
XVFB_SECONDS=100 xvfb_run_inner exit "$program" "$book" "$work"

target="$work/c/Installiert"
# The 640 x 480 page is centred at (192, 144); its background is 224,232,248.
expect_eq "Installation page shown" "$(pixel "$work/page.png" 200 500)" "224,232,248"
expect_gt "target dialog over the page" "$(colours "$work/target.png" 362 334 300 100)" 2
# (510, 330) lies between two buttons, where the completion box opens.
if [ "$(pixel "$work/done.png" 510 330)" != "224,232,248" ] && [ "$(pixel "$work/after.png" 510 330)" = "224,232,248" ]; then
    echo "ok completion box shown and closed"
else
    echo "FAIL completion box: $(pixel "$work/done.png" 510 330) then $(pixel "$work/after.png" 510 330)"; fail=1
fi
expect_eq "files installed" "$(cd "$target" 2>/dev/null && find . -type f | sort | tr '\n' ' ')" \
    "./LIESMICH.QDT ./Texte/KAPITEL1.QDT ./Texte/KAPITEL2.QDT ./Uninstall.ini ./qmvtext "
expect_eq "viewer executable" "$([ -x "$target/qmvtext" ] && echo yes)" "yes"
expect_eq "record lists the files" "$(grep -c '^FILE[0-9]*=' "$target/Uninstall.ini" 2>/dev/null)" "4"
expect_eq "record's target in drive form" "$(grep -a '^PATH=' "$target/Uninstall.ini" 2>/dev/null | tr -d '\r')" 'PATH=C:\Installiert\'
expect_eq "record's group" "$(grep -a '^NAME=' "$target/Uninstall.ini" 2>/dev/null | tr -d '\r')" "NAME=QMV Demo"
expect_eq "menu entries" "$(ls "$XDG_DATA_HOME/applications" 2>/dev/null | grep -c '^qmv-.*\.desktop$')" "3"
expect_eq "menu directory" "$(ls "$XDG_DATA_HOME/desktop-directories" 2>/dev/null | grep -c '^qmv-.*\.directory$')" "1"
expect_eq "menu file" "$(ls "$XDG_CONFIG_HOME/menus/applications-merged" 2>/dev/null | grep -c '^qmv-.*\.menu$')" "1"
expect_eq "association" "$(grep -rl 'QDT_auto_file' "$XDG_CONFIG_HOME/qmv/registry" 2>/dev/null | wc -l | tr -d ' ')" "1"
if command -v desktop-file-validate >/dev/null 2>&1; then
    expect_eq "entries valid" "$(desktop-file-validate --no-hints "$XDG_DATA_HOME"/applications/qmv-*.desktop >/dev/null 2>&1 && echo yes)" "yes"
fi

# Each member of SETUP.DAT cut out and expanded by lzexpand equals its installed file.
python3 - "$(dirname "$book")/installation/SETUP.DAT" "$work/members" <<'PY'
import os, struct, sys
data = open(sys.argv[1], "rb").read()
os.makedirs(sys.argv[2])
pos = 4
(folders,) = struct.unpack_from("<h", data, pos); pos += 2
k = 0
for _ in range(max(folders, 0)):
    files, n = struct.unpack_from("<hH", data, pos); pos += 4
    folder = data[pos:pos + n].decode("cp1252").strip(" ").strip("\\"); pos += n
    for _ in range(max(files, 0)):
        (n,) = struct.unpack_from("<H", data, pos); pos += 2
        name = data[pos:pos + n].decode("cp1252"); pos += n
        usize, csize = struct.unpack_from("<II", data, pos + 28)
        end = pos + 36 + (csize if usize else 0)
        rel = (folder + "/" if folder else "") + name.replace("\\", "/")
        open(os.path.join(sys.argv[2], "m%d" % k), "wb").write(data[pos:end])
        open(os.path.join(sys.argv[2], "m%d.name" % k), "w").write(rel)
        pos = end; k += 1
PY
same=0; total=0
for m in "$work"/members/m[0-9]*; do
    case "$m" in *.name|*.out) continue;; esac
    total=$((total + 1))
    "$lzexpand" "$m" "$m.out" && cmp -s "$m.out" "$target/$(cat "$m.name")" && same=$((same + 1))
done
expect_eq "installed files equal lzexpand's" "$same of $total" "4 of 4"
expect_eq "\"Inhalt\" leads back to the contents" "$(cat "$work/back" 2>/dev/null)" "yes"
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
