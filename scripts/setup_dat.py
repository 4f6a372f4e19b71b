"""The installation archive the long-work checks install: write(OUT, COUNT)
writes a SETUP.DAT of COUNT small text files ("Datei I" three times) in the
folders d0 to d19 (file I in d(I mod 20)), then zuletzt.txt ("neu") in the
target itself: the archive total, then each folder with its files' members,
packed as literals only. A module for the checks' own scripts (import it with
sys.dont_write_bytecode set), not a program."""

import struct


def text(i):
    return f"Datei {i}\n".encode() * 3


def _string(b):
    return struct.pack("<H", len(b)) + b


def _member(data):
    packed = b"".join(b"\xff" + data[k:k + 8] for k in range(0, len(data), 8))
    return struct.pack("<I6III", 0x00137457, 0, 0, 0, 1, 1, 0, len(data), len(packed)) + packed


def write(out, count):
    folders = [(f"d{k}", [(f"f{i}.txt", text(i)) for i in range(k, count, 20)]) for k in range(20)]
    folders.append(("", [("zuletzt.txt", b"neu\n")]))
    body = b"".join(struct.pack("<h", len(files)) + _string(name.encode()) +
                    b"".join(_string(f.encode()) + _member(data) for f, data in files) for name, files in folders)
    total = sum(len(data) for _, files in folders for _, data in files)
    with open(out, "wb") as f:
        f.write(struct.pack("<Ih", total, len(folders)) + body)
