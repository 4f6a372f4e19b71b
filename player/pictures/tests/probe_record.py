#!/usr/bin/env python3
"""probe_record.py SECONDS OUT X,Y [X,Y ...]

Records screen pixels of $DISPLAY for SECONDS at most (until SIGTERM),
sampling every few milliseconds through libX11: each line of OUT is the
wall-clock time in milliseconds (the clock of `date +%s%3N`) taken once the
sample's pixels are read, followed by "#RRGGBB" for each point.
"""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from xwait import probe as pixel  # noqa: E402  (opens the display)

seconds = float(sys.argv[1])
points = [tuple(int(v) for v in p.split(",")) for p in sys.argv[3:]]

signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
# Line by line, so that a caller sees the first sample as soon as the recording runs.
with open(sys.argv[2], "w", buffering=1) as out:
    end = time.time() + seconds
    while time.time() < end:
        colours = " ".join(pixel(x, y) for x, y in points)
        out.write("%d %s\n" % (int(time.time() * 1000), colours))
        time.sleep(0.003)
