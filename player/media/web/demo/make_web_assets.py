#!/usr/bin/env python3
"""Writes the web demo's files into a folder: two HTML pages (a block of colour
each, the first one a link to the second) and a short tone as WAV for lame."""
import math
import struct
import sys
import wave
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>html,body{{margin:0;height:100%;overflow:hidden;background:{colour}}}
a{{display:block;width:100%;height:100%;color:#ffffff;font:bold 20px sans-serif;text-decoration:none}}</style>
</head><body>{body}</body></html>
"""
(out / "web_eins.html").write_text(
    PAGE.format(title="Eins", colour="#00a040", body='<a href="web_zwei.html">Weiter zur zweiten Seite</a>'),
    encoding="utf-8")
(out / "web_zwei.html").write_text(
    PAGE.format(title="Zwei", colour="#2040c0", body="<p style='color:#fff;font:bold 20px sans-serif'>Zweite Seite</p>"),
    encoding="utf-8")

# Two seconds: a rising pair of tones, 22050 Hz mono.
rate = 22050
frames = bytearray()
for i in range(rate * 2):
    f = 440.0 if i < rate else 660.0
    env = min(1.0, i / 500.0, (rate * 2 - i) / 500.0)
    frames += struct.pack("<h", int(12000 * env * math.sin(2 * math.pi * f * i / rate)))
with wave.open(str(out / "web_lied.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
