#!/usr/bin/env python3
"""Writes the files of the demo's "Dateien" page into the folder given:
liesmich.txt, the folder demo_ordner (with a subfolder) and demo.zip."""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
readme = "Diese Datei geh\u00f6rt zur Demo-Pr\u00e4sentation.\n".encode("cp1252")
with open(os.path.join(out, "liesmich.txt"), "wb") as f:
    f.write(readme)

folder = os.path.join(out, "demo_ordner")
os.makedirs(os.path.join(folder, "unterordner"), exist_ok=True)
for rel, data in (("eins.txt", b"Eins\n"), ("zwei.txt", b"Zwei\n"), ("unterordner/drei.txt", b"Drei\n")):
    with open(os.path.join(folder, rel), "wb") as f:
        f.write(data)

stamp = (2024, 5, 1, 12, 0, 0)
with zipfile.ZipFile(os.path.join(out, "demo.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in (("liesmich.txt", readme),
                       ("texte/kapitel1.txt", b"Kapitel 1\n" * 200),
                       ("texte/kapitel2.txt", b"Kapitel 2\n" * 200)):
        info = zipfile.ZipInfo(name, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, data)
