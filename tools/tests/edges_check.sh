#!/bin/bash
# The tools at the system's edges, one table per rule (SECTION):
#   bounds  an input read whole that is larger than the tool reads (a sparse
#           file just over the limit, and one of 10 GiB) is refused with one
#           line before it is read, under a memory limit
#   tmpdir  TMPDIR missing, empty or a file: every tool writes every kind of
#           output as with a usable one (the temporary folder is then /tmp)
#   fields  a size or count past its field in the written format is refused
#           with one line naming the limit, nothing written
#   memo    a memo file that is there but cannot be read: dbfdump gives the
#           system's cause, exit 1
#   archive an archive that cannot be read: qmvunzip gives the system's cause
#   stdin   mksetup's description through a descriptor (/dev/stdin,
#           /dev/fd/N, from a pipe or a file) finds its sources in the
#           current folder; from a file named, in that file's folder
# Usage: edges_check.sh SECTION ANIMDUMP DBFDUMP IMGCONV LZEXPAND MKSETUP MP3TOWAV QMVUNZIP QXEVAL ZQVDUMP ZQVMAKE
# Exits 77 without python3. Cases of mp3towav need sox and lame; cases that
# read as another user need root or a user without root's rights.
set -u
section="$1"; animdump="$2"; dbfdump="$3"; imgconv="$4"; lzexpand="$5"; mksetup="$6"; mp3towav="$7"
qmvunzip="$8"; qxeval="$9"; zqvdump="${10}"; zqvmake="${11}"
source "$(dirname "$0")/../../scripts/tool-check-common.sh"
command -v python3 >/dev/null || { echo "skip: python3 missing"; exit 77; }
# As tool_state, with the sparse files of many GiB told by their size, not read.
tool_state() {
    (cd "$work" && {
        find . -mindepth 1 ! -type f -printf '%p %y\n'
        find . -mindepth 1 -type f -size +64M -printf '%p f %s\n'
        find . -mindepth 1 -type f ! -size +64M -exec md5sum {} + | sed -E 's/^\\?([0-9a-f]{32}) [ *](.*)$/\2 f \1/'
    } | sort)
}
tool_setup
cd "$work"

