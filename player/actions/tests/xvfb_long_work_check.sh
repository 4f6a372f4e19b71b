#!/bin/bash
# Long work of QMVRUN under Xvfb with openbox: unpacking (code 15), an
# installation (codes 42 and 45) and a folder copy (code 16) of many small files.
# - 1,200 entries unpacked on an unchanged page: the player's trace counts the
#   progress steps and the paints of the page (none) and of the bar (one per
#   percent at most);
# - the installation's progress window stands centred with its frame;
# - SIGTERM amid the installation, an unpacking and a folder copy (code 16),
#   sent the moment the trace shows the progress window open, and amid an
#   installation over older versions of its files once 20 replacements wait
#   for their place: exit 0 within a second by the player's clock, every file
#   there whole (the old one or the new one), a user's file kept,
#   nothing beside the target touched, no temporary file left, no
#   Uninstall.ini of the cut run, no box.
# Arguments: QMVRUN, zqvmake, mksetup. Exits 77 (skipped) when Xvfb, openbox
# or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
mksetup="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
for tool in openbox xprop xwininfo; do command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done
xvfb_setup "$program"
[ -x "$mksetup" ] || { echo "mksetup missing: $mksetup"; exit 1; }
export QMV_DRIVE_C="$work/c"
mkdir -p "$QMV_DRIVE_C/Ziel" "$work/prog"
cp "$program" "$work/prog/"
program="$work/prog/$(basename "$program")"
printf '[AUTOSTART]\r\nTASKNAME=Schau\r\n' > "$work/prog/QMVRUN32.INI"
# The user's own file in the installation's target, and one the set would replace.
echo "eigen" > "$QMV_DRIVE_C/Ziel/eigen.txt"
echo "alt" > "$QMV_DRIVE_C/Ziel/zuletzt.txt"
echo "daneben" > "$QMV_DRIVE_C/daneben.txt"
# Archives of small text files in 20 folders (each file one progress step), and
# an installation set of 20,000 files whose last one would replace zuletzt.txt.
"$XVFB_PY" - "$work" "$(dirname "$0")/../../../scripts" <<'PY'
import json, os, sys, zipfile
work = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import setup_dat
from setup_dat import text
os.makedirs(f"{work}/z")
for name, count in (("klein", 1200), ("gross", 10000)):
    with zipfile.ZipFile(f"{work}/z/{name}.zip", "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            z.writestr(f"d{i % 20}/f{i}.txt", text(i))
# The folder code 16 copies.
for i in range(10000):
    os.makedirs(f"{work}/quelle/d{i % 20}", exist_ok=True)
    open(f"{work}/quelle/d{i % 20}/f{i}.txt", "wb").write(text(i))
# The target of the second set: an older version of each file of its first folder.
os.makedirs(f"{work}/c/Neu/d0")
for i in range(0, 20000, 20):
    open(f"{work}/c/Neu/d0/f{i}.txt", "wb").write(f"Alt {i}\n".encode())
# The options file by mksetup; SETUP.DAT by scripts/setup_dat.py, as the set is large.
for name, target in (("set", "Ziel"), ("neu", "Neu")):
    json.dump({"target": f"C:\\{target}", "folders": [{"name": "", "files": [{"name": "x", "text": "x"}]}]},
              open(f"{work}/{name}.json", "w"))
buttons = [
    {"Kind": "Schalter", "Id": 1, "Rect": [0, 0, 200, 24], "data": {"Caption": "&a klein", "actions": [
        {"Code": 15, "Flags": "0x5", "Text1": "E:\\z\\klein.zip", "Text2": "E:\\ziel\\klein"}]}},
    {"Kind": "Schalter", "Id": 2, "Rect": [0, 24, 200, 48], "data": {"Caption": "&b gross", "actions": [
        {"Code": 15, "Flags": "0x5", "Text1": "E:\\z\\gross.zip", "Text2": "E:\\ziel\\gross"}]}},
    {"Kind": "Schalter", "Id": 3, "Rect": [0, 48, 200, 72], "data": {"Caption": "&i Installieren", "actions": [
        {"Code": 42, "Text1": "E:\\set\\SETUP.OPT", "Text2": "Lang", "Enabled": True},
        {"Code": 45, "Text2": "Lang", "Enabled": True}]}},
    {"Kind": "Schalter", "Id": 5, "Rect": [0, 96, 200, 120], "data": {"Caption": "&n Neu", "actions": [
        {"Code": 42, "Text1": "E:\\neu\\SETUP.OPT", "Text2": "Neu", "Enabled": True},
        {"Code": 45, "Text2": "Neu", "Enabled": True}]}},
    {"Kind": "Schalter", "Id": 4, "Rect": [0, 72, 200, 96], "data": {"Caption": "&c Kopieren", "actions": [
        {"Code": 16, "Flags": "0x5", "Text1": "E:\\quelle E:\\kopie"}]}},
    {"Kind": "Schalter", "Id": 9, "Rect": [400, 440, 640, 464], "data": {"Caption": "&Zu", "actions": [
        {"Code": 8, "Enabled": True}]}}]
json.dump({"version": "3.9", "options": {"Title": "Lang", "Rect": [0, 0, 640, 480]},
           "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xC0C0C0"}, "objects": buttons}]},
          open(f"{work}/lang.json", "w"))
