#!/usr/bin/env python3
"""probe_record.py SECONDS OUT X,Y [X,Y ...]

Records screen pixels of $DISPLAY for SECONDS at most (until SIGTERM),
sampling every few milliseconds through libX11: each line of OUT is the
wall-clock time in milliseconds (the clock of `date +%s%3N`) taken once the
sample's pixels are read, followed by "#RRGGBB" for each point.
"""
import ctypes
import ctypes.util
import signal
import sys
import time

seconds = float(sys.argv[1])
points = [tuple(int(v) for v in p.split(",")) for p in sys.argv[3:]]

try:
    x11 = ctypes.CDLL("libX11.so.6")
except OSError:
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]

ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x11.XDefaultRootWindow(display)


def pixel(x, y):
    image = x11.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return "#000000"
    value = x11.XGetPixel(image, 0, 0)
    x11.XDestroyImage(image)
    return "#%06X" % (value & 0xFFFFFF)


signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
# Line by line, so that a caller sees the first sample as soon as the recording runs.
with open(sys.argv[2], "w", buffering=1) as out:
    end = time.time() + seconds
    while time.time() < end:
        colours = " ".join(pixel(x, y) for x, y in points)
        out.write("%d %s\n" % (int(time.time() * 1000), colours))
        time.sleep(0.003)