python3 - <<'PY'
import json, struct, zipfile
rows = b"".join(bytes(sum(([x * 4 % 256, y * 5 % 256, 128] for x in range(16)), [])) for y in range(8))
open("bild.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
                             + struct.pack("<IiiHHIIiiII", 40, 16, 8, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
head = struct.pack("<B3sIHH20s", 3, bytes([96, 1, 1]), 2, 65, 21, bytes(20))
field = struct.pack("<11sc4sBB14s", b"NAME", b"C", bytes(4), 20, 0, bytes(14))
open("tabelle.dbf", "wb").write(head + field + b"\r" + b" " + b"Hund".ljust(20) + b" " + b"Katze".ljust(20) + b"\x1a")
with zipfile.ZipFile("archiv.zip", "w") as z:
    z.writestr("text.txt", "neu\n")
open("liesmich.txt", "w").write("Hallo\n")
json.dump({"folders": [{"name": "", "files": [{"name": "LIESMICH.TXT", "source": "liesmich.txt"}]}]}, open("setup.json", "w"))
json.dump({"pages": [{"Name": "Seite 1"}, {"Name": "Seite 2"}]}, open("buch.json", "w"))
json.dump({"a": "b"}, open("satz.json", "w"))
PY
touch -d '2001-02-03 04:05' liesmich.txt bild.bmp
python3 "$tool_scripts/anim-gif.py" anim.gif 16 16 3
"$lzexpand" --compress bild.bmp bild.bm_ && "$zqvmake" buch.json buch.zqv || { echo "fixtures failed"; exit 1; }
have_mp3=0
if command -v sox >/dev/null && command -v lame >/dev/null; then
    sox -n -r 22050 -c 1 ton.wav synth 0.3 sine 440 && lame --quiet ton.wav ton.mp3 && rm ton.wav && have_mp3=1
fi
# mp3: CASE... runs the case only where an MP3 could be made.
mp3() { [ "$have_mp3" = 1 ] && "$@"; return 0; }


# sparse NAME SIZE [HEAD]: a file of SIZE bytes (truncate's forms) that holds
# HEAD and takes no room on the disk.
sparse() { printf '%s' "${3:-}" > "$1" && truncate -s "$2" "$1"; }

bounds() {
    local over=$((256 * 1024 * 1024 + 1)) size
    # A little over 1 GiB: more than the picture loader takes whole.
    local picture_over=$((1024 * 1024 * 1024 + 1))
    # capped COMMAND...: COMMAND with 2 GB of address space at most.
    capped() {
        if tool_sanitized "$1"; then "$@"; else (ulimit -v 2000000 && exec "$@"); fi
    }
    for size in "$over" 10G; do
        sparse gross.json "$size" '{'
        sparse gross.bmp "$size" 'BM'
        echo '{"pages": [{"Name": "Seite"}], "include": ["gross.json"]}' > einbezogen.json
        echo '{"pages": [{"Name": "Seite"}], "fonts": [{"Face": "Schrift", "File": "gross.json"}]}' > schrift.json
        echo '{"pages": [{"Name": "Seite", "background": {"Kind": 3, "PictureBmp": "gross.bmp"}}]}' > bildseite.json
        local big='gross\.(json|bmp): larger than 256 MiB, too large to read$'
        tool_case "zqvmake, a description of $size bytes" 1 "^zqvmake: $big" capped "$zqvmake" gross.json o.zqv
        tool_case "zqvmake, an included file of $size bytes" 1 "^zqvmake: .*$big" capped "$zqvmake" einbezogen.json o.zqv
        tool_case "zqvmake, a font file of $size bytes" 1 "^zqvmake: .*$big" capped "$zqvmake" schrift.json o.zqv
        tool_case "zqvmake, a stored picture of $size bytes" 1 "^zqvmake: .*$big" capped "$zqvmake" bildseite.json o.zqv
        tool_case "mksetup, a description of $size bytes" 1 "^mksetup: $big" capped "$mksetup" gross.json setup
        tool_case "qxeval, a record of $size bytes" 1 "^qxeval: $big" capped "$qxeval" --record gross.json '1;'
        rm -f gross.json gross.bmp
    done
    # The picture loaders take up to 1 GiB whole.
    for size in "$picture_over" 10G; do
        sparse gross.bmp "$size" 'BM'
        sparse gross.gif "$size" 'GIF89a'
        tool_case "imgconv, a picture of $size bytes" 1 '^imgconv: gross\.bmp: ' capped "$imgconv" gross.bmp o.bmp
        tool_case "animdump, a GIF of $size bytes" 1 '^animdump: gross\.gif: ' capped "$animdump" gross.gif frames
        rm -f gross.bmp gross.gif
    done
}

# Every tool's output as it is with a usable TMPDIR, in ref/.
references() {
    mkdir -p ref
    "$imgconv" bild.bmp ref/bild.bmp && "$lzexpand" bild.bm_ ref/bild.lz &&
        "$lzexpand" --compress bild.bmp ref/bild.bm_ && "$zqvmake" buch.json ref/buch.zqv &&
        "$mksetup" setup.json ref/setup && "$animdump" anim.gif ref/frames >/dev/null &&
        "$qmvunzip" archiv.zip ref/zip 2>/dev/null && "$dbfdump" tabelle.dbf > ref/dbf.txt &&
        "$zqvdump" buch.zqv > ref/zqv.txt && "$qxeval" --record satz.json 'a;' > ref/qx.txt ||
        { echo "references failed"; exit 1; }
    mp3 "$mp3towav" ton.mp3 ref/ton.wav
}

tmpdir() {
    references
    echo "kein Ordner" > eine-datei
    # same_case NAME RESULT REF COMMAND...: COMMAND succeeds with nothing on
    # standard error and RESULT (a file or a folder) holds what REF holds.
    same_case() {
        local name="$1" result="$2" ref="$3"
        shift 3
        case_failed=0
        "$@" </dev/null 2>"$out/stderr"
        local got=$?
        if [ "$got" != 0 ] || [ -s "$out/stderr" ]; then
            tool_fail "$name" "exit $got: $(head -c 300 "$out/stderr")"
        elif ! diff -r "$result" "$ref" >/dev/null 2>&1; then
            tool_fail "$name" "$result differs from $ref"
        fi
        [ "$case_failed" = 1 ] || echo "ok $name"
        rm -rf "$result"
    }
    # file_kinds PIPE NAME REF PROGRAM ARGS... (the output last): into a new
    # file, over an old one, into a file through /dev/stdout, and with PIPE 1
    # into a pipe (a tool that seeks in its output refuses a pipe).
    file_kinds() {
        local pipe="$1" name="$2" ref="$3"
        shift 3
        local args=("${@:1:$#-1}")
        same_case "$name, a new file" o.out "$ref" "${args[@]}" o.out
        echo alt > o.out
        same_case "$name, over an old file" o.out "$ref" "${args[@]}" o.out
        same_case "$name, /dev/stdout into a file" o.out "$ref" bash -c '"$@" > o.out' - "${args[@]}" /dev/stdout
        [ "$pipe" = 1 ] || return 0
        same_case "$name, /dev/stdout into a pipe" o.out "$ref" bash -c '"$@" | cat > o.out' - "${args[@]}" /dev/stdout
    }
    # folder_kinds NAME REF PROGRAM ARGS... (the folder last): a new folder, one that holds the outputs.
    folder_kinds() {
        local name="$1" ref="$2"
        shift 2
        local args=("${@:1:$#-1}")
        same_case "$name, a new folder" o.dir "$ref" "${args[@]}" o.dir
        cp -r "$ref" o.dir
        same_case "$name, over old outputs" o.dir "$ref" "${args[@]}" o.dir
    }
    # stdout_kinds NAME REF COMMAND...: standard output into a file and into a pipe.
    stdout_kinds() {
        local name="$1" ref="$2"
        shift 2
        same_case "$name, into a file" o.out "$ref" bash -c '"$@" > o.out' - "$@"
        same_case "$name, into a pipe" o.out "$ref" bash -c '"$@" | cat > o.out' - "$@"
    }
    local kind
    for kind in missing empty file; do
        case $kind in
        missing) export TMPDIR="$work/nichts" ;;
        empty) export TMPDIR= ;;
        file) export TMPDIR="$work/eine-datei" ;;
        esac
        file_kinds 1 "TMPDIR $kind: imgconv" ref/bild.bmp "$imgconv" bild.bmp OUT
        file_kinds 1 "TMPDIR $kind: lzexpand" ref/bild.lz "$lzexpand" bild.bm_ OUT
        file_kinds 1 "TMPDIR $kind: lzexpand --compress" ref/bild.bm_ "$lzexpand" --compress bild.bmp OUT
        file_kinds 0 "TMPDIR $kind: zqvmake" ref/buch.zqv "$zqvmake" buch.json OUT
        [ "$have_mp3" = 1 ] && file_kinds 0 "TMPDIR $kind: mp3towav" ref/ton.wav "$mp3towav" ton.mp3 OUT
        folder_kinds "TMPDIR $kind: mksetup" ref/setup "$mksetup" setup.json DIR
        folder_kinds "TMPDIR $kind: animdump" ref/frames bash -c '"$@" >/dev/null' - "$animdump" anim.gif DIR
        folder_kinds "TMPDIR $kind: qmvunzip" ref/zip bash -c '"$@" 2>/dev/null' - "$qmvunzip" archiv.zip DIR
        stdout_kinds "TMPDIR $kind: dbfdump" ref/dbf.txt "$dbfdump" tabelle.dbf
        stdout_kinds "TMPDIR $kind: zqvdump" ref/zqv.txt "$zqvdump" buch.zqv
        stdout_kinds "TMPDIR $kind: qxeval" ref/qx.txt "$qxeval" --record satz.json 'a;'
        unset TMPDIR
    done
}

