#!/usr/bin/env python3
"""Writes the demo book's picture: a 64x48 24-bit BMP in four coloured quarters."""
import struct
import sys

W, H = 64, 48
QUARTERS = [(0x20, 0xA0, 0x20), (0xE0, 0xE0, 0x20), (0x20, 0x20, 0xE0), (0xE0, 0x20, 0xE0)]  # RGB


def pixel(x, y):
    # BMP rows are stored bottom-up; y counts from the top here.
    q = (1 if x >= W // 2 else 0) + (2 if y >= H // 2 else 0)
    return QUARTERS[q]


def main(path):
    stride = (W * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(H)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(W)))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + rows)


if __name__ == "__main__":
    main(sys.argv[1])
