#!/bin/bash
# The open and save dialogs in QMVRUN under Xvfb.
# - The record export (code 56, flags OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
#   OFN_CREATEPROMPT): a name that does not exist brings the question (counted
#   in the player's trace) before any file is written; "Nein" leaves no file
#   and the dialog open, "Ja" writes it.
# - The start dialog (no book given; OFN_FILEMUSTEXIST): a name in a folder
#   that does not exist, then a name that does not exist, each get their
#   message and the dialog stays; the book typed then opens.
# - Each dialog lists its folder without opening a file of it: a file there
#   whose open blocks (held by a fanotify watcher, as a read of /proc/kmsg
#   blocks) is never opened, and SIGTERM ends the player at once, with 0.
#   Without the right to watch (fanotify needs CAP_SYS_ADMIN) that part is
#   left out with a note.
# Usage: xvfb_file_dialog_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when
# Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }
xvfb_setup "$program"
cat > "$work/dlg.json" <<'JSON'
{"options": {"Title": "Dialoge", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E8F0"}, "objects": [
  {"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 56],
   "data": {"Caption": "&Export", "actions": [{"Code": 56, "Enabled": true}]}}]}]}
JSON
make_book "$zqvmake" "$work/dlg.json" "$work/dlg.zqv"

# The watcher: every open of the file it is given waits for an answer that
# never comes while it runs; it notes the opener's process id. It writes
# "ready" or "unavailable" first.
cat > "$work/hold.py" <<'PY'
import ctypes, os, signal, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
FAN_CLASS_CONTENT, FAN_OPEN_PERM, FAN_MARK_ADD, AT_FDCWD = 0x4, 0x10000, 0x1, -100
libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]
note = open(sys.argv[2], "a", buffering=1)
fd = libc.fanotify_init(FAN_CLASS_CONTENT, os.O_RDONLY)
if fd < 0 or libc.fanotify_mark(fd, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, sys.argv[1].encode()) != 0:
    note.write("unavailable\n"); sys.exit(0)
signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
note.write("ready\n")
held = []
while True:
    data = os.read(fd, 4096)
    while len(data) >= 24:
        length, _, _, _, mask, efd, pid = struct.unpack_from("=IBBHQii", data)
        note.write("opened %d\n" % pid)
        held.append(efd)
        data = data[length:]