fields() {
    # An LZSS member and SETUP.DAT keep sizes in 32-bit fields: 4 GiB and
    # 1000 bytes would be stored as 1000.
    sparse riesig.bin $((4 * 1024 * 1024 * 1024 + 1000))
    sparse halb1.bin $((3 * 1024 * 1024 * 1024))
    sparse halb2.bin $((3 * 1024 * 1024 * 1024))
    tool_case "lzexpand --compress, 4 GiB and 1000 bytes" 1 \
        '^lzexpand: riesig\.bin: larger than 4294967295 bytes, the most an LZSS member holds$' \
        "$lzexpand" --compress riesig.bin o.bm_
    echo '{"folders": [{"name": "", "files": [{"source": "riesig.bin"}]}]}' > riesig.json
    tool_case "mksetup, a file of 4 GiB and 1000 bytes" 1 \
        '^mksetup: riesig\.json: folders\[0\]\.files\[0\]\.source: \./riesig\.bin: larger than 4294967295 bytes, the most SETUP\.DAT holds for a file$' \
        "$mksetup" riesig.json setup
    echo '{"folders": [{"name": "", "files": [{"source": "halb1.bin"}]}, {"name": "B", "files": [{"source": "halb2.bin"}]}]}' > zwei.json
    tool_case "mksetup, files of 6 GiB together" 1 \
        '^mksetup: zwei\.json: folders: the files hold 6442450944 bytes, more than the 4294967295 bytes SETUP\.DAT holds$' \
        "$mksetup" zwei.json setup
    rm -f riesig.bin halb1.bin halb2.bin
    # The options file counts in 16 bits (read as signed) and gives texts a 16-bit length.
    python3 - <<'PY'
import json
json.dump({"associations": [{"extension": "e%d" % i, "program": "p", "description": "d"} for i in range(32768)]},
          open("verknuepfungen.json", "w"))
json.dump({"items": [{"program": "p%d" % i, "title": "t"} for i in range(32768)]}, open("eintraege.json", "w"))
json.dump({"groupName": "g" * 65536}, open("gruppe.json", "w"))
json.dump({"folders": [{"name": "", "files": [{"name": "LANG.TXT", "text": "t" * 70000}]}]}, open("langtext.json", "w"))
PY
    tool_case "mksetup, 32768 associations" 1 '^mksetup: verknuepfungen\.json: associations: more than 32767 associations$' \
        "$mksetup" verknuepfungen.json setup
    tool_case "mksetup, 32768 program items" 1 '^mksetup: eintraege\.json: items: more than 32767 program items$' \
        "$mksetup" eintraege.json setup
    tool_case "mksetup, a group name of 65536 bytes" 1 '^mksetup: gruppe\.json: groupName: longer than 65535 bytes$' \
        "$mksetup" gruppe.json setup
    # A file's text is no 16-bit field.
    tool_case "mksetup, a file's text of 70000 bytes" 0 '' "$mksetup" langtext.json setup
    rm -rf setup
    # A WAV file's RIFF size is 32-bit; the test lowers the limit for a short sound.
    mp3 tool_case "mp3towav, samples past the limit" 1 \
        '^mp3towav: o\.wav: more than 4294967257 bytes of samples, the most a WAV file holds$' \
        env MP3TOWAV_TEST_DATA_LIMIT=1000 "$mp3towav" ton.mp3 o.wav
}

