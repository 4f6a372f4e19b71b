#!/bin/bash
# The tools stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE while files are staged: each
# ends by the signal, its temporary files and the folders it made are gone, and
# the previous outputs are as they were. qmvunzip's replacements are renamed as
# one group that a signal never splits, and what a killed run left is removed
# by the next run.
# Usage: signal_check.sh ZQVMAKE MP3TOWAV ANIMDUMP QMVUNZIP RENAME_SIGNAL_SHIM MKSETUP.
# Exits 77 without sox, lame or python3.
set -u
zqvmake="$1"; mp3towav="$2"; animdump="$3"; qmvunzip="$4"; shim="$5"; mksetup="$6"
source "$(dirname "$0")/../../scripts/tool-check-common.sh"
for t in sox lame python3; do command -v $t >/dev/null || { echo "skip: $t missing"; exit 77; }; done
tool_setup
cd "$work"

# signal_case NAME SIGNAL GLOB COMMAND...: runs COMMAND in the background until
# a file matching GLOB appears (a staged file or a folder it made), holds it
# there (SIGSTOP), sends SIGNAL and lets it go on. With HOLD set (the shim's
# SYNC_HOLD_AT), COMMAND runs with the rename shim, which holds it at that
# fsync of a staged file until the signal comes, GLOB there by then.
signal_case() {
    local name="$1" sig="$2" glob="$3" before after got pid
    shift 3
    case_failed=0
    before=$(tool_state)
    if compgen -G "$glob" >/dev/null; then
        tool_fail "$name" "$glob there before the start"
        return
    fi
    # A background job ignores SIGINT (and nohup SIGHUP) unless they are set back.
    if [ -n "${HOLD:-}" ]; then
        rm -f "$out/hold"
        env --default-signal LD_PRELOAD="$preload" SYNC_HOLD="$out/hold" SYNC_HOLD_AT="$HOLD" \
            "$@" </dev/null >/dev/null 2>"$out/stderr" &
        pid=$!
        until [ -e "$out/hold" ]; do
            if ! kill -0 $pid 2>/dev/null; then
                wait $pid
                tool_fail "$name" "ended ($?) before it was held: $(head -c 300 "$out/stderr")"
                return
            fi
            sleep 0.01
        done
        compgen -G "$glob" >/dev/null || tool_fail "$name" "no $glob while held"
        # The signal is pending before the hold goes: a run it does not end
        # goes on from the hold, and its exit shows it.
        kill -"$sig" $pid
        rm -f "$out/hold"
    else
        env --default-signal "$@" </dev/null >/dev/null 2>"$out/stderr" &
        pid=$!
        until compgen -G "$glob" >/dev/null; do
            if ! kill -0 $pid 2>/dev/null; then
                wait $pid
                tool_fail "$name" "ended ($?) before $glob appeared: $(head -c 300 "$out/stderr")"
                return
            fi
            sleep 0.01
        done
        kill -STOP $pid
        compgen -G "$glob" >/dev/null || tool_fail "$name" "$glob gone before the signal"
        kill -"$sig" $pid
        kill -CONT $pid
    fi
    wait $pid 2>/dev/null
    got=$?
    [ "$got" -gt 128 ] && [ "$(kill -l $((got - 128)))" = "$sig" ] ||
        tool_fail "$name" "exit $got, not ended by $sig; stderr: $(head -c 300 "$out/stderr")"
    after=$(tool_state)
    [ "$before" = "$after" ] || tool_fail "$name" "left behind: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
    [ "$case_failed" = 1 ] || echo "ok $name"
}

# The shim after the sanitizer's runtime, which must come first.
preload=$(tool_preload "$zqvmake" "$shim")

# zqvmake: the book and the database are staged when the bindings' picture is
# read; a FIFO in its place holds zqvmake there until the signal comes (it
# cannot end before it, so the poll cannot miss it).
python3 - <<'PY'
import json
entries = [{"Name": "Tier%d" % i, "Id": 10 + i, "Row": ["Tier%d" % i, "Beschreibung %d" % i]} for i in range(20000)]
db = {"Name": "big.dbd", "categories": [{"Name": "Alle", "Id": 1, "subcategories": [{"Name": "A", "Id": 2, "entries": entries}]}],
      "bindings": [{"Id": 1, "Picture1": "bild.bmp"}]}
json.dump({"pages": [{"database": {"Name": "big.dbd", "Flags": 1}}], "databases": [db]}, open("big.json", "w"))
for name in ("o.zqv", "big.dbd", "big.dbx", "big.dbi"):
    open(name, "w").write("previous " + name)
PY
mkfifo bild.bmp
for sig in TERM INT HUP; do
    signal_case "zqvmake, SIG$sig" $sig '.big.dbx.*' "$zqvmake" big.json o.zqv
done

# mp3towav: an MP3 of a few seconds, held by the shim at the sync of its
# staged output, before the rename.
sox -n -r 44100 -c 2 tone.wav synth 2 sine 440 gain -10 && lame --quiet tone.wav tone.mp3 && rm tone.wav ||
    { echo "cannot make the MP3"; exit 1; }
for i in 1 2; do cat tone.mp3; done > long.mp3 && rm tone.mp3
echo "the previous output" > long.wav
for sig in INT TERM HUP; do
    HOLD=1 signal_case "mp3towav, SIG$sig" $sig '.long.wav.*' "$mp3towav" long.mp3 long.wav
done

# animdump: the folders it made for the frames go with the frames.
python3 "$tool_scripts/anim-gif.py" anim.gif 64 48 400 --loop
# Held by the shim once the second frame is staged and synced.
for sig in HUP INT TERM; do
    HOLD=2 signal_case "animdump, SIG$sig, new folders" $sig 'neu/tief/.frame-0001.bmp.*' "$animdump" anim.gif neu/tief