setup_dat.write(f"{work}/SETUP.DAT", 20000)
PY
"$mksetup" "$work/set.json" "$work/set" >/dev/null || { echo "mksetup failed"; exit 1; }
"$mksetup" "$work/neu.json" "$work/neu" >/dev/null || { echo "mksetup failed"; exit 1; }
cp "$work/SETUP.DAT" "$work/neu/SETUP.DAT"
mv "$work/SETUP.DAT" "$work/set/SETUP.DAT"
make_book "$zqvmake" "$work/lang.json" "$work/lang.zqv"
# sigterm_on FILE PATTERN PID SECONDS: sends SIGTERM to PID the moment a line
# of the trace FILE matches PATTERN, or, FILE a folder, the moment it holds
# PATTERN temporary files (replacements waiting for their place); prints the
# time of the signal on the player's clock (the monotonic clock's milliseconds).
cat > "$work/sigterm_on.py" <<'PY'
import os, signal, sys, time
path, pattern, pid = sys.argv[1], sys.argv[2], int(sys.argv[3])
end = time.monotonic() + float(sys.argv[4])
def there():
    if os.path.isdir(path):
        return sum("~qmv" in name for name in os.listdir(path)) >= int(pattern)
    return pattern in open(path, encoding="latin-1").read()
while time.monotonic() < end:
    try:
        if there():
            break
    except FileNotFoundError:
        pass
    time.sleep(0.002)
sent = int(time.monotonic() * 1000)
os.kill(pid, signal.SIGTERM)
print(sent)
PY

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
qmvrun_window_manager openbox
dir=$(dirname "$book")
# The player's exit status within the wait, else "hangs" (and it is killed).
wait_for() {
    ( sleep "$wait_seconds"; kill -9 "$1" 2>/dev/null ) & local guard=$!
    wait "$1"; local code=$?
    if kill -0 $guard 2>/dev/null; then kill $guard 2>/dev/null; else code=hangs; fi
    echo "$code"
}
# The copy dialog takes the target as given.
confirm() { focus_window '^Schau$'; xdotool key Return; }

QMV_TRACE="$out/trace1" "$program" "$book" 2>>"$out/stderr" & pid=$!
until_window '^Lang$'
focus_window '^Lang$'
xdotool key alt+a
confirm
until_traced "$out/trace1" ' box Schau: ' 1
focus_window '^Schau$'
xdotool key Return
until_gone '^Schau$'
focus_window '^Lang$'
xdotool key alt+i
until_traced "$out/trace1" ' progress open$' 1
# The progress window with its frame once openbox framed it.
bar=$(xdotool search --sync --onlyvisible --name '^Fortschritt der Installation$' 2>/dev/null | head -1)
until_true xprop -id "$bar" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
sleep 0.3
{ client_geometry "$bar"; xprop -id "$bar" _NET_FRAME_EXTENTS | sed 's/.*= /EXTENTS=/; s/ //g'; } > "$out/bar-geometry"
"$py" "$dir/sigterm_on.py" "$out/trace1" ' progress open' $pid 1 > "$out/signal1"
wait_for $pid > "$out/exit1"

QMV_TRACE="$out/trace2" "$program" "$book" 2>>"$out/stderr" & pid=$!
until_window '^Lang$'
focus_window '^Lang$'
xdotool key alt+b
confirm
"$py" "$dir/sigterm_on.py" "$out/trace2" ' unzip progress open' $pid "$wait_seconds" > "$out/signal2"
wait_for $pid > "$out/exit2"

QMV_TRACE="$out/trace3" "$program" "$book" 2>>"$out/stderr" & pid=$!
until_window '^Lang$'
focus_window '^Lang$'
xdotool key alt+c
confirm
"$py" "$dir/sigterm_on.py" "$out/trace3" ' copy progress open' $pid "$wait_seconds" > "$out/signal3"
wait_for $pid > "$out/exit3"

QMV_TRACE="$out/trace4" "$program" "$book" 2>>"$out/stderr" & pid=$!
until_window '^Lang$'
focus_window '^Lang$'
xdotool key alt+n
"$py" "$dir/sigterm_on.py" "$QMV_DRIVE_C/Neu/d0" 20 $pid "$wait_seconds" > "$out/signal4"
wait_for $pid > "$out/exit4"
touch "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/lang.zqv" "$work"

