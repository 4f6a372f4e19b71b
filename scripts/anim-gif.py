#!/usr/bin/env python3
"""anim-gif.py OUT WIDTH HEIGHT FRAMES [--loop] [--dots] [--delay CS]: an
animated GIF of FRAMES frames, frame f all of colour f % 256 (palette i ->
(i, 0, 255 - i)), 1/10 s each; LZW kept at 9 bits by a clear code before the
table grows. --loop adds the looping extension. --dots makes each frame one
pixel, at column 50 * (f % (WIDTH // 50)) and row 35 * (f // (WIDTH // 50))
(modulo HEIGHT). --delay gives each frame CS hundredths of a second."""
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
            out += frame_data(f % 256, w * h)
    with open(path, "wb") as f:
        f.write(out + b"\x3B")


main()
