#!/usr/bin/env python3
"""anim-gif.py OUT WIDTH HEIGHT FRAMES [--loop] [--dots] [--delay CS]: an
animated GIF of FRAMES frames, frame f all of colour f % 256 (palette i ->
(i, 0, 255 - i)), 1/10 s each; LZW kept at 9 bits by a clear code before the
table grows. --loop adds the looping extension. --dots makes each frame one
pixel, at column 50 * (f % (WIDTH // 50)) and row 35 * (f // (WIDTH // 50))
(modulo HEIGHT). --delay gives each frame CS hundredths of a second. --lzw
codes each frame's run as LZW does (strings one pixel longer each time: about
2 KB for a million pixels), so that a small file holds large pictures."""
import struct
import sys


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


def main():
    path, w, h, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    opts = sys.argv[5:]
    dots = "--dots" in opts
    delay = int(opts[opts.index("--delay") + 1]) if "--delay" in opts else 10
    cols = max(1, w // 50)
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    out += bytes(sum(([i, 0, 255 - i] for i in range(256)), []))
    if "--loop" in opts:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        if dots:
            x, y = 50 * (f % cols) % w, 35 * (f // cols) % h
            out += b"\x2C" + struct.pack("<HHHHB", x, y, 1, 1, 0) + b"\x08" + frame_data(f % 256, 1)
        else:
            out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08"
            out += run_data(f % 256, w * h) if "--lzw" in opts else frame_data(f % 256, w * h)
    with open(path, "wb") as f:
        f.write(out + b"\x3B")


main()
