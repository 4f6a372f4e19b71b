#!/usr/bin/env python3
"""Writes the ZIP archives of the extraction tests into the folder given.

Python's zipfile makes most of them; Info-ZIP zip the nested tree and the
link. Damaged and unusual archives are patched after writing."""
import os
import struct
import subprocess
import sys
import zipfile
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
T = (2024, 3, 15, 10, 20, 30)


def path(name):
    return os.path.join(out, name)


def write(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path(name), "w", method) as z:
        for entry in entries:
            arcname, data = entry[0], entry[1]
            info = zipfile.ZipInfo(arcname, date_time=entry[2] if len(entry) > 2 else T)
            info.compress_type = method
            info.external_attr = (entry[3] if len(entry) > 3 else 0o644) << 16
            z.writestr(info, data)


def patch_all(name, old, new):
    data = open(path(name), "rb").read()
    assert data.count(old) >= 1, (name, old)
    open(path(name), "wb").write(data.replace(old, new))


big = bytes((i * 7 + i // 251) & 0xFF for i in range(300000))

write("flat.zip", [("docs/a.txt", b"first"), ("b/a.txt", b"second")])
write("good.zip", [("readme.txt", b"Hallo Welt\n" * 50), ("bilder/logo.bin", big),
                   ("bilder/leer.txt", b"", (2001, 12, 31, 23, 59, 58)), ("disk1/SETUP.EXE", b"MZ"),
                   ("disk1/setup", b"#!/bin/sh\n", T, 0o755)])
write("stored.zip", [("eins.txt", b"1" * 100), ("zwei.txt", b"2" * 100), ("drei.txt", b"3" * 100)],
      zipfile.ZIP_STORED)
write("big.zip", [("gross.bin", big)], zipfile.ZIP_STORED)
write("empty_entries.zip", [("leer1.txt", b""), ("ordner/", b""), ("leer2.txt", b"")])

# Method 6 on the second entry, in its local and central header.
write("implode.zip", [("eins.txt", b"1" * 100), ("zwei.txt", b"2" * 100), ("drei.txt", b"3" * 100)],
      zipfile.ZIP_STORED)
data = bytearray(open(path("implode.zip"), "rb").read())
for sig, off in ((b"PK\x03\x04", 8), (b"PK\x01\x02", 10)):
    pos = -1
    count = 0
    while True:
        pos = data.find(sig, pos + 1)
        if pos < 0:
            break
        count += 1
        if count == 2:
            data[pos + off:pos + off + 2] = struct.pack("<H", 6)
open(path("implode.zip"), "wb").write(bytes(data))

# Names: UTF-8 by flag bit 11, UTF-8 by an Info-ZIP Unicode-path field, 1252 bytes.
with zipfile.ZipFile(path("names.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("Gr\u00f6\u00dfe.txt", date_time=T), b"utf8 flag")
    info = zipfile.ZipInfo("alt.txt", date_time=T)
    uname = "\u00dcbung.txt".encode("utf-8")
    body = b"\x01" + struct.pack("<I", zlib.crc32(b"alt.txt")) + uname
    info.extra = struct.pack("<HH", 0x7075, len(body)) + body
    z.writestr(info, b"unicode field")
    z.writestr(zipfile.ZipInfo("Xrger.txt", date_time=T), b"cp1252")
patch_all("names.zip", b"Xrger.txt", b"\xc4rger.txt")

# Unsafe names.
for i, name in enumerate(["../x", "/x", "C:\\x", "a/../../x", "d/" + "n" * 300, "..\\x", "a\\..\\..\\x"]):
    write("unsafe%d.zip" % i, [("ok.txt", b"ok"), (name, b"evil")])
with zipfile.ZipFile(path("unicode_unsafe.zip"), "w") as z:
    info = zipfile.ZipInfo("harmlos.txt", date_time=T)
    body = b"\x01" + struct.pack("<I", zlib.crc32(b"harmlos.txt")) + b"../x"
    info.extra = struct.pack("<HH", 0x7075, len(body)) + body
    z.writestr(info, b"evil")

# One name a file and a folder: in either order, or differing in case only; a
# folder where the target holds a file.
write("clash.zip", [("ok.txt", b"ok"), ("clash", b"file"), ("clash/inner.txt", b"inner")])
write("clash_reversed.zip", [("ok.txt", b"ok"), ("clash/inner.txt", b"inner"), ("clash", b"file")])
write("inner.zip", [("ok.txt", b"ok"), ("Sub/inner.txt", b"inner")])
write("clash_case.zip", [("ok.txt", b"ok"), ("Tief/Clash.", b"file"), ("tief/./CLASH/inner.txt", b"inner")])

# Damaged: one data byte flipped (CRC), the end cut off, a wrong declared size.
write("flipped.zip", [("ok.txt", b"ok"), ("daten.txt", b"ABCDEFGHIJ" * 100)], zipfile.ZIP_STORED)
patch_all("flipped.zip", b"ABCDEFGHIJ" * 3, b"ABCDEFGHIJ" + b"XBCDEFGHIJ" + b"ABCDEFGHIJ")
write("flipped_nested.zip", [("neu/tief/daten.txt", b"ABCDEFGHIJ" * 100)], zipfile.ZIP_STORED)
patch_all("flipped_nested.zip", b"ABCDEFGHIJ" * 3, b"ABCDEFGHIJ" + b"XBCDEFGHIJ" + b"ABCDEFGHIJ")
data = open(path("good.zip"), "rb").read()
open(path("truncated.zip"), "wb").write(data[: len(data) // 2] + data[-22:])

# Info-ZIP: a nested tree, and a link stored as a link.
tree = path("tree")
os.makedirs(os.path.join(tree, "docs", "sub"), exist_ok=True)
with open(os.path.join(tree, "docs", "sub", "a.txt"), "wb") as f:
    f.write(b"tief\n")
with open(os.path.join(tree, "docs", "b.txt"), "wb") as f:
    f.write(b"b" * 5000)
if os.path.lexists(os.path.join(tree, "link")):
    os.remove(os.path.join(tree, "link"))
os.symlink("/etc/passwd", os.path.join(tree, "link"))
env = dict(os.environ, TZ="UTC")
subprocess.run(["zip", "-qr", "-X", os.path.abspath(path("nested.zip")), "docs"], cwd=tree, check=True, env=env)
# The same tree with every size in ZIP64 fields (0xFFFFFFFF in the 32-bit ones).
subprocess.run(["zip", "-qr", "-X", "-fz", os.path.abspath(path("zip64.zip")), "docs"], cwd=tree, check=True, env=env)
subprocess.run(["zip", "-qy", "-X", os.path.abspath(path("link.zip")), "docs/b.txt", "link"], cwd=tree,
               check=True, env=env)

# Info-ZIP's traditional encryption on the second entry; an archive of no entries (the end record
# alone), with and without a comment.
for name, data in (("offen.txt", b"offen"), ("geheim.txt", b"geheim " * 40)):
    with open(os.path.join(tree, name), "wb") as f:
        f.write(data)
subprocess.run(["zip", "-q", "-X", os.path.abspath(path("encrypted.zip")), "offen.txt"], cwd=tree, check=True, env=env)
subprocess.run(["zip", "-q", "-X", "-P", "kennwort", os.path.abspath(path("encrypted.zip")), "geheim.txt"], cwd=tree,
               check=True, env=env)
zipfile.ZipFile(path("empty.zip"), "w").close()
with zipfile.ZipFile(path("empty_comment.zip"), "w") as z:
    z.comment = b"nichts"
