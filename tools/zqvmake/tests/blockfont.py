#!/usr/bin/env python3
# A TrueType font whose printable characters are all one filled square:
# text in it is solid blocks, unlike any fallback. Usage: blockfont.py FAMILY OUT.ttf
import struct, sys

family, out = sys.argv[1], sys.argv[2]
EM, ASC, DESC = 1000, 800, 200

def glyph_square(x0, y0, x1, y1):
    # one contour of four on-curve points
    pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    head = struct.pack(">hhhhh", 1, x0, y0, x1, y1) + struct.pack(">H", 3) + struct.pack(">H", 0)
    flags = bytes([0x01] * 4)
    xs = b"".join(struct.pack(">h", p[0] - q[0]) for p, q in zip(pts, [(0, 0)] + pts[:-1]))
    ys = b"".join(struct.pack(">h", p[1] - q[1]) for p, q in zip(pts, [(0, 0)] + pts[:-1]))
    return head + flags + xs + ys

glyphs = [b"", glyph_square(50, 0, 950, 800)]  # .notdef empty, 1 = block
glyf = b""
offsets = []
for g in glyphs:
    offsets.append(len(glyf))
    glyf += g + b"\0" * ((-len(g)) % 4)
offsets.append(len(glyf))
loca = b"".join(struct.pack(">I", o) for o in offsets)  # long offsets

def table_checksum(data):
    data += b"\0" * ((-len(data)) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF

head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, EM, 0, 0,
                   0, -DESC, EM, ASC, 0, 8, 2, 1, 0)
hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASC, -DESC, 0, EM, 0, 0, 950, 1, 0, 0, 0, 0, 0, 0, 0, 2)
maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 2, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
hmtx = struct.pack(">HhHh", 500, 0, EM, 50)
# cmap format 4: each of 0x21..0x7E a segment of its own mapped to glyph 1
seg = [(c, c, (1 - c) & 0xFFFF) for c in range(0x21, 0x7F)] + [(0xFFFF, 0xFFFF, 1)]
segX2 = len(seg) * 2
power = 1
while power * 2 <= len(seg):
    power *= 2
sub = struct.pack(">HHHHHHH", 4, 16 + 8 * len(seg), 0, segX2, 2 * power, power.bit_length() - 1, segX2 - 2 * power)
sub += b"".join(struct.pack(">H", e) for _, e, _ in seg) + struct.pack(">H", 0)
sub += b"".join(struct.pack(">H", s) for s, _, _ in seg)
sub += b"".join(struct.pack(">H", d) for _, _, d in seg)
sub += b"".join(struct.pack(">H", 0) for _ in seg)
cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
names = {1: family, 2: "Regular", 3: family + " Regular", 4: family, 6: family.replace(" ", "")}
recs, strings = b"", b""
for nid, text in sorted(names.items()):
    s = text.encode("utf-16-be")
    recs += struct.pack(">HHHHHH", 3, 1, 0x409, nid, len(s), len(strings))
    strings += s
name = struct.pack(">HHH", 0, len(names), 6 + 12 * len(names)) + recs + strings
post = struct.pack(">IIhhIIIII", 0x00030000, 0, 0, 0, 0, 0, 0, 0, 0)
os2 = struct.pack(">HhHHHhhhhhhhhhhh", 3, 500, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
os2 += bytes(10) + struct.pack(">IIII", 1, 0, 0, 0) + b"QMV " + struct.pack(">HHH", 0x40, 0x21, 0x7E)
os2 += struct.pack(">hhhHH", ASC, -DESC, 0, ASC, DESC) + struct.pack(">II", 1, 0)
os2 += struct.pack(">hhHHH", 0, ASC, 0, 0x21, 0)

tables = {b"OS/2": os2, b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
          b"loca": loca, b"maxp": maxp, b"name": name, b"post": post}
n = len(tables)
out_bytes = struct.pack(">IHHHH", 0x00010000, n, 128, 3, n * 16 - 128)
offset = 12 + 16 * n
body = b""
for tag in sorted(tables):
    data = tables[tag]
    out_bytes += struct.pack(">4sIII", tag, table_checksum(data), offset + len(body), len(data))
    body += data + b"\0" * ((-len(data)) % 4)
open(out, "wb").write(out_bytes + body)
