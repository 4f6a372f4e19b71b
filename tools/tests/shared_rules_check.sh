#!/bin/bash
# The input and output rules every tool shares, one table per rule (SECTION):
#   leftovers  a user's files that look like temporary ones stay; what a killed
#              run left goes; two runs writing one output at once both succeed
#   apart      an output that names an input (same path, link, hard link) is
#              refused with one line and the input stays byte for byte
#   devices    a device as any input is refused at once ("not a regular file")
#   long       outputs of 255-byte names are written and replaced
#   options    "--" ends the options; a name after it may start with '-'
#   places     an output is a stream by what it is: a regular file below
#              /dev/shm, linked there, below /proc/self/cwd or reached through
#              /dev/fd/N is written whole and cut to its length
#   sets       two runs writing one set of outputs at once leave one run's set
#   calls      one form for every call and message: --help, wrong calls,
#              empty names, refused inputs, names that would break the line
# Usage: shared_rules_check.sh SECTION ANIMDUMP DBFDUMP IMGCONV LZEXPAND MKSETUP MP3TOWAV QMVUNZIP QXEVAL ZQVDUMP ZQVMAKE SHIM
# (SHIM: the rename shim, tests/rename_signal_shim.cpp.)
# Exits 77 without python3. Cases of mp3towav need sox and lame.
set -u
section="$1"; animdump="$2"; dbfdump="$3"; imgconv="$4"; lzexpand="$5"; mksetup="$6"; mp3towav="$7"
qmvunzip="$8"; qxeval="$9"; zqvdump="${10}"; zqvmake="${11}"; shim="${12:-}"
source "$(dirname "$0")/../../scripts/tool-check-common.sh"
command -v python3 >/dev/null || { echo "skip: python3 missing"; exit 77; }
tool_setup
cd "$work"

