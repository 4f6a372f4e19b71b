#!/bin/bash
# animdump's bad calls and bad inputs: exit code, one line naming the file and
# the cause, no output folder for a refused input, nothing left behind and the
# previous frames intact.
set -u
animdump="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"  # scaled
command -v convert >/dev/null || { echo "skip: convert missing"; exit 77; }
tool_setup
cd "$work"
convert -delay 10 -size 64x64 xc:red xc:blue anim.gif || { echo "cannot make the GIF"; exit 1; }
python3 -c "open('photo.png','wb').write(b'\x89PNG\r\n\x1a\n' + bytes(64))"
head -c 100 anim.gif > cut.gif
# GIFs of three 1 x 1 frames on logical screens past the reader's limit:
# 20000 x 20000 with a 256-entry table (an 8-bit screen) and 65535 x 65535 with two entries.
python3 - <<'PY'
import struct
def gif(w, h, bits):
    b = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80 | (bits - 1), 0, 0) + bytes(3 << bits)
    frame = b'\x21\xf9\x04\x00\x0a\x00\x00\x00' + b'\x2c' + struct.pack('<HHHHB', 0, 0, 1, 1, 0) + b'\x02\x02\x44\x01\x00'
    return b + frame * 3 + b'\x3b'
open('screen20000.gif', 'wb').write(gif(20000, 20000, 8))
open('screen65535.gif', 'wb').write(gif(65535, 65535, 1))
PY
# An ABP list of 5000 x 40 pixels (wider than any fixed limit) with one 2 x 2
# red frame at (4990, 30), from the format's tables.
python3 - <<'PY'
import struct
block = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0) + (b'\0\0\xff' * 2 + b'\0\0') * 2
entry = b'BM' + struct.pack('<I', len(block) + 40) + bytes(8) + block
record = struct.pack('<Iiiiii', 0, 2, 2, 4990, 30, 70) + bytes([0, 0, 3, 0, 1]) + struct.pack('<I', 0) + bytes(39)
head = b'ABP\0' + bytes([1, 0]) + struct.pack('<ih', -1, 1) + b'\0' + struct.pack('<hhI', 5000, 40, 0)
head += b'\0' + struct.pack('<II', 0, 0xFFFFFF)
open('breit.abp', 'wb').write(head + record + struct.pack('<I', 4 + len(entry)) + entry)
PY
python3 "$tool_scripts/anim-gif.py" screen8192.gif 8192 8192 2 --dots
python3 "$tool_scripts/anim-gif.py" full8192.gif 8192 8192 1 --lzw
: > empty.fli
mkdir folder old
echo "the previous frame" > old/frame-0000.bmp
echo "a file" > file

tool_help "$animdump"
tool_case "one argument" 2 '^animdump: too few operands; ' "$animdump" anim.gif
tool_case "missing input" 1 '^animdump: nope\.gif: No such file or directory$' "$animdump" nope.gif new
tool_case "folder as input" 1 '^animdump: folder: is a folder$' "$animdump" folder new
tool_case "empty input" 1 '^animdump: empty\.fli: empty file$' "$animdump" empty.fli new
tool_case "not an animation" 1 '^animdump: photo\.png: not an FLI, FLC, GIF, ABP or FLX file$' "$animdump" photo.png new
tool_case "GIF cut short" 1 '^animdump: cut\.gif: no frame can be read$' "$animdump" cut.gif new/deeper
# Refused at once (10 s at most on an idle machine): no picture of the screen's size is made.
for screen in 20000 65535; do
    tool_case "GIF screen $screen x $screen" 1 "^animdump: screen$screen\.gif: the picture is too large\$" \
        timeout "$(scaled 10)" "$animdump" screen$screen.gif new
