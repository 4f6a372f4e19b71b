#!/usr/bin/env python3
"""xwait.py: reads and waits for screen pixels of $DISPLAY through libX11.

  xwait.py probe X Y                     prints "#RRGGBB" of the pixel at (X, Y)
  xwait.py is SECONDS X Y COLOUR [...]   until every pixel shows its COLOUR
  xwait.py not SECONDS X Y COLOUR        until the pixel shows anything else
  xwait.py region W H X Y                prints a hash of the rectangle's colours
  xwait.py match SECONDS W H X Y HASH [...]
                                         until every rectangle has its HASH
  xwait.py still SECONDS MS W H X Y [NOT]
                                         until the rectangle has kept its pixels
                                         for MS milliseconds (and its hash is
                                         not NOT); prints its hash
  xwait.py shot SECONDS FILE X Y COLOUR [...] [-- W H X Y [...]]
                                         until every pixel shows its COLOUR
                                         ("!COLOUR": anything else), then at
                                         once reads those pixels and the
                                         rectangles into FILE (PPM, of the
                                         screen's size, black elsewhere): a
                                         timed page kept as it showed, however
                                         late a screenshot would come
  xwait.py cursor [SECONDS WANT]         prints the pointer's cursor as "WxH+XHOT+YHOT";
                                         with SECONDS, until it is WANT
  xwait.py window SECONDS REGEX [NOT]    until a visible window (NOT aside) is
                                         named REGEX (as xdotool search
                                         --onlyvisible --name finds it); prints
                                         the first one's id
  xwait.py windows SECONDS REGEX N       until N visible windows are named REGEX;
                                         prints their ids (at the deadline: their
                                         number)
  xwait.py gone SECONDS REGEX [WINDOW]   until no visible window is named REGEX
                                         (with WINDOW: that one no longer is)
  xwait.py close WINDOW                  asks the window (an X id) to close, as a
                                         window manager's close button does
                                         (WM_PROTOCOLS with WM_DELETE_WINDOW)

The waits poll every 20 ms up to SECONDS of wall-clock time; they exit 0 on the
event, 1 at the deadline (printing the last reading). One process polls, so a
loaded machine slows the polling, never the deadline.
"""
import ctypes
import functools
import os
import sys
import time

# (What only some calls need is imported where they need it: a start is what
# most calls cost.)
try:
    x11 = ctypes.CDLL("libX11.so.6")
except OSError:
    import ctypes.util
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
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XDefaultVisual.restype = ctypes.c_void_p
x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x11.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x11.Xutf8TextPropertyToTextList.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
x11.XFreeStringList.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.restype = x11.XDisplayHeight.restype = ctypes.c_int
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]


class XImage(ctypes.Structure):
    # the leading fields of Xlib's XImage
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2
CLIENT_MESSAGE, CURRENT_TIME = 33, 0

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x11.XDefaultRootWindow(display)


def probe(x, y):
    image = x11.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return "#000000"
    value = x11.XGetPixel(image, 0, 0)
    x11.XDestroyImage(image)
    return "#%06X" % (value & 0xFFFFFF)


class ShmInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


# Rectangles read through shared memory (MIT-SHM): an image of one size made
# once and read into again and again. A plain XGetImage of the whole screen
# costs tens of milliseconds of fresh memory and socket copies; a poll of it
# every 20 ms kept a core busy. XWAIT_NO_SHM=1: plain reads only.
shm_images = {}