python3 - <<'PY'
import json, struct, zipfile
def bmp(name, w, h, shade):
    rows = b"".join(bytes(sum(([x * 4 % 256, y * 5 % 256, shade] for x in range(w)), [])) for y in range(h))
    open(name, "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
                           + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
bmp("bild.bmp", 16, 8, 128)
head = struct.pack("<B3sIHH20s", 3, bytes([96, 1, 1]), 2, 65, 21, bytes(20))
field = struct.pack("<11sc4sBB14s", b"NAME", b"C", bytes(4), 20, 0, bytes(14))
open("tabelle.dbf", "wb").write(head + field + b"\r" + b" " + b"Hund".ljust(20) + b" " + b"Katze".ljust(20) + b"\x1a")
with zipfile.ZipFile("archiv.zip", "w") as z:
    z.writestr("text.txt", "neu\n")
json.dump({"folders": [{"name": "", "files": [{"name": "LIESMICH.TXT", "text": "Hallo"}]}]}, open("setup.json", "w"))
json.dump({"pages": [{"Name": "Seite 1"}, {"Name": "Seite 2"}]}, open("buch.json", "w"))
PY
python3 "$tool_scripts/anim-gif.py" anim.gif 16 16 3
"$zqvmake" buch.json buch.zqv && "$lzexpand" --compress bild.bmp bild.bm_ || { echo "fixtures failed"; exit 1; }
have_mp3=0
if command -v sox >/dev/null && command -v lame >/dev/null; then
    sox -n -r 22050 -c 1 ton.wav synth 0.3 sine 440 && lame --quiet ton.wav ton.mp3 && rm ton.wav && have_mp3=1
fi
# mp3: CASE... runs the case only where an MP3 could be made.
mp3() { [ "$have_mp3" = 1 ] && "$@"; return 0; }

# ok_case NAME COMMAND...: COMMAND succeeds with nothing on standard error.
ok_case() {
    local name="$1"
    shift
    case_failed=0
    "$@" </dev/null >"$out/stdout" 2>"$out/stderr" || tool_fail "$name" "exit $?: $(head -c 300 "$out/stderr")"
    [ "$case_failed" = 1 ] || echo "ok $name"
}
# No temporary file of ours anywhere below the work folder.
no_temporaries() {
    local left
    left=$(find . -name '*.~qmv-*' | tr '\n' ' ')
    [ -z "$left" ] || tool_fail "$1" "left behind: $left"
}

leftovers() {
    # user_files_case NAME FOLDER OUTNAME COMMAND...: a user's ".OUT.backup",
    # ".OUT.Backup" and ".OUT.ABCDEF" beside the output, old ones, stay
    # through a run that writes (or replaces) OUT.
    user_files_case() {
        local name="$1" folder="$2" file="$3" f
        shift 3
        mkdir -p "$folder"
        for f in backup Backup ABCDEF; do
            echo "mine $f" > "$folder/.$file.$f"
            touch -d '2001-02-03 04:05' "$folder/.$file.$f"
        done
        ok_case "$name" "$@"
        for f in backup Backup ABCDEF; do
            [ "$(cat "$folder/.$file.$f" 2>/dev/null)" = "mine $f" ] || tool_fail "$name" "the user's .$file.$f is gone"
        done
        [ "$case_failed" = 1 ] || echo "ok $name: the user's files stay"
    }
    "$imgconv" bild.bmp neu.bmp 2>/dev/null
    user_files_case "imgconv" . neu.bmp "$imgconv" bild.bmp neu.bmp
    user_files_case "lzexpand" . neu.lz "$lzexpand" bild.bm_ neu.lz
    user_files_case "lzexpand --compress" . neu.bm_ "$lzexpand" --compress bild.bmp neu.bm_
    user_files_case "mksetup, the archive" m SETUP.DAT "$mksetup" setup.json m
    user_files_case "mksetup, the options" m SETUP.OPT "$mksetup" setup.json m
    mp3 user_files_case "mp3towav" . neu.wav "$mp3towav" ton.mp3 neu.wav
    "$qmvunzip" archiv.zip z 2>/dev/null
    user_files_case "qmvunzip" z text.txt "$qmvunzip" archiv.zip z
    user_files_case "zqvmake" . neu.zqv "$zqvmake" buch.json neu.zqv
    user_files_case "animdump" f frame-0000.bmp "$animdump" anim.gif f
    no_temporaries "user files"

    # Two runs writing one output at once: the first is held with its files
    # staged while the second runs to its end; then the first ends too. Both
    # succeed, the output is the first's (renamed last), nothing is left.
    # held_pair NAME GLOB SECOND... -- FIRST...: FIRST in the background,
    # stopped once GLOB appears (SIGSTOP) until SECOND ended. With preload set
    # FIRST runs with the shim, held with GLOB staged where hold_by says (the
    # shim's variable that names the hold file, after the settings in
    # hold_with).
    held_pair() {
        local name="$1" glob="$2" first second pid got
        shift 2
        second=()
        while [ "$1" != "--" ]; do second+=("$1"); shift; done
        shift
        case_failed=0
        if [ -n "${preload:-}" ]; then
            # Held by the shim with its file staged, before the rename.
            rm -f hold-first
            # shellcheck disable=SC2086
            env LD_PRELOAD="$preload" ${hold_with:-} "$hold_by=$work/hold-first" "$@" </dev/null >/dev/null 2>"$out/first" &
            pid=$!
            until [ -e hold-first ]; do
                kill -0 $pid 2>/dev/null || { tool_fail "$name" "the first run ended before it was held"; wait $pid; return; }
                sleep 0.01
            done
            compgen -G "$glob" >/dev/null || tool_fail "$name" "no $glob while the first run was held"
        else
            "$@" </dev/null >/dev/null 2>"$out/first" &
            pid=$!
            until compgen -G "$glob" >/dev/null; do
                kill -0 $pid 2>/dev/null || { tool_fail "$name" "the first run ended before $glob appeared"; wait $pid; return; }
                sleep 0.01
            done
            kill -STOP $pid
        fi
        "${second[@]}" </dev/null >/dev/null 2>"$out/second" || tool_fail "$name" "the second run failed: $(head -c 300 "$out/second")"
        if [ -n "${preload:-}" ]; then rm -f hold-first; else kill -CONT $pid; fi
        # A first run held on a FIFO gets its bytes now.
        [ -z "${release:-}" ] || "$release"
        wait $pid
        got=$?
        [ "$got" = 0 ] && [ ! -s "$out/first" ] || tool_fail "$name" "the first run: exit $got: $(head -c 300 "$out/first")"
        [ ! -s "$out/second" ] || tool_fail "$name" "the second run said: $(head -c 300 "$out/second")"
        no_temporaries "$name"
    }
    # animdump: 400 frames against 3, held at its second frame's sync (its
    # renames come later, under the folder's lock).
    python3 "$tool_scripts/anim-gif.py" viele.gif 64 48 400
    preload= hold_by=SYNC_HOLD hold_with=SYNC_HOLD_AT=2
    [ -z "$shim" ] || preload=$(tool_preload "$animdump" "$shim")
    held_pair "animdump, two runs into one folder" 'g/.frame-0001.bmp.*' "$animdump" anim.gif g -- "$animdump" viele.gif g
    preload= hold_with=
    "$animdump" viele.gif g2 >/dev/null
    [ -f g/frame-0399.bmp ] && cmp -s g/frame-0000.bmp g2/frame-0000.bmp ||
        tool_fail "animdump, two runs into one folder" "the frames are not the first run's"
    [ "$case_failed" = 1 ] || echo "ok animdump, two runs into one folder"
    # mp3towav: a long MP3 against a short one.
    if [ "$have_mp3" = 1 ]; then
        for i in $(seq 1 400); do cat ton.mp3; done > lang.mp3
        preload= hold_by=RENAME_HOLD_BEFORE
        [ -z "$shim" ] || preload=$(tool_preload "$mp3towav" "$shim")
        held_pair "mp3towav, two runs onto one output" '.zwei.wav.*' "$mp3towav" ton.mp3 zwei.wav -- "$mp3towav" lang.mp3 zwei.wav
        preload=
        "$mp3towav" lang.mp3 lang.wav && cmp -s lang.wav zwei.wav || tool_fail "mp3towav, two runs onto one output" "the output is not the first run's"
        [ "$case_failed" = 1 ] || echo "ok mp3towav, two runs onto one output"
    fi
    # zqvmake: the first run reads a binding's picture from a FIFO after
    # staging its files; the second writes another book to the same place.
    mkdir -p held ref
    python3 - <<'PY'
import json
db = {"Name": "tiere.dbd", "categories": [{"Name": "Alle", "Id": 1, "subcategories": [{"Name": "A", "Id": 2, "entries": [{"Name": "Hund", "Id": 3}]}]}],
      "bindings": [{"Id": 3, "Picture1": "bild.bmp"}]}
desc = {"pages": [{"Name": "Tiere", "database": {"Name": "tiere.dbd", "Flags": 1}}], "databases": [db]}
for folder in ("held", "ref"):
    json.dump(desc, open(folder + "/tiere.json", "w"))
PY
    cp bild.bmp ref/bild.bmp && "$zqvmake" ref/tiere.json ref/tiere.zqv || tool_fail "zqvmake, two runs" "the reference failed"
    mkfifo held/bild.bmp
    feed() { cat bild.bmp > held/bild.bmp; }
    release=feed
    held_pair "zqvmake, two runs onto one book" 'held/.tiere.dbx.*' "$zqvmake" buch.json held/tiere.zqv -- \
        "$zqvmake" held/tiere.json held/tiere.zqv
    release=
    cmp -s held/tiere.zqv ref/tiere.zqv && cmp -s held/tiere.dbi ref/tiere.dbi ||
        tool_fail "zqvmake, two runs onto one book" "the book is not the first run's"
    [ "$case_failed" = 1 ] || echo "ok zqvmake, two runs onto one book"

    # What a killed run left is removed by the next run; the user's files stay.
    if [ "$have_mp3" = 1 ]; then
        case_failed=0
        echo mine > .tot.wav.backup
        # Held by the shim with its file staged; without it, caught while it runs.
        rm -f hold-first
        if [ -n "$shim" ]; then
            env LD_PRELOAD="$(tool_preload "$mp3towav" "$shim")" RENAME_HOLD_BEFORE="$work/hold-first" \
                "$mp3towav" lang.mp3 tot.wav </dev/null >/dev/null 2>&1 &
        else
            "$mp3towav" lang.mp3 tot.wav </dev/null >/dev/null 2>&1 &
        fi
        pid=$!
        until { [ -n "$shim" ] && [ -e hold-first ]; } || { [ -z "$shim" ] && compgen -G '.tot.wav.~qmv-*' >/dev/null; }; do
            kill -0 $pid 2>/dev/null || { tool_fail "mp3towav, a killed run's leftover" "ended before staging"; break; }
            sleep 0.01
        done
        kill -KILL $pid; wait $pid 2>/dev/null
        rm -f hold-first
        compgen -G '.tot.wav.~qmv-*' >/dev/null || tool_fail "mp3towav, a killed run's leftover" "nothing left to remove"
        "$mp3towav" ton.mp3 tot.wav || tool_fail "mp3towav, a killed run's leftover" "the next run failed"
        no_temporaries "mp3towav, a killed run's leftover"
        [ -f .tot.wav.backup ] || tool_fail "mp3towav, a killed run's leftover" "the user's file is gone"
        [ "$case_failed" = 1 ] || echo "ok mp3towav, a killed run's leftover"
    fi
}

apart() {
    cp anim.gif g.gif
    ln -s bild.bmp zeiger.bmp
    ln bild.bmp hart.bmp
    ln -s buch.json zeiger.zqv
    mkdir -p m f z
    cp setup.json m/SETUP.DAT
    cp anim.gif f/frame-0001.bmp
    python3 - <<'PY'
import json, zipfile
# The description names the font file its book writes; a database is named after it.
json.dump({"pages": [{"Name": "S"}], "fonts": [{"Face": "Block", "File": "schrift.fdt"}]}, open("schrift.json", "w"))
open("schrift.fdt", "wb").write(b"font bytes")
json.dump({"pages": [{"Name": "S"}], "databases": [{"Name": "karte.dbd"}]}, open("karte.dbx", "w"))
json.dump({"pages": [{"Name": "S"}]}, open("alt.fdt", "w"))
json.dump({"pages": [{"Name": "S", "background": {"Kind": 3, "PictureBmp": "bild.zqv"}}]}, open("hinten.json", "w"))
json.dump({"folders": [{"name": "", "files": [{"name": "A.TXT", "source": "m/SETUP.OPT"}]}]}, open("quelle.json", "w"))
open("m/SETUP.OPT", "wb").write(b"old options")
for name, entry in (("z/a.zip", "a.zip"), ("z/b.zip", "B.ZIP")):
    with zipfile.ZipFile(name, "w") as zf:
        zf.writestr("davor.txt", "x")
        zf.writestr(entry, "replaces the archive")
PY
    cp bild.bmp bild.zqv
    local again='would replace the input'
    tool_case "imgconv, one name" 1 "^imgconv: bild.bmp: $again bild.bmp$" "$imgconv" bild.bmp bild.bmp
    tool_case "imgconv, a GIF onto itself" 1 "^imgconv: g.gif: $again g.gif$" "$imgconv" g.gif g.gif
    tool_case "imgconv, a link to the input" 1 "$again bild.bmp$" "$imgconv" bild.bmp zeiger.bmp
    tool_case "imgconv, a hard link of the input" 1 "$again bild.bmp$" "$imgconv" bild.bmp hart.bmp
    # imgconv finds its input as the player does, ignoring case: the file it reads is the input.
    tool_case "imgconv, the input named in capitals" 1 "^imgconv: g.gif: $again G.GIF$" "$imgconv" G.GIF g.gif
    tool_case "lzexpand, one name" 1 "^lzexpand: bild.bm_: $again bild.bm_$" "$lzexpand" bild.bm_ bild.bm_
    tool_case "lzexpand --compress, a hard link" 1 "$again bild.bmp$" "$lzexpand" --compress bild.bmp hart.bmp
    mp3 tool_case "mp3towav, one name" 1 "^mp3towav: ton.mp3: $again ton.mp3$" "$mp3towav" ton.mp3 ton.mp3
    tool_case "animdump, a frame is the input" 1 "^animdump: f/frame-0001.bmp: $again f/frame-0001.bmp$" "$animdump" f/frame-0001.bmp f
    tool_case "mksetup, the archive is the description" 1 "^mksetup: m/SETUP.DAT: $again m/SETUP.DAT$" "$mksetup" m/SETUP.DAT m
    tool_case "mksetup, the options are a source" 1 "^mksetup: m/SETUP.OPT: $again ./m/SETUP.OPT$" "$mksetup" quelle.json m
    tool_case "zqvmake, the book is the description" 1 "^zqvmake: buch.json: $again buch.json$" "$zqvmake" buch.json buch.json
    tool_case "zqvmake, a link to the description" 1 "$again buch.json$" "$zqvmake" buch.json zeiger.zqv
    tool_case "zqvmake, the font file is a font" 1 "^zqvmake: schrift.fdt: $again schrift.fdt$" "$zqvmake" schrift.json schrift.zqv
    tool_case "zqvmake, a database file is the description" 1 "^zqvmake: (./)?karte.dbx: $again karte.dbx$" "$zqvmake" karte.dbx karte.zqv
    tool_case "zqvmake, the old font file is the description" 1 "^zqvmake: alt.fdt: would remove the input alt.fdt$" "$zqvmake" alt.fdt alt.zqv
    tool_case "zqvmake, the book is a picture" 1 "^zqvmake: bild.zqv: $again bild.zqv$" "$zqvmake" hinten.json bild.zqv
    local unzipped='Der Eintrag w.rde das ZIP-Archiv selbst ersetzen: Das ZIP-Archiv enth.lt den unzul.ssigen Eintrag'
    tool_case "qmvunzip, an entry is the archive" 1 "^qmvunzip: z/a.zip: $unzipped .a.zip. und wurde nicht entpackt.$" "$qmvunzip" z/a.zip z
    tool_case "qmvunzip, an entry is the archive ignoring case" 1 "^qmvunzip: z/b.zip: $unzipped .B.ZIP." "$qmvunzip" z/b.zip z
    tool_case "qmvunzip --flat, an entry is the archive" 1 "^qmvunzip: z/a.zip: $unzipped" "$qmvunzip" --flat z/a.zip z
    mkdir -p zh && ln z/a.zip zh/davor.txt
    tool_case "qmvunzip, an entry is a hard link of the archive" 1 "^qmvunzip: z/a.zip: $unzipped .davor.txt." "$qmvunzip" z/a.zip zh
    # imgconv writes OUT under the name given: a file of that name in other case stays.
    case_failed=0
    cp bild.bmp anders.bmp
    "$imgconv" g.gif ANDERS.BMP 2>"$out/stderr" || tool_fail "imgconv, OUT in capitals" "$(head -c 300 "$out/stderr")"
    cmp -s bild.bmp anders.bmp && [ -f ANDERS.BMP ] || tool_fail "imgconv, OUT in capitals" "anders.bmp was written, not ANDERS.BMP"
    [ "$case_failed" = 1 ] || echo "ok imgconv, OUT in capitals"
}

devices() {
    python3 - <<'PY'
import json, os
for dev in ("zero", "urandom"):
    d = "/dev/" + dev
    json.dump({"pages": [{"Name": "S"}], "include": [d]}, open(dev + "-include.json", "w"))
    json.dump({"pages": [{"Name": "S"}], "fonts": [{"Face": "F", "File": d}]}, open(dev + "-font.json", "w"))
    json.dump({"pages": [{"Name": "S", "background": {"Kind": 3, "PictureBmp": d}}]}, open(dev + "-picture.json", "w"))
    json.dump({"pages": [{"Name": "S"}], "databases": [{"Name": "d.dbd", "bindings": [{"Id": 1, "Picture1": d}]}]},
              open(dev + "-binding.json", "w"))
    json.dump({"folders": [{"name": "", "files": [{"name": "A", "source": d}]}]}, open(dev + "-source.json", "w"))
    for ext in ("gif", "dbf", "bmp", "mp3", "zip", "json", "zqv", "lz"):
        os.symlink(d, dev + "." + ext)
PY
    local dev got not='not a regular file'
    # Every case under a generous deadline (stretched with the machine's
    # slowness): a device read to its end never ends. A tool that reads one
    # anyway stops at 4 GiB of address space (not under AddressSanitizer,
    # which maps far more).
    source "$tool_scripts/xvfb-common.sh"  # scaled
    local limit=1 deadline
    deadline=$(scaled 60)
    grep -q __asan_init "$zqvmake" && limit=0
    dl() {
        if [ "$limit" = 1 ]; then (ulimit -v 4194304 && exec timeout "$deadline" "$@"); else timeout "$deadline" "$@"; fi
    }
    for dev in /dev/zero /dev/urandom; do
        local n=${dev#/dev/}
        tool_case "animdump, $dev" 1 "^animdump: $dev: $not$" dl "$animdump" $dev f
        tool_case "animdump, a link to $dev" 1 "^animdump: $n.gif: $not$" dl "$animdump" $n.gif f
        tool_case "dbfdump, $dev" 1 "^dbfdump: $dev: $not$" dl "$dbfdump" $dev
        tool_case "imgconv, a link to $dev" 1 "^imgconv: $n.bmp: $not$" dl "$imgconv" $n.bmp o.bmp
        tool_case "lzexpand, $dev" 1 "^lzexpand: $dev: $not$" dl "$lzexpand" $dev o
        tool_case "lzexpand --compress, $dev" 1 "^lzexpand: $dev: $not$" dl "$lzexpand" --compress $dev o
        tool_case "mksetup, $dev as the description" 1 "^mksetup: $dev: $not$" dl "$mksetup" $dev m
        tool_case "mksetup, $dev as a source" 1 "^mksetup: $n-source.json: .*$dev: $not$" dl "$mksetup" $n-source.json m
        tool_case "mp3towav, a link to $dev" 1 "^mp3towav: $n.mp3: $not$" dl "$mp3towav" $n.mp3 o.wav
        tool_case "qmvunzip, a link to $dev" 1 "^qmvunzip: $n.zip: Die Datei ist keine gew.hnliche Datei: " dl "$qmvunzip" $n.zip z
        tool_case "qxeval, $dev as the record" 1 "^qxeval: $dev: $not$" dl "$qxeval" --record $dev '1;'
        tool_case "zqvdump, a link to $dev" 1 "^zqvdump: $n.zqv: $not$" dl "$zqvdump" $n.zqv
        tool_case "zqvdump --description, $dev" 1 "^zqvdump: $dev: $not$" dl "$zqvdump" --description $dev
        tool_case "zqvmake, $dev as the description" 1 "^zqvmake: $dev: $not$" dl "$zqvmake" $dev o.zqv
        tool_case "zqvmake, $dev included" 1 "^zqvmake: $n-include.json: include\[0\]: $dev: $not$" dl "$zqvmake" $n-include.json o.zqv
        tool_case "zqvmake, $dev as a font file" 1 "File: $dev: $not$" dl "$zqvmake" $n-font.json o.zqv
        tool_case "zqvmake, $dev as a picture" 1 "PictureBmp: $dev: $not$" dl "$zqvmake" $n-picture.json o.zqv
        tool_case "zqvmake, $dev as a binding's picture" 1 "Picture1: $dev: $not$" dl "$zqvmake" $n-binding.json o.zqv
    done
    # A pipe is read whole (standard input as the description).
    ok_case "zqvmake, the description from a pipe" bash -c 'cat buch.json | "$1" /dev/stdin rohr.zqv' - "$zqvmake"
    ok_case "qxeval, the record from a pipe" bash -c 'echo "{\"a\": \"b\"}" | "$1" --record /dev/stdin "a;"' - "$qxeval"
}

long_names() {
    # 255 bytes: the longest name the file system takes.
    local n251 u
    n251=$(printf 'n%.0s' $(seq 1 251))
    u=$(python3 -c 'print("ä" * 127 + "x")')
    mkdir -p lang
    python3 - "$n251" <<'PY'
import json, sys, zipfile
name = sys.argv[1]
json.dump({"options": name[:251] + "opts", "folders": [{"name": "", "files": [{"name": "A.TXT", "text": "a"}]}]},
          open("lang.json", "w"))
with zipfile.ZipFile("lang.zip", "w") as z:
    z.writestr(name + ".txt", "plain")
    z.writestr("ä" * 127 + "x", "umlauts")
PY
    # twice: made, then replaced
    local round
    for round in made replaced; do
        ok_case "imgconv, $round" "$imgconv" bild.bmp "lang/$n251.bmp"
        ok_case "lzexpand, $round" "$lzexpand" bild.bm_ "lang/$n251.lzx"
        mp3 ok_case "mp3towav, $round" "$mp3towav" ton.mp3 "lang/$n251.wav"
        ok_case "zqvmake, $round" "$zqvmake" buch.json "lang/$n251.zqv"
        ok_case "mksetup, options of 255 bytes, $round" "$mksetup" lang.json lang
        ok_case "mksetup, a folder of 255 bytes, $round" "$mksetup" setup.json "lang/${n251}dirs"
        ok_case "animdump, a folder of 255 bytes, $round" "$animdump" anim.gif "lang/${n251}anim"
        ok_case "qmvunzip, $round" "$qmvunzip" lang.zip lang
    done
    case_failed=0
    for f in "$n251.bmp" "$n251.lzx" "$n251.zqv" "${n251:0:251}opts" "${n251}dirs/SETUP.DAT" "${n251}anim/frame-0002.bmp" "$n251.txt" "$u"; do
        [ -s "lang/$f" ] || tool_fail "255-byte names" "lang/${f:0:20}... missing"
    done
    [ "$(cat "lang/$u")" = umlauts ] || tool_fail "255-byte names" "the entry of umlauts not replaced"
    no_temporaries "255-byte names"
    [ "$case_failed" = 1 ] || echo "ok 255-byte names"
}

options() {
    cp anim.gif ./-a.gif; cp tabelle.dbf ./-t.dbf; cp bild.bmp ./-b.bmp; cp bild.bm_ ./-b.bm_
    cp setup.json ./-s.json; cp archiv.zip ./-a.zip; cp buch.zqv ./-x.zqv; cp buch.json ./-b.json
    mp3 cp ton.mp3 ./-t.mp3
    ok_case "animdump --" "$animdump" -- -a.gif -f
    ok_case "dbfdump --" "$dbfdump" -- -t.dbf
    ok_case "imgconv --" "$imgconv" -- -b.bmp -o.bmp
    ok_case "lzexpand --" "$lzexpand" -- -b.bm_ -o.bmp
    ok_case "lzexpand --compress --" "$lzexpand" --compress -- -b.bmp -c.bm_
    ok_case "mksetup --" "$mksetup" -- -s.json -m
    mp3 ok_case "mp3towav --" "$mp3towav" -- -t.mp3 -o.wav
    mp3 ok_case "mp3towav --scale N --" "$mp3towav" --scale 100 -- -t.mp3 -p.wav
    ok_case "qmvunzip --flat --" "$qmvunzip" --flat -- -a.zip -z
    ok_case "zqvdump --" "$zqvdump" -- -x.zqv
    ok_case "zqvdump --description --" "$zqvdump" --description -- -x.zqv
    ok_case "zqvmake --" "$zqvmake" -- -b.json -y.zqv
    case_failed=0
    [ -f ./-f/frame-0000.bmp ] && [ -f ./-o.bmp ] && [ -f ./-c.bm_ ] && [ -f ./-m/SETUP.DAT ] && [ -f ./-z/text.txt ] &&
        [ -f ./-y.zqv ] || tool_fail "names after --" "an output is missing"
    [ "$case_failed" = 1 ] || echo "ok names after --"
    "$qxeval" -- '-1;' >"$out/stdout" 2>&1 && [ "$(cat "$out/stdout")" = "num -1" ] &&
        echo "ok qxeval --" || tool_fail "qxeval --" "$(cat "$out/stdout")"
    "$qxeval" '-1;' >"$out/stdout" 2>&1 && [ "$(cat "$out/stdout")" = "num -1" ] &&
        echo "ok qxeval, an expression that starts with -" || tool_fail "qxeval -1" "$(cat "$out/stdout")"
    # Before "--" a name that starts with '-' is an option: a wrong call.
    tool_case "zqvdump, an option" 2 '^zqvdump: unknown option -x.zqv; ' "$zqvdump" -x.zqv
    tool_case "animdump, an option" 2 '^animdump: unknown option -a.gif; ' "$animdump" -a.gif f
    tool_case "zqvmake, an option" 2 '^zqvmake: unknown option -b.json; ' "$zqvmake" -b.json y.zqv
}

places() {
    # A folder of the tmpfs below /dev, removed at the end.
    shm=$(mktemp -d /dev/shm/qmv-places.XXXXXX 2>/dev/null) || { echo "skip: no /dev/shm"; exit 77; }
    trap 'rm -rf "$work" "$out" "$shm"' EXIT
    mkdir -p ref
    # The members of SETUP.DAT carry their sources' times: one fixed time.
    echo "Hallo" > liesmich.txt && touch -d '2001-02-03 04:05' liesmich.txt
    echo '{"folders": [{"name": "", "files": [{"name": "LIESMICH.TXT", "source": "liesmich.txt"}]}]}' > fest.json
    "$imgconv" bild.bmp ref/o.bmp && "$lzexpand" bild.bm_ ref/o.lz && "$lzexpand" --compress bild.bmp ref/o.bm_ &&
        "$zqvmake" buch.json ref/o.zqv && "$animdump" anim.gif ref/frames >/dev/null &&
        "$qmvunzip" archiv.zip ref/z 2>/dev/null && "$mksetup" fest.json ref/m || { echo "references failed"; exit 1; }
    mp3 "$mp3towav" ton.mp3 ref/o.wav
    # old FILE: an old file longer than every new output.
    old() { mkdir -p "$(dirname "$1")" && head -c 70000 /dev/zero | tr '\0' 'x' > "$1"; }
    # place_case NAME FILE REF COMMAND...: COMMAND writes FILE (over an old one) as REF.
    place_case() {
        local name="$1" file="$2" ref="$3"
        shift 3
        ok_case "$name" "$@"
        [ "$case_failed" = 1 ] && return
        cmp -s "$file" "$ref" ||
            tool_fail "$name" "$(wc -c <"$file") bytes where a fresh output has $(wc -c <"$ref")"
        [ "$case_failed" = 1 ] || echo "ok $name: whole"
    }
    # One output file: PLACE names it, FILE is where its bytes land.
    local place target file ext
    for place in shm link cwd fd; do
        for ext in bmp lz bm_ zqv wav; do
            case $place in
            shm) target="$shm/o.$ext"; file="$target" ;;
            link) file="$shm/l.$ext"; target="zeiger.$ext"; ln -sf "$file" "$target" ;;
            cwd) target="/proc/self/cwd/c.$ext"; file="c.$ext" ;;
            fd) target=/dev/fd/7; file="d.$ext" ;;
            esac
            old "$file"
            exec 7<>"$file"
            case $ext in
            bmp) place_case "imgconv, $place" "$file" ref/o.bmp "$imgconv" bild.bmp "$target" ;;
            lz) place_case "lzexpand, $place" "$file" ref/o.lz "$lzexpand" bild.bm_ "$target" ;;
            bm_) place_case "lzexpand --compress, $place" "$file" ref/o.bm_ "$lzexpand" --compress bild.bmp "$target" ;;
            zqv) place_case "zqvmake, $place" "$file" ref/o.zqv "$zqvmake" buch.json "$target" ;;
            wav) mp3 place_case "mp3towav, $place" "$file" ref/o.wav "$mp3towav" ton.mp3 "$target" ;;
            esac
            exec 7>&-
        done
    done
    # Folders of outputs (DIR as the tool is given it, AT where it lies):
    # old files in them are replaced whole.
    local dir at
    for place in shm link cwd; do
        case $place in
        shm) dir="$shm/ordner"; at="$dir" ;;
        link) mkdir -p "$shm/gezeigt"; ln -sfn "$shm/gezeigt" ordner-zeiger; dir=ordner-zeiger; at="$shm/gezeigt" ;;
        cwd) dir=/proc/self/cwd/ordner; at=ordner ;;
        esac
        old "$at/f/frame-0000.bmp"
        place_case "animdump, $place" "$at/f/frame-0000.bmp" ref/frames/frame-0000.bmp "$animdump" anim.gif "$dir/f"
        old "$at/z/text.txt"
        place_case "qmvunzip, $place" "$at/z/text.txt" ref/z/text.txt "$qmvunzip" archiv.zip "$dir/z"
        old "$at/m/SETUP.DAT"
        old "$at/m/SETUP.OPT"
        place_case "mksetup, $place" "$at/m/SETUP.DAT" ref/m/SETUP.DAT "$mksetup" fest.json "$dir/m"
        cmp -s "$at/m/SETUP.OPT" ref/m/SETUP.OPT || tool_fail "mksetup, $place" "the options file is not whole"
    done
    no_temporaries "places"
    [ -z "$(find "$shm" -name '*.~qmv-*')" ] || tool_fail "places" "temporary files left in $shm"
}

