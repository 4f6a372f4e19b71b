#!/usr/bin/env python3
"""Writes an animated GIF of FRAMES frames, frame f all of colour f % 256
(palette i -> (i, 0, 255 - i)), 1/10 s each; LZW kept at 9 bits by a clear
code before the table grows. The file is written under a temporary name
beside OUT and renamed when whole."""

import os
import struct
import sys
import tempfile


def frame_data(colour, pixels):
    codes = []
    for i in range(0, pixels, 250):
        codes.append(256)
        codes.extend([colour] * min(250, pixels - i))
    codes.append(257)
    bits, n, data = 0, 0, bytearray()
    for c in codes:
        bits |= c << n
        n += 9
        while n >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            n -= 8
    if n:
        data.append(bits & 0xFF)
    out = bytearray()
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    return out + b"\x00"


def run_data(colour, pixels):
    """A run of one colour in LZW codes of growing strings (minimum code size 8)."""
    data, state = bytearray(), {"bits": 0, "n": 0}
    size, nxt, left, length = 9, 258, pixels, 0

    def put(code):
        state["bits"] |= code << state["n"]
        state["n"] += size
        while state["n"] >= 8:
            data.append(state["bits"] & 0xFF)
            state["bits"] >>= 8
            state["n"] -= 8
    put(256)
    while left > 0:
        if nxt >= 4095:
            put(256)
            size, nxt, length = 9, 258, 0
        if length == 0:
            put(colour)
            left -= 1
            length = 2
            continue
        take = min(length, left)
        put(colour if take == 1 else 258 + take - 2)
        left -= take
        # the decoder adds a string for each code after the first
        nxt += 1
        if nxt == 1 << size and size < 12:
            size += 1
        length += 1
    put(257)
    if state["n"]:
        data.append(state["bits"] & 0xFF)
    out = bytearray()
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    return out + b"\x00"

def number(what, text, least, most=None):
    """TEXT as a whole number from LEAST (to MOST: the GIF's 16-bit fields)."""
    n = int(text) if text.isascii() and text.isdigit() else -1
    if n < least or (most is not None and n > most):
        upto = "" if most is None else " to %d" % most
        wrong_call("%s %s is no whole number from %d%s" % (what, shown(text), least, upto))
    return n


def write_whole(path, data):
    """DATA into PATH (through a link to its target) under a temporary name
    beside it, renamed when whole; a device or FIFO takes it as a stream."""
    target, temp = os.path.realpath(path), None
    try:
        if os.path.exists(target) and not os.path.isfile(target):
            with open(target, "wb") as f:
                f.write(data)
            return
        mode = os.stat(target).st_mode & 0o7777 if os.path.exists(target) else 0o666 & ~umask()
        fd, temp = tempfile.mkstemp(dir=os.path.dirname(target), prefix=".anim-gif-")
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temp, mode)
        os.replace(temp, target)
    except OSError as e:
        if temp:
            try:
                os.unlink(temp)
            except OSError:
                pass
        print("%s: %s: %s" % (TOOL, shown(path), e.strerror), file=sys.stderr)
        sys.exit(1)


def umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def main(argv):
    options, (path, w, h, frames) = CALL.read(argv)
    w, h = number("WIDTH", w, 1, 65535), number("HEIGHT", h, 1, 65535)
    frames = number("FRAMES", frames, 0)
    dots = "--dots" in options
    delay = number("CS", options["--delay"], 0, 65535) if "--delay" in options else 10
    cols = max(1, w // 50)
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    out += bytes(sum(([i, 0, 255 - i] for i in range(256)), []))
    if "--loop" in options:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        if dots:
            x, y = 50 * (f % cols) % w, 35 * (f // cols) % h
            out += b"\x2C" + struct.pack("<HHHHB", x, y, 1, 1, 0) + b"\x08" + frame_data(f % 256, 1)
        else:
            out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08"
            out += run_data(f % 256, w * h) if "--lzw" in options else frame_data(f % 256, w * h)
    write_whole(path, bytes(out + b"\x3B"))


# The call is read only when run as a script: a check may take the encoders
# alone (without a file name to find the shared call by).
if __name__ == "__main__":
    sys.dont_write_bytecode = True  # no cache written beside the script
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import script_call
    TOOL = "anim-gif.py"
    # name, value name (None: a switch), help
    CALL = script_call.Call(TOOL, "[--loop] [--dots] [--lzw] [--delay=CS] OUT WIDTH HEIGHT FRAMES", __doc__, [
        ("--loop", None, "add the looping extension"),
        ("--dots", None, "make each frame one pixel, at column 50 * (f % (WIDTH // 50))\n"
                         "and row 35 * (f // (WIDTH // 50)) (modulo HEIGHT)"),
        ("--lzw", None, "code each frame's run as LZW does (strings one pixel longer\n"
                        "each time: about 2 KB for a million pixels), so that a small\n"
                        "file holds large pictures"),
        ("--delay", "CS", "give each frame CS hundredths of a second (0 to 65535)"),
    ], "Exit status: 0 written; 1 the file cannot be written (one line on standard\n"
       "error); 2 a wrong call.", 4, 4)
    shown, wrong_call = script_call.shown, CALL.wrong
    main(sys.argv[1:])
