#!/bin/bash
# imgconv's bad calls and bad inputs: exit code, one line naming the file and
# the cause, nothing left behind and the previous output intact.
set -u
imgconv="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
# A 64 x 64 24-bit bitmap (12 KiB of pixels) and a picture of a kind not read.
python3 - <<'PY'
import struct
w = h = 64
pixels = bytes([40, 80, 160]) * w * h
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
open('good.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 14 + 40 + len(pixels), 0, 0, 54) + info + pixels)
open('noise.bmp', 'wb').write(bytes(range(256)) * 4)
open('short.bmp', 'wb').write(open('good.bmp', 'rb').read()[:60])
open('photo.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + bytes(64))
open('old.bmp', 'wb').write(b'the previous output')
PY
: > empty.bmp
# Special files through links of our own: a tool that replaced them replaces only the links.
ln -s /dev/stdout stdout
mkdir folder.bmp

tool_help "$imgconv"
tool_case "one argument" 2 '^usage: ' "$imgconv" good.bmp
tool_case "missing input" 8 '^imgconv: nope\.bmp: No such file or directory$' "$imgconv" nope.bmp old.bmp
tool_case "empty input" 7 '^imgconv: empty\.bmp: empty file$' "$imgconv" empty.bmp old.bmp
tool_case "random bytes" 5 '^imgconv: noise\.bmp: not a picture of the kind its extension names$' "$imgconv" noise.bmp old.bmp
tool_case "file ends early" 7 '^imgconv: short\.bmp: the file ends early$' "$imgconv" short.bmp old.bmp
tool_case "kind not read" 99 '^imgconv: photo\.png: unknown picture kind' "$imgconv" photo.png old.bmp
tool_case "folder as input" 8 '^imgconv: folder\.bmp: is a folder$' "$imgconv" folder.bmp old.bmp
tool_case "folder as output" 8 '^imgconv: folder\.bmp: Is a directory$' "$imgconv" good.bmp folder.bmp
tool_case "output in a missing folder" 8 '^imgconv: fehlt/out\.bmp: No such file or directory$' \
    "$imgconv" good.bmp fehlt/out.bmp
tool_case "file-size limit" 9 '^imgconv: old\.bmp: File too large$' tool_limited 4 "$imgconv" good.bmp old.bmp
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    tool_case "unwritable folder" 8 '^imgconv: locked/out\.bmp: Permission denied$' "$imgconv" good.bmp locked/out.bmp
fi
tool_case "good picture" 0 '' "$imgconv" good.bmp old.bmp
cmp -s <(tail -c 12288 good.bmp) <(tail -c 12288 old.bmp) || tool_fail "good picture" "pixels differ"
tool_case "to standard output" 0 '' "$imgconv" good.bmp stdout
[ "$(wc -c <"$out/stdout")" = 12342 ] || tool_fail "to standard output" "$(wc -c <"$out/stdout") bytes"
tool_done