done

# mksetup: the inline texts it packs from a scratch folder of its own (in
# TMPDIR) go with that folder; the previous outputs stay.
mkdir -p tmp setup
python3 - <<'PY'
import json
files = [{"name": "t%04d.txt" % i, "text": "Text %d\r\n" % i} for i in range(3000)]
json.dump({"target": "C:\\Ziel", "folders": [{"name": "", "files": files}]}, open("texte.json", "w"))
PY
echo "previous SETUP.DAT" > setup/SETUP.DAT
for sig in TERM INT HUP; do
    TMPDIR="$work/tmp" signal_case "mksetup, SIG$sig, its scratch folder" $sig 'tmp/mksetup-*/inline1000' \
        "$mksetup" texte.json setup
done

# animdump whose standard output is a pipe nobody reads any more (a reader
# such as "head" that has ended): SIGPIPE ends it when the list goes out,
# before any frame is renamed; the staged frames and the folders it made go.
case_failed=0
mkdir -p alt && "$animdump" anim.gif alt >/dev/null && echo "previous frame" > alt/frame-0001.bmp
before=$(tool_state)
got=$(python3 - "$animdump" <<'PY'
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
for folder in ("alt", "neu/rohr"):
    print(subprocess.run([sys.argv[1], "anim.gif", folder], stdin=subprocess.DEVNULL, stdout=w,
                         stderr=subprocess.DEVNULL).returncode)
PY
)
case "$got" in *0*) tool_fail "animdump, standard output a closed pipe" "exit $(echo $got)";; esac
after=$(tool_state)
[ "$before" = "$after" ] || tool_fail "animdump, standard output a closed pipe" "left behind: $(diff <(echo "$before") <(echo "$after") | head -3 | tr '\n' ' ')"
[ "$case_failed" = 1 ] || echo "ok animdump, standard output a closed pipe"

# qmvunzip: eight files replaced by an archive. The shim sends the signal after
# the second rename, inside the group of renames: the run ends by the signal
# once the group is done, so all eight are new and no temporary file is left.
mkdir -p unzip/alt unzip/nebenan
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("unzip/neu.zip", "w") as z:
    for i in range(1, 9):
        z.writestr("f%d.txt" % i, "neu %d\n" % i * 2000)
PY
# unzip_state FOLDER: "new N old M" of f1..f8.txt, then any temporary files.
unzip_state() {
    local new=0 old=0 i
    for i in 1 2 3 4 5 6 7 8; do
        if grep -q '^neu ' "$1/f$i.txt" 2>/dev/null; then new=$((new + 1)); else old=$((old + 1)); fi
    done
    echo "new $new old $old"
    ls -A "$1" | grep -E '^\.f[1-8]\.txt\.~qmv-'
}
for sig in TERM INT HUP; do
    case_failed=0
    for i in 1 2 3 4 5 6 7 8; do echo "alt $i" > "unzip/alt/f$i.txt"; done
    env --default-signal LD_PRELOAD="$preload" RENAME_SIGNAL_AFTER=2 RENAME_SIGNAL=$(kill -l $sig) \
        "$qmvunzip" unzip/neu.zip unzip/alt </dev/null >/dev/null 2>"$out/stderr"
    got=$?
    [ "$got" -gt 128 ] && [ "$(kill -l $((got - 128)))" = "$sig" ] ||
        tool_fail "qmvunzip, SIG$sig amid the renames" "exit $got, not ended by $sig: $(head -c 300 "$out/stderr")"
    state=$(unzip_state unzip/alt)
    [ "$state" = "new 8 old 0" ] || tool_fail "qmvunzip, SIG$sig amid the renames" "$(echo $state)"
    [ "$case_failed" = 1 ] || echo "ok qmvunzip, SIG$sig amid the renames"
done

# qmvunzip killed (SIGKILL) amid the renames leaves the replacements not yet
# renamed and the old file the first rename kept to put back (a second link
# under a temporary name); the next run removes them, and only them: a temporary-looking name
# of a file the archive does not hold, or in a folder the run does not write
# to, stays.
case_failed=0
for i in 1 2 3 4 5 6 7 8; do echo "alt $i" > "unzip/alt/f$i.txt"; done
echo fremd > unzip/alt/.f9.txt.Ab12Cd
echo fremd > unzip/nebenan/.f1.txt.Ab12Cd
env LD_PRELOAD="$preload" RENAME_SIGNAL_AFTER=1 RENAME_SIGNAL=$(kill -l KILL) \
    "$qmvunzip" unzip/neu.zip unzip/alt </dev/null >/dev/null 2>&1
got=$?
[ "$got" = 137 ] || tool_fail "qmvunzip, leftovers of SIGKILL" "exit $got, not killed"
left=$(unzip_state unzip/alt | tail -n +2 | wc -l)
[ "$left" = 8 ] || tool_fail "qmvunzip, leftovers of SIGKILL" "$left temporary files after the kill, not 8"
"$qmvunzip" unzip/neu.zip unzip/alt </dev/null >/dev/null 2>"$out/stderr" ||
    tool_fail "qmvunzip, leftovers of SIGKILL" "the next run failed: $(head -c 300 "$out/stderr")"
state=$(unzip_state unzip/alt)
[ "$state" = "new 8 old 0" ] || tool_fail "qmvunzip, leftovers of SIGKILL" "after the next run: $(echo $state)"
[ -f unzip/alt/.f9.txt.Ab12Cd ] && [ -f unzip/nebenan/.f1.txt.Ab12Cd ] ||
    tool_fail "qmvunzip, leftovers of SIGKILL" "a file not of the run was removed"
[ "$case_failed" = 1 ] || echo "ok qmvunzip, leftovers of SIGKILL"
tool_done
