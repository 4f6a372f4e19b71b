#!/usr/bin/env python3
"""Writes an animated GIF of FRAMES frames, frame f all of colour f % 256
(palette i -> (i, 0, 255 - i)), 1/10 s each; LZW kept at 9 bits by a clear
code before the table grows. The file is written under a temporary name
beside OUT and renamed when whole."""

import os
import struct
import sys
import tempfile


def frame_data(colour, pixels):
    codes = []
    for i in range(0, pixels, 250):
        codes.append(256)
        codes.extend([colour] * min(250, pixels - i))
    codes.append(257)
    bits, n, data = 0, 0, bytearray()
    for c in codes:
        bits |= c << n
        n += 9
        while n >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            n -= 8
    if n:
        data.append(bits & 0xFF)
    out = bytearray()
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    return out + b"\x00"


def run_data(colour, pixels):
    """A run of one colour in LZW codes of growing strings (minimum code size 8)."""
    data, state = bytearray(), {"bits": 0, "n": 0}
    size, nxt, left, length = 9, 258, pixels, 0

    def put(code):
        state["bits"] |= code << state["n"]
        state["n"] += size
        while state["n"] >= 8:
            data.append(state["bits"] & 0xFF)
            state["bits"] >>= 8
            state["n"] -= 8
    put(256)
    while left > 0:
        if nxt >= 4095:
            put(256)
            size, nxt, length = 9, 258, 0
        if length == 0:
            put(colour)
            left -= 1
            length = 2
            continue
        take = min(length, left)
        put(colour if take == 1 else 258 + take - 2)
        left -= take
        # the decoder adds a string for each code after the first
        nxt += 1
        if nxt == 1 << size and size < 12:
            size += 1
        length += 1
    put(257)
    if state["n"]:
        data.append(state["bits"] & 0xFF)
    out = bytearray()
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    return out + b"\x00"

TOOL = "anim-gif.py"
SYNOPSIS = "[--loop] [--dots] [--lzw] [--delay=CS] OUT WIDTH HEIGHT FRAMES"
# name, value name (None: a switch), help
OPTIONS = [
    ("--loop", None, "add the looping extension"),
    ("--dots", None, "make each frame one pixel, at column 50 * (f % (WIDTH // 50))\n"
                     "and row 35 * (f // (WIDTH // 50)) (modulo HEIGHT)"),
    ("--lzw", None, "code each frame's run as LZW does (strings one pixel longer\n"
                    "each time: about 2 KB for a million pixels), so that a small\n"
                    "file holds large pictures"),
    ("--delay", "CS", "give each frame CS hundredths of a second (0 to 65535)"),
    ("--help", None, "print this help and exit"),
    ("--version", None, "print the version and exit"),
    ("--", None, "end the options: an operand after it may start with '-'"),
]
EXITS = ("Exit status: 0 written; 1 the file cannot be written (one line on standard\n"
         "error); 2 a wrong call.\n")


def shown(name):
    """NAME as given, or quoted as a shell would take it when it would break the line."""
    if name.isprintable():
        return name
    out = ""
    for b in os.fsencode(name):
        c = chr(b)
        out += c if 0x20 <= b < 0x7F and c not in "\\'" else "\\x%02x" % b
    return "$'" + out + "'"


def help_text():
    forms = [n + "=" + v if v else n for n, v, _ in OPTIONS]
    width = max(len(f) for f in forms)
    text = "usage: %s %s\n%s\n\nOptions:\n" % (TOOL, SYNOPSIS, __doc__.strip())
    for form, (_, _, about) in zip(forms, OPTIONS):
        text += "  " + form.ljust(width + 2) + about.replace("\n", "\n" + " " * (width + 4)) + "\n"
    return text + "\n" + EXITS


def version():
    """The package's version, the project's one number in the top CMakeLists.txt."""
    try:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakeLists.txt")) as f:
            for line in f:
                words = line.replace("(", " ").replace(")", " ").split()
                if words[:1] == ["project"] and "VERSION" in words[:-1]:
                    return words[words.index("VERSION") + 1]
    except OSError:
        pass
    return "unknown"


