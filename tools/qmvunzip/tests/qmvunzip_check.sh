#!/bin/bash
# qmvunzip's bad calls and bad inputs: exit code, one line naming the file at
# fault and the cause before the message, nothing left behind and the previous
# files intact.
set -u
qmvunzip="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
python3 - <<'PY'
import os, zipfile
big = os.urandom(65536)
with zipfile.ZipFile('good.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.txt', 'new')
    z.writestr('big.bin', big)
with zipfile.ZipFile('crc.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.txt', 'new text')
data = bytearray(open('crc.zip', 'rb').read())
data[data.index(b'new text')] ^= 0x20
open('crc.zip', 'wb').write(data)
with zipfile.ZipFile('unsafe.zip', 'w') as z:
    z.writestr('../x', 'evil')
open('photo.zip', 'wb').write(b'\x89PNG\r\n\x1a\n' + bytes(64))
zipfile.ZipFile('leer.zip', 'w').close()
with zipfile.ZipFile('leer-kommentar.zip', 'w') as z:
    z.comment = b'nichts drin'
os.makedirs('ziel')
open('ziel/a.txt', 'w').write('old')
open('ziel/big.bin', 'w').write('old')
open('file', 'w').write('a file')
PY
# Info-ZIP's traditional encryption, one entry.
echo geheim > geheim.txt && zip -q -P kennwort geheim.zip geheim.txt && rm geheim.txt ||
    tool_fail "fixtures" "zip -P failed"
failed='W.hrend des Entpackvorgangs ist ein Fehler aufgetreten!$'
# The cause in words, before the message (the system's text or what is wrong with the archive).
cause='.*[^ :]: '

tool_help "$qmvunzip"
tool_case "one argument" 2 '^qmvunzip: too few operands; ' "$qmvunzip" good.zip
tool_case "unknown option" 2 '^qmvunzip: unknown option --fast; ' "$qmvunzip" --fast good.zip ziel
# Paths are named as the command line gave them.
tool_case "missing archive" 1 "^qmvunzip: fehlt\.zip: $cause$failed" \
    "$qmvunzip" fehlt.zip ziel
tool_case "not an archive" 1 "^qmvunzip: \./photo\.zip: Die Datei ist kein ZIP-Archiv oder besch.digt: $failed" \
    "$qmvunzip" ./photo.zip ziel
tool_case "empty archive" 1 "^qmvunzip: leer\.zip: Das ZIP-Archiv ist leer: $failed" "$qmvunzip" leer.zip ziel
tool_case "empty archive with a comment" 1 "^qmvunzip: leer-kommentar\.zip: Das ZIP-Archiv ist leer: $failed" \
    "$qmvunzip" leer-kommentar.zip ziel
tool_case "encrypted entry" 1 \
    "^qmvunzip: geheim\.zip: Das ZIP-Archiv enth.lt den verschl.sselten Eintrag .geheim\.txt.: $failed" \
    "$qmvunzip" geheim.zip ziel
tool_case "folder as archive" 1 "^qmvunzip: ziel: $cause$failed" "$qmvunzip" ziel ziel
tool_case "CRC error" 1 "^qmvunzip: crc\.zip: Das ZIP-Archiv ist besch.digt: $failed" "$qmvunzip" crc.zip ziel
tool_case "target is a file" 1 "^qmvunzip: file: $cause$failed" "$qmvunzip" good.zip file
tool_case "unsafe entry" 1 "^qmvunzip: unsafe\.zip: Das ZIP-Archiv enth.lt den unzul.ssigen Eintrag .\.\./x. " \
    "$qmvunzip" unsafe.zip ziel
# A valid ZIP64 archive of one entry of 2 GiB of zeros (made here: one deflated
# block repeated, a full flush makes every block alike; about 2 MB on disk) is
# refused as too large before anything is written.
python3 - <<'PY'
import struct, zlib
chunk, count = bytes(1 << 24), 128
c = zlib.compressobj(9, zlib.DEFLATED, -15)
block = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
size, packed, crc = len(chunk) * count, len(block) * count + 2, 0
for _ in range(count):
    crc = zlib.crc32(chunk, crc)
name = b"gross.bin"
extra = struct.pack("<HHQQ", 1, 16, size, packed)
with open("zip64.zip", "wb") as f:
    f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra)) + name + extra)
    for _ in range(count):
        f.write(block)
    f.write(b"\x03\x00")
    central = f.tell()
    entry = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                        len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
    f.write(entry)
    end64 = f.tell()
    f.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(entry), central))
    f.write(struct.pack("<IIQI", 0x07064B50, 0, end64, 1))
    f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(entry), central, 0))
import zipfile
assert zipfile.ZipFile("zip64.zip").infolist()[0].file_size == size, "Python reads another size"
PY
tool_case "an entry of 2 GiB" 1 \
    "^qmvunzip: zip64\.zip: Der Eintrag ist zu gro. \(2 GiB oder mehr\): Das ZIP-Archiv enth.lt den unzul.ssigen Eintrag .gross\.bin. " \
    "$qmvunzip" zip64.zip ziel
# Small entries whose uncompressed size Info-ZIP keeps in a ZIP64 field
# (placeholder 0xFFFFFFFF in the 32-bit field), stored and deflated, unpack
# whole; their data's CRC is still checked.
mkdir -p z64/sub && printf 'hallo!\n' >z64/a.txt && seq 1 3000 >z64/sub/lang.txt &&
    (cd z64 && zip -q -fz ../zip64-klein.zip a.txt sub/lang.txt) ||
    tool_fail "fixtures" "zip -fz failed"
