"""lzexpand against the Python coder: each side decodes what the other
encodes; broken members give exit 1 and no output file."""
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lzss_coder import MemberError, decode_member, encode_member  # noqa: E402

LZEXPAND = sys.argv[1]


def run(*args):
    return subprocess.run([LZEXPAND, *args], capture_output=True).returncode


def samples():
    rng = random.Random(26)
    text = b"".join(b"Zeile %d: Die Installation wurde abgeschlossen.\r\n" % k for k in range(3000))
    runs = b"a" * 7000 + b" " * 300 + b"\0" * 5000 + b"ab" * 4000
    return {
        "empty": b"",
        "one": b"x",
        "text": text,
        "runs": runs,
        "random": bytes(rng.getrandbits(8) for _ in range(50000)),
        "mib": bytes(rng.choice(b"abcdefgh      \n") for _ in range(1 << 20)),
    }


def dos_fields(t):
    lt = time.localtime(t)
    return (lt.tm_sec // 2, lt.tm_min, lt.tm_hour, lt.tm_mday, lt.tm_mon, lt.tm_year - 1980)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        p = lambda name: os.path.join(tmp, name)  # noqa: E731
        member_time = time.mktime((2021, 6, 15, 14, 30, 20, 0, 0, -1))
        for name, data in samples().items():
            # Python packs, lzexpand expands.
            with open(p("py.lz"), "wb") as f:
                f.write(encode_member(data, dos_fields(member_time)))
            if run(p("py.lz"), p("py.out")) != 0:
                failures.append(name + ": lzexpand refused the Python member")
            else:
                with open(p("py.out"), "rb") as f:
                    if f.read() != data:
                        failures.append(name + ": lzexpand output differs")
                if data and int(os.stat(p("py.out")).st_mtime) != int(member_time):
                    failures.append(name + ": output time is not the member's")
            # lzexpand packs, Python expands.
            with open(p("src"), "wb") as f:
                f.write(data)
            src_time = time.mktime((2019, 3, 4, 5, 6, 8, 0, 0, -1))
            os.utime(p("src"), (src_time, src_time))
            if run("--compress", p("src"), p("c.lz")) != 0:
                failures.append(name + ": --compress failed")
                continue
            with open(p("c.lz"), "rb") as f:
                blob = f.read()
            try:
                got, fields = decode_member(blob)
                if got != data:
                    failures.append(name + ": Python decodes other bytes")
                if tuple(fields) != dos_fields(src_time):
                    failures.append(name + ": header time %r" % (fields,))
            except MemberError as e:
                failures.append(name + ": Python decoder: " + str(e))
            # And the round trip through the tool alone.
            if run(p("c.lz"), p("c.out")) != 0:
                failures.append(name + ": tool round trip failed")

        good = encode_member(b"Fortschritt der Installation" * 50)
        broken = {
            "magic": b"\x58" + good[1:],
            "truncated": good[:-3],
            "short header": good[:20],
            "long": good[:28] + (len(b"Fortschritt der Installation" * 50) - 5).to_bytes(4, "little") + good[32:],
            "missing": None,
        }
        for name, blob in broken.items():
            src = p("broken.lz") if blob is not None else p("does-not-exist")
            if blob is not None:
                with open(src, "wb") as f:
                    f.write(blob)
            target = p("broken.out")
            if os.path.exists(target):
                os.remove(target)
            if run(src, target) != 1:
                failures.append(name + ": exit code not 1")
            if os.path.exists(target):
                failures.append(name + ": output file left")
            leftovers = [n for n in os.listdir(tmp) if n.startswith(".lzexpand")]
            if leftovers:
                failures.append(name + ": temporary files left: %r" % leftovers)
        if run("only-one") != 2:
            failures.append("usage: exit code not 2")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