def shm_image(w, h):
    if (w, h) in shm_images:
        return shm_images[(w, h)]
    made = None
    try:
        if os.environ.get("XWAIT_NO_SHM"):
            raise OSError("plain reads asked for")
        xext = ctypes.CDLL("libXext.so.6")
        libc = ctypes.CDLL(None)
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.restype = ctypes.c_void_p
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_char_p, ctypes.POINTER(ShmInfo), ctypes.c_uint, ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
        libc.shmget.restype = ctypes.c_int
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        if xext.XShmQueryExtension(display):
            info = ShmInfo()
            image = xext.XShmCreateImage(display, x11.XDefaultVisual(display, 0), x11.XDefaultDepth(display, 0),
                                         Z_PIXMAP, None, ctypes.byref(info), w, h)
            if image:
                head = ctypes.cast(image, ctypes.POINTER(XImage)).contents
                info.shmid = libc.shmget(0, head.bytes_per_line * h, 0o600 | 0o1000)  # IPC_CREAT
                address = libc.shmat(info.shmid, None, 0) if info.shmid >= 0 else None
                if address and address != ctypes.c_void_p(-1).value:
                    head.data, info.shmaddr, info.readOnly = address, address, 0
                    # a server that cannot reach our memory says so by an error: plain reads then
                    errors.clear()
                    old = x11.XSetErrorHandler(ctypes.cast(NOTE_ERRORS, ctypes.c_void_p))
                    attached = xext.XShmAttach(display, ctypes.byref(info))
                    x11.XSync(display, 0)
                    x11.XSetErrorHandler(old)
                    if attached and not errors:
                        made = (xext, image, head, address, info)  # (the image points into info)
                if info.shmid >= 0:
                    # gone once neither side has it attached, whatever ends us
                    libc.shmctl(info.shmid, 0, None)  # IPC_RMID
    except OSError:
        made = None
    shm_images[(w, h)] = made
    return made


def shm_read(w, h, x, y):
    """The rectangle read into its shared image: (address, size, bytes per
    line), or None where shared memory cannot read it."""
    made = shm_image(w, h)
    if made:
        xext, image, head, address, _ = made
        if xext.XShmGetImage(display, root, image, x, y, ALL_PLANES):
            return address, head.bytes_per_line * h, head.bytes_per_line
    return None


def raw(w, h, x, y):
    """The rectangle's pixels as Xlib lays them out, and its bytes per line
    (None when it cannot be read)."""
    shared = shm_read(w, h, x, y)
    if shared:
        address, size, line = shared
        return ctypes.string_at(address, size), line
    image = x11.XGetImage(display, root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None, 0
    head = ctypes.cast(image, ctypes.POINTER(XImage)).contents
    data = ctypes.string_at(head.data, head.bytes_per_line * head.height)
    x11.XDestroyImage(image)
    return data, head.bytes_per_line


def digest(data, line, w, h):
    import hashlib
    if data is None:
        return "none"
    data = bytearray(data)
    # the pixels' colour bytes only: 4-byte pixels carry an unused byte, rows their padding
    if line >= 4 * w:
        if line != 4 * w:
            data = bytearray().join([data[r * line:r * line + 4 * w] for r in range(h)])
        del data[3::4]
    return hashlib.md5(bytes(data)).hexdigest()[:12]


def region(w, h, x, y):
    return digest(*raw(w, h, x, y), w, h)


class Watched:
    """A rectangle read again and again: its hash is worked out anew only when
    its pixels changed. Read through shared memory, it is compared in place
    with the last reading kept in a buffer of its own: a poll allocates
    nothing (fresh memory is what a read cost most)."""

    def __init__(self, w, h, x, y):
        self.rect, self.data, self.hash, self.kept = (w, h, x, y), None, None, None

    def read(self):
        w, h, x, y = self.rect
        shared = shm_read(w, h, x, y)
        if shared:
            address, size, line = shared
            if self.kept is None:
                self.kept = ctypes.create_string_buffer(size)
            elif self.hash is not None and libc().memcmp(address, self.kept, size) == 0:
                return self.hash
            ctypes.memmove(self.kept, address, size)
            self.hash = digest(self.kept.raw, line, w, h)
            return self.hash
        data, line = raw(w, h, x, y)
        if self.hash is None or data != self.data:
            self.data, self.hash = data, digest(data, line, w, h)
        return self.hash


@functools.lru_cache(maxsize=None)
def libc():
    lib = ctypes.CDLL(None)
    lib.memcmp.restype = ctypes.c_int
    lib.memcmp.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    return lib


def pixels(w, h, x, y):
    """The rectangle's pixels as rows of RGB bytes ("#000000" ones where it cannot be read).
    Each rectangle is read on its own: one reading across windows of different
    depths comes back black."""
    image = x11.XGetImage(display, root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
    if not image:
        return [bytes(3 * w)] * h
    rows = []
    for r in range(h):
        rows.append(b"".join((x11.XGetPixel(image, c, r) & 0xFFFFFF).to_bytes(3, "big") for c in range(w)))
    x11.XDestroyImage(image)
    return rows


def close(window):
    event = XEvent()
    m = event.xclient
    m.type, m.send_event, m.display, m.window, m.format = CLIENT_MESSAGE, 1, display, window, 32
    m.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    m.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    m.l[1] = CURRENT_TIME
    ok = x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    return 0 if ok else 1


def cursor():
    # the cursor image's size and hot spot, through the XFIXES extension
    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort)]
    try:
        xfixes = ctypes.CDLL("libXfixes.so.3")
    except OSError:
        return "none"
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        return "none"
    c = image.contents
    text = "%dx%d+%d+%d" % (c.width, c.height, c.xhot, c.yhot)
    x11.XFree(image)
    return text