# The paints over the steps of the first unpacking.
line=$(grep -a ' unzip progress closed ' "$work/trace1" | head -1)
steps=$(sed -n 's/.* steps=\([0-9]*\).*/\1/p' <<<"$line")
expect_gt "unpacking: a step a file" "${steps:-0}" 1199
# The page may paint once as its frame hands the activation to the window
# (its focused button); one paint a step was the fault.
expect_gt "unpacking: no paint of the unchanged page" 3 "$(sed -n 's/.* page-paints=\([0-9]*\).*/\1/p' <<<"$line")"
bar_paints=$(sed -n 's/.* bar-paints=\([0-9]*\).*/\1/p' <<<"$line")
expect_gt "unpacking: the bar painted at most once a percent" 102 "${bar_paints:-999}"
expect_eq "unpacking: all there" "$(find "$work/ziel/klein" -type f | wc -l)" 1200

# The installation's window centred with its frame on the 1024 x 768 screen.
eval "$(grep -v EXTENTS "$work/bar-geometry")"
IFS=, read -r left right top bottom <<<"$(sed -n 's/^EXTENTS=//p' "$work/bar-geometry")"
if [ -n "${top:-}" ]; then
    expect_eq "progress window: frame centred across" $(( (X - left) * 2 + left + WIDTH + right )) 1024
    expect_eq "progress window: frame centred down" $(( (Y - top) * 2 + top + HEIGHT + bottom )) 768
else
    echo "FAIL progress window: no frame ($(cat "$work/bar-geometry" | tr '\n' ' '))"; fail=1
fi

# SIGTERM amid each run: exit 0 within a second (scaled) of the signal.
for run in 1 2 3 4; do
    what=$(case $run in 1) echo installation ;; 2) echo unpacking ;; 3) echo copy ;; 4) echo "installation over files" ;; esac)
    expect_eq "$what: SIGTERM ends it with 0" "$(cat "$work/exit$run")" 0
    sent=$(cat "$work/signal$run")
    ended=$(grep -a ' end$' "$work/trace$run" | head -1 | cut -d' ' -f1)
    took=$(( ${ended:-999999999999} - ${sent:-0} ))
    if [ "$took" -le "$(scaled 1000)" ]; then echo "ok $what: ended ${took} ms after the signal"
    else echo "FAIL $what: ended ${took} ms after the signal"; fail=1; fi
done
# Cut amid the work: what is there is whole, nothing else.
target="$QMV_DRIVE_C/Ziel"
installed=$(find "$target" -path '*/d*/f*.txt' -type f | wc -l)
expect_gt "installation: cut amid its files" 20000 "$installed"
broken=$("$XVFB_PY" - "$target" "$work/ziel/gross" "$work/kopie" <<'PY'
import os, re, sys
broken = 0
for top in sys.argv[1:]:
    for folder, _, names in os.walk(top):
        for name in names:
            m = re.fullmatch(r"f(\d+)\.txt", name)
            if m and open(os.path.join(folder, name), "rb").read() != f"Datei {m[1]}\n".encode() * 3:
                broken += 1
print(broken)
PY
)
expect_eq "every file there whole" "$broken" 0
# Over older files: each file the old one or the new one, whole; the first
# folder's all there; cut amid the set.
counts=$("$XVFB_PY" - "$QMV_DRIVE_C/Neu" <<'PY'
import os, re, sys
new = old = broken = 0
first = len(os.listdir(os.path.join(sys.argv[1], "d0")))
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        m = re.fullmatch(r"f(\d+)\.txt", name)
        if not m:
            continue
        data = open(os.path.join(folder, name), "rb").read()
        if data == f"Datei {m[1]}\n".encode() * 3:
            new += 1
        elif data == f"Alt {m[1]}\n".encode():
            old += 1
        else:
            broken += 1
print(new, old, broken, first)
PY
)
read -r new old broken first <<<"$counts"
expect_eq "installation over files: each old or new, whole" "$broken $first" "0 1000"
expect_gt "installation over files: cut amid them" 20000 "$new"
expect_eq "installation over files: nothing beside the target touched" "$(cat "$QMV_DRIVE_C/daneben.txt")" daneben
expect_eq "installation over files: no Uninstall.ini" "$([ -e "$QMV_DRIVE_C/Neu/Uninstall.ini" ] && echo there || echo none)" none
expect_eq "installation: the user's files kept" "$(cat "$target/eigen.txt") $(cat "$target/zuletzt.txt")" "eigen alt"
expect_eq "installation: no Uninstall.ini" "$([ -e "$target/Uninstall.ini" ] && echo there || echo none)" none
unpacked=$(find "$work/ziel/gross" -type f | wc -l)
expect_gt "unpacking: cut amid its files" 10000 "$unpacked"
copied=$(find "$work/kopie" -type f 2>/dev/null | wc -l)
expect_gt "copy: cut amid its files" 10000 "$copied"
expect_eq "no temporary file left" "$(find "$target" "$QMV_DRIVE_C/Neu" "$work/ziel" "$work/kopie" -name '*~qmv*' | wc -l)" 0
expect_eq "no box at the signal" "$(cat "$work/trace2" "$work/trace3" "$work/trace4" | grep -ac ' box ')" 0
[ $fail -eq 0 ] || { cat "$work/log"; tail -n 5 "$work/trace1" "$work/trace2" "$work/trace3" "$work/trace4"; }
exit $fail
