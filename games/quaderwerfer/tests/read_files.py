#!/usr/bin/env python3
"""Reads Qwerfo.hig and a save slot with struct, from the files' record tables,
and prints what they hold: one line per high-score record, then the slot."""
import struct
import sys


def read_high(path):
    data = open(path, "rb").read()
    for k in range(len(data) // 108):
        length, name, _pad, score = struct.unpack_from("<B100s3si", data, 108 * k)
        print("hig %d %s %d" % (k, name[:length].decode("cp1252"), score))


def read_slot(path):
    data = open(path, "rb").read()
    assert len(data) == 600
    board = struct.unpack_from("<432s", data, 0)[0]
    nexts = struct.unpack_from("<160b", data, 432)
    score, refill = struct.unpack_from("<ii", data, 592)
    cells = [struct.unpack_from("<bBB", board, 36 * x + 3 * y) for x in range(12) for y in range(12)]
    bricks = sum(1 for col, _d, _r in cells if col > 0)
    print("slot score %d refill %d bricks %d front %d" % (score, refill, bricks, nexts[0]))
    for x in range(12):
        for y in range(12):
            col, d, r = struct.unpack_from("<bBB", board, 36 * x + 3 * y)
            if col:
                print("cell %d %d %d %d" % (x, y, col, d))


read_high(sys.argv[1])
read_slot(sys.argv[2])
