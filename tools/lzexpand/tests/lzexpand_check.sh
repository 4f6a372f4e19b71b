#!/bin/bash
# lzexpand's bad calls and bad inputs: exit code, one line naming the file and
# the cause, nothing left behind, the previous output intact; special files as
# targets are written in place, never replaced.
set -u
lzexpand="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
head -c 20000 /dev/urandom > plain.bin
"$lzexpand" --compress plain.bin member.lz || { echo "cannot pack"; exit 1; }
python3 - <<'PY'
import struct
m = open('member.lz', 'rb').read()
open('header-cut.lz', 'wb').write(m[:20])
open('data-cut.lz', 'wb').write(m[:-100])
# An uncompressed size below what the data give.
open('too-long.lz', 'wb').write(m[:28] + struct.pack('<I', 1000) + m[32:])
open('photo.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + bytes(64))
open('old.bin', 'wb').write(b'the previous output')
PY
: > empty.lz
# Special files through links of our own: a tool that replaced them replaces only the links.
ln -s /dev/full full
ln -s /dev/stdout stdout
mkdir folder

tool_help "$lzexpand"
tool_case "one argument" 2 '^lzexpand: too few operands; ' "$lzexpand" member.lz
tool_case "unknown option" 2 '^lzexpand: unknown option --pack; ' "$lzexpand" --pack member.lz x
tool_case "missing input" 1 '^lzexpand: nope\.lz: No such file or directory$' "$lzexpand" nope.lz old.bin
tool_case "folder as input" 1 '^lzexpand: folder: is a folder$' "$lzexpand" folder old.bin
tool_case "empty input" 1 '^lzexpand: empty\.lz: not an LZSS member \(wrong magic\)$' "$lzexpand" empty.lz old.bin
tool_case "not a member" 1 '^lzexpand: photo\.png: not an LZSS member \(wrong magic\)$' "$lzexpand" photo.png old.bin
tool_case "header cut short" 1 "^lzexpand: header-cut\.lz: the member's header is cut short$" \
    "$lzexpand" header-cut.lz old.bin
tool_case "data cut short" 1 '^lzexpand: data-cut\.lz: the compressed data end early$' "$lzexpand" data-cut.lz old.bin
tool_case "size too small" 1 "^lzexpand: too-long\.lz: the compressed data give more than the member's size$" \
    "$lzexpand" too-long.lz old.bin
tool_case "folder as output" 1 '^lzexpand: folder: Is a directory$' "$lzexpand" member.lz folder
tool_case "output in a missing folder" 1 '^lzexpand: fehlt/x\.bin: No such file or directory$' \
    "$lzexpand" member.lz fehlt/x.bin
tool_case "file-size limit" 1 '^lzexpand: old\.bin: File too large$' tool_limited 8 "$lzexpand" member.lz old.bin
tool_case "file-size limit packing" 1 '^lzexpand: old\.bin: File too large$' \
    tool_limited 8 "$lzexpand" --compress plain.bin old.bin
tool_case "full device" 1 '^lzexpand: full: No space left on device$' "$lzexpand" member.lz full
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    tool_case "unwritable folder" 1 '^lzexpand: locked/x\.bin: Permission denied$' "$lzexpand" member.lz locked/x.bin
fi

tool_case "expands" 0 '' "$lzexpand" member.lz old.bin
cmp -s plain.bin old.bin || tool_fail "expands" "bytes differ"
tool_case "to standard output" 0 '' "$lzexpand" member.lz stdout
cmp -s plain.bin "$out/stdout" || tool_fail "to standard output" "bytes differ"
# reader_done NAME: the reader of the FIFO ends: a moment's writer of our own
# gives it the end of the data when the tool never wrote; a replaced FIFO fails.
reader_done() {
    if [ -p pipe ]; then
        exec 3<>pipe
        exec 3>&-
        wait $reader
    else
        kill $reader
        tool_fail "$1" "the FIFO was replaced"
        mkfifo pipe
    fi
}
mkfifo pipe
cat pipe > "$out/fifo" &
reader=$!
tool_case "into a FIFO" 0 '' "$lzexpand" member.lz pipe
reader_done "into a FIFO"
cmp -s plain.bin "$out/fifo" || tool_fail "into a FIFO" "bytes differ"
cat pipe > "$out/fifo" &
reader=$!
tool_case "packing into a FIFO" 0 '' "$lzexpand" --compress plain.bin pipe
reader_done "packing into a FIFO"
cmp -s member.lz "$out/fifo" || tool_fail "packing into a FIFO" "bytes differ"
tool_done