sets() {
    [ -n "$shim" ] || { echo "skip: no rename shim"; exit 77; }
    # Two descriptions of one set each: zqvmake's book with a font file of
    # 300 KB, mksetup's SETUP.DAT with its options file.
    python3 - <<'PY'
import json, os
for run in ("a", "b"):
    open("font-" + run, "wb").write(os.urandom(300 * 1024))
    json.dump({"pages": [{"Name": "Seite " + run}], "fonts": [{"Face": "Block" + run, "File": "font-" + run}]},
              open("buch-" + run + ".json", "w"))
    open("text-" + run, "wb").write(os.urandom(200 * 1024))
    json.dump({"target": "C:\\Ziel-" + run, "folders": [{"name": "", "files": [{"name": "A.TXT", "source": "text-" + run}]}]},
              open("setup-" + run + ".json", "w"))
PY
    # The members of SETUP.DAT carry their sources' times: one fixed time.
    touch -d '2001-02-03 04:05' text-a text-b
    local run
    for run in a b; do
        mkdir -p ref-$run && "$zqvmake" buch-$run.json ref-$run/o.zqv && "$mksetup" setup-$run.json ref-$run ||
            { echo "references failed"; exit 1; }
    done
    # set_of DIR FILE...: "a" or "b" when every FILE in DIR is that run's, else "mixed".
    set_of() {
        local dir="$1" f a=a b=b
        shift
        for f in "$@"; do
            cmp -s "$dir/$f" "ref-a/$f" || a=
            cmp -s "$dir/$f" "ref-b/$f" || b=
        done
        echo "${a:-${b:-mixed}}"
    }
    # running PID: the process has not ended (a zombie has).
    running() { [ -r /proc/$1/stat ] && [ "$(cut -d' ' -f3 /proc/$1/stat)" != Z ]; }
    local preload
    preload=$(tool_preload "$zqvmake" "$shim")
    # set_case NAME DIR FILES COMMAND_A... -- COMMAND_B...: FILES (a list in one
    # word) written by both. First the run of A is held amid its renames (after
    # the first) until B has ended or waits for A's lock; B's set must then be
    # whole. Then twelve rounds of both at once: every round one run's set.
    set_case() {
        local name="$1" dir="$2" files="$3" a=() b=() pa pb got round
        shift 3
        while [ "$1" != "--" ]; do a+=("$1"); shift; done
        shift
        b=("$@")
        case_failed=0
        rm -f hold
        env LD_PRELOAD="$preload" RENAME_HOLD="$work/hold" "${a[@]}" </dev/null >/dev/null 2>"$out/a" &
        pa=$!
        until [ -e hold ] || ! running $pa; do sleep 0.01; done
        [ -e hold ] || tool_fail "$name" "A ended before its renames: $(head -c 300 "$out/a")"
        "${b[@]}" </dev/null >/dev/null 2>"$out/b" &
        pb=$!
        until ! running $pb || grep -Eq -- "-> FLOCK +ADVISORY +WRITE +$pb " /proc/locks; do sleep 0.01; done
        rm -f hold
        wait $pa || tool_fail "$name" "A failed: $(head -c 300 "$out/a")"
        wait $pb || tool_fail "$name" "B failed: $(head -c 300 "$out/b")"
        got=$(set_of "$dir" $files)
        [ "$got" = b ] || tool_fail "$name" "B renamed last, but the set is $got"
        for round in $(seq 1 12); do
            [ "$case_failed" = 1 ] && break
            "${a[@]}" </dev/null >/dev/null 2>"$out/a" &
            pa=$!
            "${b[@]}" </dev/null >/dev/null 2>"$out/b" &
            pb=$!
            wait $pa || tool_fail "$name" "round $round: A failed: $(head -c 300 "$out/a")"
            wait $pb || tool_fail "$name" "round $round: B failed: $(head -c 300 "$out/b")"
            got=$(set_of "$dir" $files)
            [ "$got" != mixed ] || tool_fail "$name" "round $round: a mixed set"
        done
        no_temporaries "$name"
        [ "$case_failed" = 1 ] || echo "ok $name"
    }
    mkdir -p s
    set_case "zqvmake, two books with fonts into one place" s "o.zqv o.fdt" \
        "$zqvmake" buch-a.json s/o.zqv -- "$zqvmake" buch-b.json s/o.zqv
    set_case "mksetup, two setups into one folder" s "SETUP.DAT SETUP.OPT" \
        "$mksetup" setup-a.json s -- "$mksetup" setup-b.json s
}

