"""The slide overview's container the checks open: write(OUT, NAME) writes three
entries for the picture NAME (a Windows path), each with a 96 x 64 thumbnail
of one colour, as the slide overview reads them. A module for the checks' own
scripts (import it with sys.dont_write_bytecode set), not a program."""

import struct


def _thumb(w, h, bgr):
    stride = (w * 3 + 3) & ~3
    bits = (bytes(bgr) * w + b'\0' * (stride - 3 * w)) * h
    block = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(bits), 0, 0, 0, 0) + bits
    return b'BM' + struct.pack('<I', len(block) + 40) + b'\0' * 8 + block


def write(out, name):
    data = struct.pack('<HIIHH', 1, 3, 0x0000FFFF, 0, 3)
    raw = name.encode('cp1252')
    for _ in range(3):
        data += struct.pack('<H', len(raw)) + raw + struct.pack('<IH', 0x006874C5, 1) + _thumb(96, 64, (160, 160, 0))
    with open(out, 'wb') as f:
        f.write(data)