PY

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
part="$4"
others() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$2" | head -1; }
count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
# answer REGEX DIALOG KEY: the box titled as the dialog (another window of
# that title) gets KEY; then until only the dialog shows.
answer() {
    local box end=$((SECONDS + wait_seconds))
    until box=$(others "$1" "$2") && [ -n "$box" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key "$3"
    until [ "$(count "$1")" -le 1 ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}
exists() { [ -e "$1" ] && echo file || echo none; }
if [ "$part" = flags ]; then
    mkdir -p "$out/ablage"; cd "$out/ablage"
    QMV_TRACE="$out/trace" "$program" "$book" & pid=$!
    focus_window '^Dialoge$'
    xdotool key alt+e
    focus_window '^Speichern unter$'; dialog=$win
    xdotool type --delay 20 "$out/ablage/neu.rtf"; xdotool key Return
    until_traced "$out/trace" 'box Speichern unter: .*neu.rtf Diese Datei existiert nicht' 1
    echo "asked $(traced "$out/trace" 'existiert nicht') $(exists neu.rtf)" >> "$out/probes"
    answer '^Speichern unter$' "$dialog" alt+n
    screen_still
    echo "nein $(count '^Speichern unter$') $(exists neu.rtf)" >> "$out/probes"
    xdotool windowfocus --sync "$dialog" 2>/dev/null; xdotool key Return
    until_traced "$out/trace" 'existiert nicht' 2
    echo "again $(exists neu.rtf)" >> "$out/probes"
    answer '^Speichern unter$' "$dialog" alt+j
    until_gone '^Speichern unter$'; until_filled neu.rtf
    echo "ja $(count '^Speichern unter$') $(head -c 6 neu.rtf)" >> "$out/probes"
    focus_window '^Dialoge$'
    qmvrun_quit $pid "$out/flags.exit"
    # The start dialog: a missing book named, then the one there. The trace holds
    # the box's caption as the player's text has it ("\xD6ffnen"): matched byte
    # for byte, which a pattern's "." over the "\xD6" needs.
    cp "$book" "$out/ablage/buch.zqv"
    QMV_TRACE="$out/start.trace" "$program" & pid=$!
    focus_window 'ffnen$'; dialog=$win
    xdotool type --delay 20 ordner/buch.zqv; xdotool key Return
    LC_ALL=C until_traced "$out/start.trace" 'box .*ffnen: .*ordner/buch.zqv Der Pfad existiert nicht' 1
    answer 'ffnen$' "$dialog" Return
    echo "path $(traced "$out/start.trace" 'Der Pfad existiert nicht') $(count 'ffnen$')" >> "$out/probes"
    xdotool windowfocus --sync "$dialog" 2>/dev/null; xdotool key ctrl+a; xdotool type --delay 20 fehlt.zqv; xdotool key Return
    LC_ALL=C until_traced "$out/start.trace" 'box .*ffnen: .*fehlt.zqv Die Datei wurde nicht gefunden' 1
    answer 'ffnen$' "$dialog" Return
    echo "start $(traced "$out/start.trace" 'nicht gefunden') $(count 'ffnen$')" >> "$out/probes"
    xdotool windowfocus --sync "$dialog" 2>/dev/null; xdotool key ctrl+a; xdotool type --delay 20 buch.zqv; xdotool key Return
    until_window '^Dialoge$' && echo "opened yes" >> "$out/probes"
    focus_window '^Dialoge$'
    qmvrun_quit $pid "$out/start.exit"
else
    # list WHICH: the dialog opened on a folder that holds the held file, then SIGTERM.
    list() {
        local which="$1" dir="$out/liste-$1" status=hung
        mkdir -p "$dir"; printf 'Kernel\n' > "$dir/kmsg"; cp "$book" "$dir/buch.zqv"
        "$py" "$(dirname "$book")/hold.py" "$dir/kmsg" "$out/$which.held" & local watcher=$!
        until_filled "$out/$which.held"
        if grep -q unavailable "$out/$which.held"; then echo "list-$which unavailable" >> "$out/probes"; return; fi
        cd "$dir"
        if [ "$which" = start ]; then
            "$program" & pid=$!
            until_window 'ffnen$'
        else
            "$program" "$book" & pid=$!
            focus_window '^Dialoge$'; xdotool key alt+e
            until_window '^Speichern unter$'
        fi
        screen_still 1000
        kill -TERM $pid
        local end=$((SECONDS + $(scaled 10)))
        while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
        if ! kill -0 $pid 2>/dev/null; then wait $pid; status=$?; fi
        kill $watcher; wait $watcher 2>/dev/null
        kill -KILL $pid 2>/dev/null; wait $pid 2>/dev/null
        echo "list-$which $status $(grep -c "^opened $pid$" "$out/$which.held")" >> "$out/probes"
        cd "$out"
    }
    list start
    list export
fi
echo done > "$out/$part.done"
INNER
# The two parts side by side, each on an Xvfb of its own; their probes then
# gathered into $work.
dialog_part() { XVFB_SECONDS=150 xvfb_run_inner "$1.done" "$program" "$work/../dlg.zqv" "$work" "$1"; }
dialog_flags() { dialog_part flags; }
dialog_list() { dialog_part list; }
xvfb_side_by_side dialog_flags dialog_list
xvfb_gather dialog_flags dialog_list
probe_of() { sed -n "s/^$1 //p" "$work/probes"; }
expect_eq "export, a new name: asked once before anything is written" "$(probe_of asked)" "1 none"
expect_eq "export, Nein: the dialog open, no file" "$(probe_of nein)" "1 none"
expect_eq "export, OK again: asked again, still no file" "$(probe_of again)" "none"
expect_eq "export, Ja: the dialog closed, the RTF written" "$(probe_of ja)" "0 {\\rtf1"
expect_eq "export: exit code" "$(cat "$work/flags.exit")" "0"
expect_eq "start dialog, a missing folder: the message, the dialog stays" "$(probe_of path)" "1 1"
expect_eq "start dialog, a missing book: the message, the dialog stays" "$(probe_of start)" "1 1"
expect_eq "start dialog: the book typed then opens" "$(probe_of opened)" "yes"
expect_eq "start dialog: exit code" "$(cat "$work/start.exit")" "0"
for which in start export; do
    if [ "$(probe_of "list-$which")" = unavailable ]; then
        echo "note: no fanotify here, the $which dialog's list not judged"
        continue
    fi
    expect_eq "$which dialog: the folder listed without opening its files, SIGTERM ends the player" \
        "$(probe_of "list-$which")" "0 0"
done
exit $fail