# as_other COMMAND...: COMMAND as a user without root's rights (nobody when
# run as root); fails with 77 where no such user can be taken.
as_other() {
    if [ "$(id -u)" != 0 ]; then "$@"; return; fi
    command -v setpriv >/dev/null || return 77
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
}
# Whether files of mode 000 stay closed to as_other.
mode_stops() {
    echo x > probe && chmod 000 probe
    ! as_other cat probe >/dev/null 2>&1
    local stops=$?
    rm -f probe
    [ "$stops" = 0 ]
}

memo() {
    chmod 755 "$work"
    mode_stops || { echo "skip: mode 000 does not stop reading here"; exit 77; }
    python3 - <<'PY'
import struct
head = struct.pack('<B3sIHH20s', 0x83, bytes([99, 7, 3]), 1, 97, 16, bytes(20))
fields = b''.join(struct.pack('<11sc4sBB14s', n, t, bytes(4), w, 0, bytes(14))
                  for n, t, w in ((b'NAME', b'C', 5), (b'NOTIZ', b'M', 10)))
open('Tiere.dbf', 'wb').write(head + fields + b'\r' + b' Hallo' + b'1'.ljust(10) + b'\x1a')
open('Tiere.DBT', 'wb').write(struct.pack('<I', 2).ljust(512, b'\0') + b'Lebt im Wald\x1a'.ljust(512, b'\0'))
PY
    chmod 644 Tiere.dbf Tiere.DBT
    tool_case "dbfdump, a readable memo file" 0 '' as_other "$dbfdump" Tiere.dbf
    grep -q '"Lebt im Wald"' "$out/stdout" || tool_fail "dbfdump, a readable memo file" "$(cat "$out/stdout")"
    chmod 000 Tiere.DBT
    tool_case "dbfdump, a memo file of mode 000" 1 '^dbfdump: (\./)?Tiere\.DBT: Permission denied$' as_other "$dbfdump" Tiere.dbf
    chmod 644 Tiere.DBT
    mv Tiere.DBT memo.src && mkdir Tiere.DBT
    tool_case "dbfdump, a folder as the memo file" 1 '^dbfdump: (\./)?Tiere\.DBT: Is a directory$' "$dbfdump" Tiere.dbf
    rmdir Tiere.DBT
    tool_case "dbfdump, no memo file" 0 '' "$dbfdump" Tiere.dbf
    grep -q '"values":\["Hallo",""\]' "$out/stdout" || tool_fail "dbfdump, no memo file" "$(cat "$out/stdout")"
}

