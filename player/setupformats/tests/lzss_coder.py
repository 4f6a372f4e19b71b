"""An LZSS member coder written from the member layout: 36-byte header
(magic 57 74 13 00, six 32-bit DOS time fields, uncompressed and compressed
size), then groups of a flag byte (bit set: literal, clear: two-byte match
b1, b2 with position b1 | (b2 & 0xF0) << 4 and length (b2 & 0x0F) + 3) over a
4096-byte ring whose positions 0..4077 start as blanks, writing from 4078."""
import struct

MAGIC = 0x00137457
RING = 4096
START = 4078
MIN_MATCH = 3
MAX_MATCH = 18


class MemberError(Exception):
    pass


def decode_member(blob):
    if len(blob) < 36:
        raise MemberError("short header")
    fields = struct.unpack_from("<9I", blob, 0)
    if fields[0] != MAGIC:
        raise MemberError("magic")
    usize, csize = fields[7], fields[8]
    data = blob[36:36 + csize]
    if usize == 0:
        return b"", fields[1:7]
    ring = bytearray(b" " * START + b"\0" * (RING - START))
    r = START
    out = bytearray()
    i = 0
    while len(out) < usize:
        if i >= len(data):
            raise MemberError("truncated")
        flags = data[i]
        i += 1
        for bit in range(8):
            if len(out) >= usize:
                break
            if flags & (1 << bit):
                if i >= len(data):
                    raise MemberError("truncated")
                c = data[i]
                i += 1
                out.append(c)
                ring[r] = c
                r = (r + 1) % RING
            else:
                if i + 1 >= len(data):
                    raise MemberError("truncated")
                b1, b2 = data[i], data[i + 1]
                i += 2
                pos = b1 | ((b2 & 0xF0) << 4)
                for k in range((b2 & 0x0F) + MIN_MATCH):
                    c = ring[(pos + k) % RING]
                    out.append(c)
                    ring[r] = c
                    r = (r + 1) % RING
    if len(out) != usize:
        raise MemberError("length")
    return bytes(out), fields[1:7]


def encode_member(data, time_fields=(0, 0, 0, 1, 1, 0)):
    """Greedy matches found through a table of 3-byte prefixes (any distance
    the ring still holds), literals otherwise."""
    body = bytearray()
    last = {}
    n = len(data)
    i = 0
    group = bytearray()
    flags = 0
    count = 0

    def flush():
        nonlocal group, flags, count
        if count:
            body.append(flags)
            body.extend(group)
        group = bytearray()
        flags = 0
        count = 0

    while i < n:
        best_len, best_pos = 0, 0
        if i + MIN_MATCH <= n:
            key = data[i:i + MIN_MATCH]
            j = last.get(key)
            if j is not None and i - j < RING - MAX_MATCH:
                length = 0
                while length < MAX_MATCH and i + length < n and data[j + length] == data[i + length]:
                    length += 1
                if length >= MIN_MATCH:
                    best_len, best_pos = length, (START + j) % RING
        if best_len:
            group.append(best_pos & 0xFF)
            group.append(((best_pos >> 4) & 0xF0) | (best_len - MIN_MATCH))
            step = best_len
        else:
            flags |= 1 << count
            group.append(data[i])
            step = 1
        for k in range(i, min(i + step, n - MIN_MATCH + 1)):
            last[data[k:k + MIN_MATCH]] = k
        i += step
        count += 1
        if count == 8:
            flush()
    flush()
    header = struct.pack("<9I", MAGIC, *time_fields, n, len(body))
    return header + bytes(body)