class XWindowAttributes(ctypes.Structure):
    # up to map_state
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("pad", ctypes.c_long * 8)]


IS_VIEWABLE = 2


class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]


def window_name(window):
    """WM_NAME as text, in every encoding Xlib knows (what xdotool's search
    matches: a window named only by _NET_WM_NAME has no name there)."""
    prop = XTextProperty()
    if not x11.XGetWMName(display, window, ctypes.byref(prop)) or not prop.value:
        return None
    names, n = ctypes.POINTER(ctypes.c_char_p)(), ctypes.c_int()
    text = None
    if prop.nitems and x11.Xutf8TextPropertyToTextList(display, ctypes.byref(prop), ctypes.byref(names),
                                                       ctypes.byref(n)) >= 0 and names:
        text = "".join(names[i].decode("utf-8", "replace") for i in range(n.value))
        x11.XFreeStringList(names)
    x11.XFree(prop.value)
    return text


def named_windows(pattern):
    """The visible windows whose name matches PATTERN (case of ASCII letters
    ignored), in the order xdotool's search gives them: a level's matches,
    then each child's."""
    import re
    regex = re.compile(pattern, re.IGNORECASE | re.ASCII)
    found = []

    def children(window):
        root_return, parent, kids, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(display, window, ctypes.byref(root_return), ctypes.byref(parent),
                              ctypes.byref(kids), ctypes.byref(n)):
            return []
        ids = [kids[i] for i in range(n.value)]
        if kids:
            x11.XFree(kids)
        return ids

    def walk(window):
        kids = children(window)
        for kid in kids:
            name = window_name(kid)
            if name is not None and regex.search(name):
                attributes = XWindowAttributes()
                if x11.XGetWindowAttributes(display, kid, ctypes.byref(attributes)) and \
                        attributes.map_state == IS_VIEWABLE:
                    found.append(kid)
        for kid in kids:
            walk(kid)
    # a window that goes while we look is no match, not the end of the wait
    old = x11.XSetErrorHandler(ctypes.cast(IGNORE_ERRORS, ctypes.c_void_p))
    try:
        walk(root)
    finally:
        x11.XSetErrorHandler(old)
    return found


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
IGNORE_ERRORS = ERROR_HANDLER(lambda display, event: 0)
errors = []
NOTE_ERRORS = ERROR_HANDLER(lambda display, event: errors.append(event) or 0)


def until(seconds, reading, done):
    end = time.time() + seconds
    while True:
        value = reading()
        if done(value):
            return 0, value
        if time.time() >= end:
            return 1, value
        time.sleep(0.02)