python3 -c "
d = bytearray(open('zip64-klein.zip', 'rb').read())
d[d.index(b'hallo!')] ^= 0x20
open('zip64-crc.zip', 'wb').write(d)"
tool_case "zip64 sizes, CRC error" 1 "^qmvunzip: zip64-crc\.zip: Das ZIP-Archiv ist besch.digt: $failed" \
    "$qmvunzip" zip64-crc.zip ziel
# An end record counting fewer entries than its directory holds: damaged, not
# unpacked short of an entry.
python3 - <<'PY'
import struct, zipfile
with zipfile.ZipFile("weniger.zip", "w") as z:
    for n in ("a.txt", "b.txt", "c.txt"):
        z.writestr(n, n)
b = bytearray(open("weniger.zip", "rb").read())
struct.pack_into("<HH", b, b.rfind(b"PK\x05\x06") + 8, 2, 2)
open("weniger.zip", "wb").write(b)
PY
# A name 1252 cannot hold is named with '?' for what it lacks.
python3 -c 'import zipfile; zipfile.ZipFile("fremd.zip", "w").writestr("docs/\u65e5\u672cx.txt", b"2")'
tool_case "a name without a 1252 form" 1 "^qmvunzip: fremd\.zip: Das ZIP-Archiv enth.lt den unzul.ssigen Eintrag .docs/\?\?x\.txt." \
    "$qmvunzip" fremd.zip fremd-ziel
tool_case "end record counting fewer entries" 1 "^qmvunzip: weniger\.zip: Das ZIP-Archiv ist besch.digt: $failed" \
    "$qmvunzip" weniger.zip weniger-ziel
rm -rf z64-out && mkdir z64-out
tool_case "zip64 sizes of small entries" 0 '^Der Entpackvorgang wurde ordnungsgem.. beendet!$' \
    "$qmvunzip" zip64-klein.zip z64-out
diff -r z64 z64-out >/dev/null || tool_fail "zip64 sizes of small entries" "$(diff -r z64 z64-out | head -3)"
rm -rf z64 z64-out
# ZIP64 archives of every form the format allows (sizes and offset in the
# central and local ZIP64 fields, data descriptors, the ZIP64 end record, a
# program before the archive; Info-ZIP's -fz and streams from a pipe): each
# unpacks as unzip unpacks it, or is refused with its cause before anything is
# written: 2 GiB or more by the 64-bit size, a damaged size or offset, a name
# leaving the target.
python3 "$(dirname "$0")/../../../player/zip/tests/make_zip64_fixtures.py" z64 ||
    tool_fail "fixtures" "make_zip64_fixtures.py failed"
while read -r name expected; do
    mkdir -p "z64-ziel/$name"
    archive="z64/$name.zip"
    case "$expected" in
    gleich)
        tool_case "zip64 $name" 0 '^Der Entpackvorgang wurde ordnungsgem.. beendet!$' "$qmvunzip" "$archive" "z64-ziel/$name"
        # (unzip warns of the bytes before an archive and exits 1)
        mkdir -p "z64-unzip/$name" && unzip -qq "$archive" -d "z64-unzip/$name" >/dev/null 2>&1
        diff -r "z64-unzip/$name" "z64-ziel/$name" >/dev/null ||
            tool_fail "zip64 $name" "not as unzip unpacks it: $(diff -r "z64-unzip/$name" "z64-ziel/$name" 2>&1 | head -2)" ;;
    zu-gross)
        tool_case "zip64 $name" 1 \
            "^qmvunzip: z64/$name\.zip: Der Eintrag ist zu gro. \(2 GiB oder mehr\): Das ZIP-Archiv enth.lt den unzul.ssigen Eintrag " \
            "$qmvunzip" "$archive" "z64-ziel/$name" ;;
    unzulaessig)
        tool_case "zip64 $name" 1 "^qmvunzip: z64/$name\.zip: Das ZIP-Archiv enth.lt den unzul.ssigen Eintrag " \
            "$qmvunzip" "$archive" "z64-ziel/$name" ;;
    beschaedigt)
        tool_case "zip64 $name" 1 "^qmvunzip: z64/$name\.zip: Das ZIP-Archiv ist besch.digt: $failed" \
            "$qmvunzip" "$archive" "z64-ziel/$name" ;;
    *) tool_fail "zip64 $name" "unknown expectation $expected" ;;
    esac
done <z64/cases
rm -rf z64 z64-ziel z64-unzip
# a.txt is replaced before big.bin meets the limit: the run stops there and big.bin stays as it was.
cp -r ziel ziel-before
tool_limited 8 "$qmvunzip" good.zip ziel 2>"$out/stderr"
code=$?
[ "$code" = 1 ] || tool_fail "file-size limit" "exit $code"
grep -Eq "^qmvunzip: ziel/big\.bin: $cause$failed" "$out/stderr" ||
    tool_fail "file-size limit" "$(cat "$out/stderr")"
[ "$(cat ziel/big.bin)" = old ] || tool_fail "file-size limit" "big.bin changed"
[ "$(cat ziel/a.txt)" = new ] || tool_fail "file-size limit" "a.txt not replaced"
[ "$(ls -A ziel | tr '\n' ' ')" = "a.txt big.bin " ] || tool_fail "file-size limit" "left $(ls -A ziel)"
rm -rf ziel && mv ziel-before ziel
tool_case "unpacks" 0 '^Der Entpackvorgang wurde ordnungsgem.. beendet!$' "$qmvunzip" good.zip ziel
[ "$(cat ziel/a.txt)" = new ] || tool_fail "unpacks" "a.txt not replaced"
tool_done
