#!/usr/bin/env python3
"""layer1_tone.py OUT SECONDS: an MPEG-1 Layer I stream (mono, 44100 Hz,
128 kbit/s) of a 440 Hz tone at half of full scale, carried by subband 0,
whose band (0 to 689 Hz) the synthesis filter passes."""
import math
import sys

RATE, BITRATE, BITS = 44100, 128000, 15


def frame_bytes(pad):
    return (12 * BITRATE // RATE + pad) * 4


def stream(seconds, freq=440.0, amp=0.5):
    out = bytearray()
    slots = 12 * BITRATE / RATE
    carry = 0.0
    t = 0
    for _ in range(round(seconds * RATE / 384)):
        # padding keeps the mean frame length at the bit rate
        carry += slots - int(slots)
        pad = 1 if carry >= 1 else 0
        carry -= pad
        bits = []

        def put(value, width):
            bits.extend((value >> i) & 1 for i in range(width - 1, -1, -1))

        # sync, MPEG-1, Layer I, no CRC, 128 kbit/s, 44100 Hz, padding, single channel
        put(0xFFF << 20 | 1 << 19 | 3 << 17 | 1 << 16 | 4 << 12 | pad << 9 | 3 << 6, 32)
        for sb in range(32):
            put(BITS - 1 if sb == 0 else 0, 4)
        put(3, 6)  # scale factor 1.0
        for _ in range(12):
            x = amp * math.sin(2 * math.pi * freq * t * 32 / RATE)
            t += 1
            # the dequantiser's inverse: x = 2^n/(2^n-1) * (code/2^(n-1) - 1 + 2^(1-n))
            frac = x * (2 ** BITS - 1) / 2 ** BITS - 2 ** (1 - BITS)
            put(max(0, min(2 ** BITS - 2, round((frac + 1) * 2 ** (BITS - 1)))), BITS)
        bits.extend([0] * (frame_bytes(pad) * 8 - len(bits)))
        out.extend(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(stream(float(sys.argv[2])))
