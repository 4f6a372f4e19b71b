"""Writes a PPM of 8 x 8 squares, grey and random noise in turn: noise_checker.py W H SEED OUT."""
import random
import sys

w, h, seed, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
random.seed(seed)
px = bytes(random.randint(0, 255) if (x // 8 + y // 8) % 2 else 90 for y in range(h) for x in range(w) for c in range(3))
open(out, 'wb').write(b'P6 %d %d 255\n' % (w, h) + px)