def main(argv):
    cmd, args = argv[0], argv[1:]
    if cmd == "probe":
        print(probe(int(args[0]), int(args[1])))
        return 0
    if cmd == "cursor":
        if not args:
            print(cursor())
            return 0
        status, last = until(float(args[0]), cursor, lambda v: v == args[1])
        print(last)
        return status
    if cmd == "close":
        return close(int(args[0], 0))
    if cmd == "window":
        avoid = int(args[2], 0) if len(args) > 2 and args[2] else None
        status, last = until(float(args[0]), lambda: [w for w in named_windows(args[1]) if w != avoid], bool)
        if not status:
            print(last[0])
        return status
    if cmd == "windows":
        status, last = until(float(args[0]), lambda: named_windows(args[1]), lambda v: len(v) == int(args[2]))
        print("\n".join(str(w) for w in last) if not status else len(last))
        return status
    if cmd == "gone":
        which = int(args[2], 0) if len(args) > 2 else None
        status, _ = until(float(args[0]), lambda: named_windows(args[1]),
                          lambda v: (which not in v) if which is not None else not v)
        return status
    if cmd == "region":
        print(region(*(int(a) for a in args[:4])))
        return 0
    if cmd in ("is", "not"):
        seconds = float(args[0])
        points = [(int(args[i]), int(args[i + 1]), args[i + 2].upper()) for i in range(1, len(args) - 2, 3)]
        read = lambda: [probe(x, y) for x, y, _ in points]
        if cmd == "is":
            status, last = until(seconds, read, lambda v: all(c == p[2] for c, p in zip(v, points)))
        else:
            status, last = until(seconds, read, lambda v: v[0] != points[0][2])
        if status:
            print(" ".join(last))
        return status
    if cmd == "shot":
        seconds, path = float(args[0]), args[1]
        rest = args[2:]
        rects = []
        if "--" in rest:
            cut = rest.index("--")
            rects = [tuple(int(a) for a in rest[i:i + 4]) for i in range(cut + 1, len(rest) - 3, 4)]
            rest = rest[:cut]
        points = [(int(rest[i]), int(rest[i + 1]), rest[i + 2].upper()) for i in range(0, len(rest) - 2, 3)]
        shows = lambda v: all((c != p[2][1:]) if p[2].startswith("!") else (c == p[2]) for c, p in zip(v, points))
        status, _ = until(seconds, lambda: [probe(x, y) for x, y, _ in points], shows)
        width, height = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
        screen = bytearray(3 * width * height)
        for w, h, x, y in rects + [(1, 1, x, y) for x, y, _ in points]:
            for r, row in enumerate(pixels(w, h, x, y)):
                at = 3 * ((y + r) * width + x)
                screen[at:at + len(row)] = row
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(screen))
        return status
    if cmd == "match":
        seconds = float(args[0])
        want = [(tuple(int(a) for a in args[i:i + 4]), args[i + 4]) for i in range(1, len(args) - 4, 5)]
        watched = [Watched(*r) for r, _ in want]
        status, last = until(seconds, lambda: [w.read() for w in watched],
                             lambda v: all(got == h for got, (_, h) in zip(v, want)))
        if status:
            print(" ".join(last))
        return status
    if cmd == "still":
        seconds, hold = float(args[0]), int(args[1]) / 1000.0
        w, h, x, y = (int(a) for a in args[2:6])
        avoid = args[6] if len(args) > 6 else None
        state = {"hash": None, "since": 0.0}
        watched = Watched(w, h, x, y)

        def read():
            value, now = watched.read(), time.time()
            if value != state["hash"]:
                state["hash"], state["since"] = value, now
            return value, now - state["since"]
        status, (value, _) = until(seconds, read, lambda v: v[1] >= hold and v[0] != avoid)
        print(value)
        return status
    sys.exit("usage: xwait.py probe|is|not|region|match|still|shot|cursor|window|windows|gone|close ...")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