archive() {
    chmod 755 "$work"
    mode_stops || { echo "skip: mode 000 does not stop reading here"; exit 77; }
    mkdir ziel && chmod 777 ziel
    chmod 000 archiv.zip
    tool_case "qmvunzip, an archive of mode 000" 1 '^qmvunzip: archiv\.zip: Zugriff verweigert: ' \
        as_other "$qmvunzip" archiv.zip ziel
    chmod 644 archiv.zip
    tool_case "qmvunzip, a readable archive" 0 '.' as_other "$qmvunzip" archiv.zip ziel
    [ "$(cat ziel/text.txt 2>/dev/null)" = neu ] || tool_fail "qmvunzip, a readable archive" "text.txt not unpacked"
}

stdin() {
    references
    mkdir -p unter && cp liesmich.txt unter/ && echo "anders" > unter/liesmich.txt
    touch -d '2001-02-03 04:05' unter/liesmich.txt && cp setup.json unter/
    # same_setup NAME REF COMMAND...: COMMAND writes o.dir as REF's set.
    same_setup() {
        local name="$1" ref="$2"
        shift 2
        tool_case "$name" 0 '' "$@"
        [ "$case_failed" = 1 ] && return
        diff -r o.dir "$ref" >/dev/null || tool_fail "$name" "o.dir differs from $ref"
        rm -rf o.dir
    }
    same_setup "mksetup, the description from a pipe" ref/setup bash -c 'cat setup.json | "$1" /dev/stdin o.dir' - "$mksetup"
    same_setup "mksetup, the description from a pipe, in a folder" ref/setup \
        bash -c 'cat unter/setup.json | "$1" /dev/fd/0 o.dir' - "$mksetup"
    # A descriptor's name takes the current folder whatever stands behind it:
    # a file of another folder too.
    same_setup "mksetup, /dev/stdin from a file in a folder" ref/setup \
        bash -c '"$1" /dev/stdin o.dir < unter/setup.json' - "$mksetup"
    same_setup "mksetup, /dev/fd/3 from a file in a folder" ref/setup \
        bash -c '"$1" /dev/fd/3 o.dir 3< unter/setup.json' - "$mksetup"
    same_setup "mksetup, /proc/self/fd/0 from a file in a folder" ref/setup \
        bash -c '"$1" /proc/self/fd/0 o.dir < unter/setup.json' - "$mksetup"
    "$mksetup" unter/setup.json ref/unter || tool_fail "mksetup, a description in a folder" "refused"
    cmp -s ref/unter/SETUP.DAT ref/setup/SETUP.DAT &&
        tool_fail "mksetup, a description in a folder" "the sources of the current folder were taken"
    same_setup "mksetup, a description in a folder" ref/unter "$mksetup" unter/setup.json o.dir
}

case "$section" in
bounds | tmpdir | fields | memo | archive | stdin) "$section" ;;
*) echo "unknown section $section"; exit 2 ;;
esac
tool_done
