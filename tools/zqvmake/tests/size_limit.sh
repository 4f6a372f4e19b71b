#!/bin/bash
# zqvmake under a file-size limit (ulimit -f): the write fails with a message
# naming the file and the cause, exit 1; the previous book and database stay
# as they were and no temporary file is left. Usage: size_limit.sh ZQVMAKE ZQVDUMP
set -u
ZQVMAKE=$1
ZQVDUMP=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# A small book with a small database: the previous good files.
cat > klein.json <<'JSON'
{"pages": [{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1},
            "objects": [{"Kind": "Text", "Id": 1, "data": {"Text": "klein"}}]}],
 "databases": [{"Name": "tiere.dbd", "categories": [{"Name": "Fische", "Id": 1, "Row": ["Hecht"]}]}]}
JSON
"$ZQVMAKE" klein.json buch.zqv || fail "the small book was not written"
"$ZQVDUMP" buch.zqv > /dev/null || fail "zqvdump refuses the small book"
cp buch.zqv alt.zqv && cp tiere.dbd alt.dbd && cp tiere.dbx alt.dbx

# The same book with a 600x600 24-bit stored background (about 1 MiB), and a
# database of about 1 MiB: each passes the 256 KiB limit alone.
python3 - <<'PY'
import json
rows = [{"Name": "Tier%d" % i, "Id": 10 + i, "Row": ["x" * 500]} for i in range(2000)]
big = {"pages": [{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1},
                  "background": {"Kind": 3, "PictureSize": [600, 600, 24]}}],
       "databases": [{"Name": "tiere.dbd", "categories": [{"Name": "Fische", "Id": 1, "subcategories": [
           {"Name": "Alle", "Id": 2, "entries": rows}]}]}]}
json.dump(big, open("gross.json", "w"))
small_db = dict(big, pages=[{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1}}])
json.dump(small_db, open("grosse_datenbank.json", "w"))
PY

for desc in gross.json grosse_datenbank.json; do
    before=$(ls -A | sort)
    err=$( (ulimit -f 256; "$ZQVMAKE" "$desc" buch.zqv) 2>&1 >/dev/null)
    rc=$?
    [ "$rc" = 1 ] || fail "$desc: exit $rc, expected 1"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$desc: not one line: $err"
    case "$err" in
        "zqvmake: buch.zqv: File too large" | \
        "zqvmake: grosse_datenbank.json: databases[0]: ./tiere.dbd: File too large" | \
        "zqvmake: grosse_datenbank.json: databases[0]: tiere.dbd: File too large") ;;
        *) fail "$desc: message: $err" ;;
    esac
    cmp -s buch.zqv alt.zqv || fail "$desc: the previous book changed"
    cmp -s tiere.dbd alt.dbd || fail "$desc: the previous database changed"
    cmp -s tiere.dbx alt.dbx || fail "$desc: the previous key index changed"
    [ "$(ls -A | sort)" = "$before" ] || fail "$desc: files left behind: $(ls -A)"
done

# Without the limit the big book is written whole and read back.
"$ZQVMAKE" gross.json buch.zqv || fail "the big book was not written"
"$ZQVDUMP" buch.zqv > /dev/null || fail "zqvdump refuses the big book"
[ "$(stat -c %s buch.zqv)" -gt 1000000 ] || fail "the big book is too small"
echo PASS
