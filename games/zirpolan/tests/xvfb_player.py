"""Plays ZIRP2001 under Xvfb from its trace (QMV_TRACE) until a game over.

Each new piece the program traces as "piece IMAGE score=S field ROW..." (rows
top first, "#" taken). Until the score is above 0 every piece is placed where
it leaves the fewest holes and the flattest field (turned with Up, moved with
Left/Right, dropped with Space); after that each piece is dropped at once, so
the field fills to the top. Ends when a piece does not come within the
deadline (the game is over) and prints the score traced last.

usage: xvfb_player.py TRACE SECONDS
"""
import subprocess
import sys
import time

SHAPES = [
    (3, 2, ((0, 0), (1, 0), (2, 0), (0, 1))), (2, 3, ((0, 0), (1, 0), (1, 1), (1, 2))),
    (3, 2, ((2, 0), (0, 1), (1, 1), (2, 1))), (2, 3, ((0, 0), (0, 1), (0, 2), (1, 2))),
    (4, 1, ((0, 0), (1, 0), (2, 0), (3, 0))), (1, 4, ((0, 0), (0, 1), (0, 2), (0, 3))),
    (4, 1, ((0, 0), (1, 0), (2, 0), (3, 0))), (1, 4, ((0, 0), (0, 1), (0, 2), (0, 3))),
    (3, 2, ((0, 0), (1, 0), (2, 0), (1, 1))), (2, 3, ((1, 0), (0, 1), (1, 1), (1, 2))),
    (3, 2, ((1, 0), (0, 1), (1, 1), (2, 1))), (2, 3, ((0, 0), (0, 1), (1, 1), (0, 2))),
    (3, 2, ((1, 0), (2, 0), (0, 1), (1, 1))), (2, 3, ((0, 0), (0, 1), (1, 1), (1, 2))),
    (3, 2, ((1, 0), (2, 0), (0, 1), (1, 1))), (2, 3, ((0, 0), (0, 1), (1, 1), (1, 2))),
    (3, 2, ((0, 0), (1, 0), (1, 1), (2, 1))), (2, 3, ((1, 0), (0, 1), (1, 1), (0, 2))),
    (3, 2, ((0, 0), (1, 0), (1, 1), (2, 1))), (2, 3, ((1, 0), (0, 1), (1, 1), (0, 2))),
    (2, 2, ((0, 0), (1, 0), (0, 1), (1, 1))), (2, 2, ((0, 0), (1, 0), (0, 1), (1, 1))),
    (2, 2, ((0, 0), (1, 0), (0, 1), (1, 1))), (2, 2, ((0, 0), (1, 0), (0, 1), (1, 1))),
    (3, 2, ((0, 0), (1, 0), (2, 0), (2, 1))), (2, 3, ((1, 0), (1, 1), (0, 2), (1, 2))),
    (3, 2, ((0, 0), (0, 1), (1, 1), (2, 1))), (2, 3, ((0, 0), (1, 0), (0, 1), (0, 2))),
]
COLS, ROWS, SPAWN_COL = 10, 20, 4


def land(field, image, col):
    """The field after the piece rests at column col, or None where it cannot."""
    w, h, cells = SHAPES[image]
    if col < 0 or col + w > COLS:
        return None
    top = -h
    while all(y + 1 < ROWS and (y + 1 < 0 or field[y + 1][col + x] == ".") for x, y in
              ((dx, top + dy) for dx, dy in cells)):
        top += 1
    rows = [list(r) for r in field]
    for dx, dy in cells:
        if top + dy < 0:
            return None
        rows[top + dy][col + dx] = "#"
    return rows


def value(rows):
    full = sum(1 for r in rows if "." not in r)
    heights, holes = [], 0
    for x in range(COLS):
        column = [rows[y][x] for y in range(ROWS)]
        first = column.index("#") if "#" in column else ROWS
        heights.append(ROWS - first)
        holes += sum(1 for c in column[first:] if c == ".")
    bumps = sum(abs(a - b) for a, b in zip(heights, heights[1:]))
    return 10 * full - 4 * holes - 0.5 * sum(heights) - 0.3 * bumps


def best_keys(field, image):
    best = None
    for turns in range(4):
        turned = image - image % 4 + (image % 4 + turns) % 4
        for col in range(COLS):
            rows = land(field, turned, col)
            if rows is None:
                continue
            v = value(rows)
            if best is None or v > best[0]:
                best = (v, turns, col)
    _, turns, col = best
    moves = ["Right"] * (col - SPAWN_COL) if col > SPAWN_COL else ["Left"] * (SPAWN_COL - col)
    return ["Up"] * turns + moves + ["space"]


def pieces(trace):
    try:
        with open(trace, encoding="latin-1") as f:
            return [line.split() for line in f if " piece " in line]
    except OSError:
        return []


def main():
    trace, seconds = sys.argv[1], float(sys.argv[2])
    seen, score = 0, 0
    while True:
        end = time.monotonic() + seconds
        while len(pieces(trace)) <= seen and time.monotonic() < end:
            time.sleep(0.05)
        now = pieces(trace)
        if len(now) <= seen:
            break
        seen = len(now)
        words = now[-1]
        image, score = int(words[2]), int(words[3].split("=")[1])
        field = words[5:5 + ROWS]
        keys = ["space"] if score > 0 else best_keys(field, image)
        subprocess.run(["xdotool", "key", "--delay", "20"] + keys, check=False)
    print(score)


main()