calls() {
    mkfifo rohr.gif
    # A tool that opened the FIFO would wait for ever: a deadline that
    # stretches with the machine's slowness.
    source "$tool_scripts/xvfb-common.sh"  # scaled
    local deadline
    deadline=$(scaled 60)
    local nl=$'a\nb.gif' bad=$'x\377y.gif'
    local shown_nl="'a'\$'\\n''b.gif'" shown_bad="'x'\$'\\377''y.gif'"
    # Each tool with its operands, IN standing for the input.
    local rows=(
        "animdump IN f" "dbfdump IN" "imgconv IN o.bmp" "lzexpand IN o.lz" "mksetup IN m" "mp3towav IN o.wav"
        "qmvunzip IN z" "qxeval --record IN 1;" "zqvdump IN" "zqvmake IN o.zqv"
    )
    # stdout_case NAME TOOL CAUSE REDIRECTED-COMMAND: exit 1 and one line "TOOL: standard output: CAUSE".
    stdout_case() {
        local name="$1" tool="$2" cause="$3" got
        shift 3
        case_failed=0
        "$@" 2>"$out/stderr"
        got=$?
        [ "$got" = 1 ] || tool_fail "$name" "exit $got"
        [ "$(cat "$out/stderr")" = "$tool: standard output: $cause" ] || tool_fail "$name" "stderr: $(cat "$out/stderr")"
        [ "$case_failed" = 1 ] || echo "ok $name"
    }
    to_full() { "$@" >/dev/full; }
    closed() { "$@" >&-; }
    # named_case NAME EXPECTED COMMAND...: exit 1 and one line that starts with EXPECTED (no pattern).
    named_case() {
        local name="$1" expected="$2" got
        shift 2
        case_failed=0
        "$@" </dev/null >/dev/null 2>"$out/stderr"
        got=$?
        [ "$got" = 1 ] || tool_fail "$name" "exit $got: $(head -c 300 "$out/stderr")"
        [ "$(wc -l <"$out/stderr")" = 1 ] && [ "$(head -c ${#expected} "$out/stderr")" = "$expected" ] ||
            tool_fail "$name" "stderr does not start with $expected: $(cat -A "$out/stderr" | head -c 300)"
        [ "$case_failed" = 1 ] || echo "ok $name"
    }
    local row tool bin args a with
    for row in "${rows[@]}"; do
        tool=${row%% *}
        bin=${!tool}
        read -r -a args <<<"${row#* }"
        # with NAME: the operands with NAME as the input.
        with() { local x; for x in "${args[@]}"; do [ "$x" = IN ] && printf '%s\0' "$1" || printf '%s\0' "$x"; done; }
        local zero=() fifo=() newline=() notutf8=()
        mapfile -d '' zero < <(with /dev/zero)
        mapfile -d '' fifo < <(with rohr.gif)
        mapfile -d '' newline < <(with "$nl")
        mapfile -d '' notutf8 < <(with "$bad")
        stdout_case "$tool --help into a full disk" $tool "No space left on device" to_full "$bin" --help
        stdout_case "$tool --help, standard output closed" $tool "Bad file descriptor" closed "$bin" --help
        case_failed=0
        "$bin" "${args[@]}" --help </dev/null >"$out/stdout" 2>"$out/stderr" && grep -q '^usage: ' "$out/stdout" &&
            [ ! -s "$out/stderr" ] || tool_fail "$tool, --help after operands" "$(head -c 200 "$out/stderr")"
        [ "$case_failed" = 1 ] || echo "ok $tool, --help after operands"
        tool_case "$tool -h" 2 "^$tool: unknown option -h; " "$bin" -h
        tool_case "$tool --" 2 "^$tool: no operand given; " "$bin" --
        tool_case "$tool, an unknown option" 2 "^$tool: unknown option --gibts-nicht; " "$bin" --gibts-nicht "${args[@]}"
        if [ "$tool" = qmvunzip ]; then
            tool_case "$tool, /dev/zero" 1 "^qmvunzip: /dev/zero: Die Datei ist keine gew.hnliche Datei: " "$bin" "${zero[@]}"
            tool_case "$tool, a FIFO" 1 "^qmvunzip: rohr.gif: Die Datei ist keine gew.hnliche Datei: " timeout "$deadline" "$bin" "${fifo[@]}"
        else
            tool_case "$tool, /dev/zero" 1 "^$tool: /dev/zero: not a regular file$" "$bin" "${zero[@]}"
            # A pipe is read only as a description or a record; no other input
            # is opened (a FIFO without a writer would hold it for ever).
            case $tool in mksetup|qxeval|zqvmake) ;; *)
                tool_case "$tool, a FIFO" 1 "^$tool: rohr.gif: not a regular file$" timeout "$deadline" "$bin" "${fifo[@]}" ;;
            esac
        fi
        # An empty name names no file: a wrong call, whichever operand it is.
        local empty=() emptyout=()
        mapfile -d '' empty < <(with "")
        # (qxeval's input is the value of --record.)
        local empty_cause="an empty operand names nothing"
        [ "$tool" = qxeval ] && empty_cause="option --record needs a value"
        tool_case "$tool, an empty input name" 2 "^$tool: $empty_cause; " "$bin" "${empty[@]}"
        if [ "$tool" != qxeval ] && [ ${#args[@]} = 2 ]; then
            mapfile -d '' emptyout < <(with bild.bmp)
            emptyout[1]=""
            tool_case "$tool, an empty output name" 2 "^$tool: an empty operand names nothing; " "$bin" "${emptyout[@]}"
        fi
        named_case "$tool, a name with a line end" "$tool: $shown_nl: " "$bin" "${newline[@]}"
        named_case "$tool, a name not in UTF-8" "$tool: $shown_bad: " "$bin" "${notutf8[@]}"
    done
    # qxeval: "--" and "--record" are never the expression.
    tool_case "qxeval --record alone" 2 '^qxeval: option --record needs a value; ' "$qxeval" --record
    tool_case "qxeval --record FILE --" 2 '^qxeval: no operand given; ' "$qxeval" --record buch.json --
    tool_case "qxeval, a character outside Windows-1252" 1 '^qxeval: expression: a character outside Windows-1252$' \
        "$qxeval" 'Ω;'
}

case "$section" in
leftovers) leftovers ;;
apart) apart ;;
devices) devices ;;
long) long_names ;;
options) options ;;
places) places ;;
sets) sets ;;
calls) calls ;;
*) echo "unknown section $section"; exit 2 ;;
esac
tool_done