done
tool_case "ABP list 5000 x 40" 0 '' "$animdump" breit.abp breit
[ "$(cat "$out/stdout")" = "frame-0000.bmp 70" ] || tool_fail "ABP list 5000 x 40" "printed $(cat "$out/stdout")"
[ "$(convert breit/frame-0000.bmp -format '%wx%h %[pixel:p{4991,31}] %[pixel:p{10,10}]' info: 2>&1)" = \
  "5000x40 srgb(255,0,0) srgb(255,255,255)" ] || tool_fail "ABP list 5000 x 40" "$(convert breit/frame-0000.bmp -format '%wx%h %[pixel:p{4991,31}] %[pixel:p{10,10}]' info: 2>&1)"
# Under a memory limit the frame that cannot be had is named with its size and the cause.
if ! ldd "$animdump" 2>/dev/null | grep -Eq 'lib(asan|tsan|hwasan)\.so'; then
    tool_case "GIF screen 8192 x 8192 under a memory limit" 1 \
        '^animdump: screen8192\.gif: frame 0 \(8192 x 8192 pixels\): Cannot allocate memory$' \
        bash -c 'ulimit -v 150000 && exec "$@"' - "$animdump" screen8192.gif gross
    [ ! -e gross ] || tool_fail "GIF screen 8192 x 8192 under a memory limit" "its folder stays"
    # Memory that runs out while the picture is read, or later: the line names the file.
    for limit in 150000 300000; do
        tool_case "GIF of one whole 8192 x 8192 frame under a limit of $limit KiB" 1 \
            '^animdump: full8192\.gif: (frame 0 \(8192 x 8192 pixels\): )?Cannot allocate memory$' \
            bash -c 'ulimit -v "$0" && shift && exec "$@"' "$limit" - "$animdump" full8192.gif gross
    done
fi
tool_case "output is a file" 1 '^animdump: file: Not a directory$' "$animdump" anim.gif file
tool_case "file-size limit, new folder" 1 '^animdump: new/deeper/frame-0000\.bmp: File too large$' \
    tool_limited 4 "$animdump" anim.gif new/deeper
tool_case "file-size limit, old frames" 1 '^animdump: old/frame-0000\.bmp: File too large$' \
    tool_limited 4 "$animdump" anim.gif old
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    tool_case "unwritable folder" 1 '^animdump: locked/frame-0000\.bmp: Permission denied$' "$animdump" anim.gif locked
fi
tool_case "frames" 0 '' "$animdump" anim.gif old
[ "$(cat "$out/stdout")" = "$(printf 'frame-0000.bmp 100\nframe-0001.bmp 100')" ] ||
    tool_fail "frames" "printed $(cat "$out/stdout")"
[ "$(ls -A old | tr '\n' ' ')" = "frame-0000.bmp frame-0001.bmp " ] || tool_fail "frames" "files $(ls -A old)"
# The list cannot be written (a full disk, standard output closed): the run
# fails and every previous frame stays, in old/ and in a folder it would make.
convert -delay 10 -size 64x64 xc:green xc:yellow xc:white other.gif || tool_fail "fixtures" "cannot make the GIF"
for where in /dev/full closed; do
    case_failed=0
    before=$(tool_state)
    if [ "$where" = closed ]; then
        "$animdump" other.gif old </dev/null >&- 2>"$out/stderr"; got=$?
        cause="Bad file descriptor"
    else
        "$animdump" other.gif old </dev/null >/dev/full 2>"$out/stderr"; got=$?
        cause="No space left on device"
    fi
    [ "$got" = 1 ] || tool_fail "standard output $where" "exit $got"
    [ "$(cat "$out/stderr")" = "animdump: standard output: $cause" ] || tool_fail "standard output $where" "$(cat "$out/stderr")"
    [ "$before" = "$(tool_state)" ] || tool_fail "standard output $where" "the work folder changed"
    "$animdump" other.gif neu/tiefer </dev/null >/dev/full 2>/dev/null
    [ ! -e neu ] || tool_fail "standard output $where" "a new folder stays"
    [ "$case_failed" = 1 ] || echo "ok standard output $where: the previous frames stay"
done
tool_done
