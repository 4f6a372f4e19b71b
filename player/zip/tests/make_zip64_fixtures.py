#!/usr/bin/env python3
"""ZIP64 archives of every form the format allows, for the unpacking checks.

make_zip64_fixtures.py FOLDER writes FOLDER/NAME.zip and FOLDER/cases, whose
lines are "NAME EXPECTED": "gleich" (unpacks as unzip unpacks it) or the
refusal expected: "zu-gross", "unzulaessig", "beschaedigt". The archives are
packed here field by field, besides some that Info-ZIP zip writes (-fz, and
streaming from a pipe, which writes data descriptors).
"""
import os
import struct
import subprocess
import sys
import zlib

FF = 0xFFFFFFFF
HALLO = b"hallo!\n"
LANG = b"".join(b"%d\n" % i for i in range(1, 3001))


def zip64_field(values, disk=None):
    body = b"".join(struct.pack("<Q", v) for v in values)
    if disk is not None:
        body += struct.pack("<I", disk)
    return struct.pack("<HH", 1, len(body)) + body


def pack(path, entries, end64=False, prefix=b""):
    """Each entry: name, data, method (8), placeholders in the central record
    ("u", "c", "o": sizes and offset; "d": the disk too), local ("plain": 32-bit
    sizes; "zip64": placeholders and the local ZIP64 field), descriptor (None,
    "sig", "bare": 64-bit data descriptor, with or without its signature),
    before / after (extra fields around the ZIP64 field), size (the
    uncompressed size the ZIP64 field claims)."""
    out = bytearray()
    central = []
    for e in entries:
        name, data, method = e["name"].encode(), e["data"], e.get("method", 8)
        if method == 8:
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
            comp = c.compress(data) + c.flush()
        else:
            comp = data
        crc, offset = zlib.crc32(data), len(out)
        size = e.get("size", len(data))
        descriptor = e.get("descriptor")
        flag = 8 if descriptor else 0
        before, after = e.get("before", b""), e.get("after", b"")
        if e.get("local", "plain") == "zip64":
            lextra = before + zip64_field([0, 0] if descriptor else [size, len(comp)])
            lsizes = (FF, FF)
        else:
            lextra = before
            lsizes = (0, 0) if descriptor else (len(comp), size)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, flag, method, 0, 0x21, 0 if descriptor else crc,
                           lsizes[0], lsizes[1], len(name), len(lextra)) + name + lextra + comp
        if descriptor == "sig":
            out += struct.pack("<IIQQ", 0x08074B50, crc, len(comp), size)
        elif descriptor == "bare":
            out += struct.pack("<IQQ", crc, len(comp), size)
        marks = e.get("central", "")
        values, fields = [], [size, len(comp), e.get("offset", offset)]
        for mark, i in (("u", 0), ("c", 1), ("o", 2)):
            if mark in marks:
                values.append(fields[i])
                fields[i] = FF
        cextra = before + (zip64_field(values, 0 if "d" in marks else None) if values else b"") + after
        central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 45, flag, method, 0, 0x21, crc,
                                   fields[1], fields[0], len(name), len(cextra), 0, 0xFFFF if "d" in marks else 0,
                                   0, 0o100644 << 16, fields[2]) + name + cextra)
    start = len(out)
    for c in central:
        out += c
    size, count = len(out) - start, len(entries)
    if end64:
        record = len(out)
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, start)
        out += struct.pack("<IIQI", 0x07064B50, 0, record, 1)
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, FF, FF, 0)
    else:
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, start, 0)
    with open(path, "wb") as f:
        f.write(prefix + out)


def both(**kw):
    """a.txt deflated and sub/lang.txt stored (unless method says), both alike."""
    return [dict(name="a.txt", data=HALLO, **kw), dict(name="sub/lang.txt", data=LANG, **dict({"method": 0}, **kw))]


timestamp = struct.pack("<HHBI", 0x5455, 5, 1, 978307200)
unknown = struct.pack("<HH", 0xCAFE, 3) + b"abc"
packed = {
    # the sizes only in the central ZIP64 field, 32-bit sizes in the local header
    "zentral-groessen": ("gleich", both(central="uc")),
    # sizes and offset in the central field, the sizes in the local one
    "zentral-alles": ("gleich", both(central="uco", local="zip64")),
    "nur-versatz": ("gleich", both(central="o")),
    "mit-platte": ("gleich", both(central="ucod", local="zip64")),
    "deflated": ("gleich", both(central="uco", method=8)),
    # data descriptors with 64-bit sizes, with and without their signature
    "beschreiber": ("gleich", [dict(name="a.txt", data=HALLO, central="uc", local="zip64", descriptor="sig"),
                               dict(name="sub/lang.txt", data=LANG, central="uco", local="zip64", descriptor="bare")]),
    "ende64": ("gleich", both(central="uco", local="zip64"), True),
    "felder": ("gleich", both(central="uco", local="zip64", before=timestamp, after=unknown)),
    # a self-extractor's program before the archive: offsets count from the archive
    "vorspann": ("gleich", both(central="uco", local="zip64"), False, b"MZ" + bytes(510)),
    "vorspann-ende64": ("gleich", both(central="uco", local="zip64"), True, b"MZ" + bytes(510)),
    # decided by the 64-bit size: 2 GiB, and 4 GiB + 7 (7 in its low 32 bits)
    "zu-gross": ("zu-gross", [dict(name="a.txt", data=HALLO, central="uc", local="zip64", size=1 << 31)]),
    "zu-gross-4g": ("zu-gross", [dict(name="a.txt", data=HALLO, central="uc", local="zip64", size=(1 << 32) + 7)]),
    # a size that the data do not have, an offset past the archive, a name leaving the target
    "falsche-groesse": ("beschaedigt", [dict(name="a.txt", data=HALLO, central="uc", size=5)]),
    "versatz-hinaus": ("beschaedigt", [dict(name="a.txt", data=HALLO, central="o", offset=1 << 33)]),
    "hinaus": ("unzulaessig", [dict(name="../aus.txt", data=HALLO, central="uco", local="zip64")]),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cases = []
    for name, case in packed.items():
        expected, entries = case[0], case[1]
        pack(os.path.join(folder, name + ".zip"), entries, *case[2:])
        cases.append((name, expected))
    # Info-ZIP: every size in ZIP64 fields; from a pipe, with data descriptors.
    tree = os.path.join(folder, "baum")
    os.makedirs(os.path.join(tree, "sub"), exist_ok=True)
    open(os.path.join(tree, "a.txt"), "wb").write(HALLO)
    open(os.path.join(tree, "sub", "lang.txt"), "wb").write(LANG)
    env = dict(os.environ, TZ="UTC")
    target = os.path.abspath(folder)
    subprocess.run(["zip", "-qr", "-X", "-fz", os.path.join(target, "infozip-fz.zip"), "a.txt", "sub"],
                   cwd=tree, check=True, env=env)
    for name, options in (("infozip-strom", []), ("infozip-strom-fz", ["-fz"])):
        subprocess.run(["zip", "-q", *options, os.path.join(target, name + ".zip"), "-"], input=LANG,
                       check=True, env=env)
    cases += [("infozip-fz", "gleich"), ("infozip-strom", "gleich"), ("infozip-strom-fz", "gleich")]
    with open(os.path.join(folder, "cases"), "w") as f:
        f.writelines("%s %s\n" % c for c in cases)


main()
