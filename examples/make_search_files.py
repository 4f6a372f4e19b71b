#!/usr/bin/env python3
"""Writes the texts of the demo's "Suche" page into the folder given: one
document per animal, named by the page database's column Feld02."""
import os
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
texts = {
    "suche_katze.txt": "Die Katze putzt ihre Schnurrhaare und schl\u00e4ft gern in der Sonne.\n",
    "suche_pferd.txt": "Das Pferd grast auf der Koppel und galoppiert \u00fcber die Wiese.\n",
}
for name, text in texts.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(text.encode("cp1252"))