def put_out(text):
    """TEXT on standard output; exit 0, or 1 with the cause when it cannot be written."""
    data = text.encode()
    try:
        while data:
            data = data[os.write(1, data):]
    except OSError as e:
        print("%s: standard output: %s" % (TOOL, e.strerror), file=sys.stderr)
        sys.exit(1)
    sys.exit(0)


def wrong_call(cause):
    print("%s: %s; try '%s --help'" % (TOOL, cause, TOOL), file=sys.stderr)
    sys.exit(2)


def read_call(argv):
    """The options (name -> value, True for a switch) and the operands of a right call."""
    ahead = argv[:argv.index("--")] if "--" in argv else argv
    if "--help" in ahead:
        put_out(help_text())
    if "--version" in ahead:
        put_out("%s %s\n" % (TOOL, version()))
    known = {n: v for n, v, _ in OPTIONS[:-3]}
    options, operands, ended, i = {}, [], False, 0
    while i < len(argv):
        a = argv[i]
        i += 1
        if ended or len(a) < 2 or not a.startswith("-"):
            if not a:
                wrong_call("an empty operand names nothing")
            operands.append(a)
            continue
        if a == "--":
            ended = True
            continue
        name, equals, value = a.partition("=") if a.startswith("--") else (a, "", "")
        if name not in known:
            wrong_call("unknown option " + shown(a))
        if known[name] is None:
            if equals:
                wrong_call("option %s takes no value" % name)
            options[name] = True
            continue
        if not equals:
            if i >= len(argv):
                wrong_call("option %s needs a value" % name)
            value, i = argv[i], i + 1
        if not value:
            wrong_call("option %s needs a value" % name)
        options[name] = value
    if len(operands) < 4:
        wrong_call("no operand given" if not operands else "too few operands")
    if len(operands) > 4:
        wrong_call("too many operands: " + shown(operands[4]))
    return options, operands


def number(what, text, least, most=None):
    """TEXT as a whole number from LEAST (to MOST: the GIF's 16-bit fields)."""
    n = int(text) if text.isascii() and text.isdigit() else -1
    if n < least or (most is not None and n > most):
        upto = "" if most is None else " to %d" % most
        wrong_call("%s %s is no whole number from %d%s" % (what, shown(text), least, upto))
    return n


def write_whole(path, data):
    """DATA into PATH (through a link to its target) under a temporary name
    beside it, renamed when whole; a device or FIFO takes it as a stream."""
    target, temp = os.path.realpath(path), None
    try:
        if os.path.exists(target) and not os.path.isfile(target):
            with open(target, "wb") as f:
                f.write(data)
            return
        mode = os.stat(target).st_mode & 0o7777 if os.path.exists(target) else 0o666 & ~umask()
        fd, temp = tempfile.mkstemp(dir=os.path.dirname(target), prefix=".anim-gif-")
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temp, mode)
        os.replace(temp, target)
    except OSError as e:
        if temp:
            try:
                os.unlink(temp)
            except OSError:
                pass
        print("%s: %s: %s" % (TOOL, shown(path), e.strerror), file=sys.stderr)
        sys.exit(1)


def umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def main(argv):
    options, (path, w, h, frames) = read_call(argv)
    w, h = number("WIDTH", w, 1, 65535), number("HEIGHT", h, 1, 65535)
    frames = number("FRAMES", frames, 0)
    dots = "--dots" in options
    delay = number("CS", options["--delay"], 0, 65535) if "--delay" in options else 10
    cols = max(1, w // 50)
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    out += bytes(sum(([i, 0, 255 - i] for i in range(256)), []))
    if "--loop" in options:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        if dots:
            x, y = 50 * (f % cols) % w, 35 * (f // cols) % h
            out += b"\x2C" + struct.pack("<HHHHB", x, y, 1, 1, 0) + b"\x08" + frame_data(f % 256, 1)
        else:
            out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08"
            out += run_data(f % 256, w * h) if "--lzw" in options else frame_data(f % 256, w * h)
    write_whole(path, bytes(out + b"\x3B"))


if __name__ == "__main__":
    main(sys.argv[1:])
