#!/usr/bin/env bash
# Tables of the table writer read by other programs' readers, and a table
# written by another program read by ours through dbfdump.
# Usage: dbf_outside_check.sh DBF_SAMPLE DBFDUMP
set -euo pipefail
sample=$1
dbfdump=$2
py=/usr/bin/python3
if ! $py -c 'import dbf, dbfread' 2>/dev/null || ! command -v dbview >/dev/null; then
    echo "python3-dbf, python3-dbfread or dbview missing"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # name want got
    if [ "$2" != "$3" ]; then
        echo "FAIL $1"
        echo "  want: $2"
        echo "  got:  $3"
        fail=1
    else
        echo "ok $1"
    fi
}

"$sample" "$work/ours.dbf"

got=$($py - "$work/ours.dbf" <<'PY'
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
print([(f.name, f.type, f.length) for f in t.fields])
for r in t:
    print(list(r.values()))
PY
)
want="[('NAME', 'C', 10), ('ANZAHL', 'N', 5), ('DATUM', 'D', 8), ('WILD', 'L', 1), ('NOTIZ', 'M', 10)]
['Bär', 42, datetime.date(1999, 7, 3), True, 'Lebt im Wald']
['Hecht', 7, datetime.date(2001, 12, 24), False, 'Raubfisch']
['Meise', None, None, False, None]"
check "dbfread reads our table" "$want" "$got"

got=$(dbview -b -t -d '|' "$work/ours.dbf" | iconv -f cp1252 -t utf-8)
want="Bär|42|19990703|Y|1|
Hecht|7|20011224|N|2|
Meise|*****||N||"
check "dbview reads our table" "$want" "$got"

got=$("$dbfdump" "$work/ours.dbf")
want='{"fields":[{"decimals":0,"length":10,"name":"NAME","type":"C"},{"decimals":0,"length":5,"name":"ANZAHL","type":"N"},{"decimals":0,"length":8,"name":"DATUM","type":"D"},{"decimals":0,"length":1,"name":"WILD","type":"L"},{"decimals":0,"length":10,"name":"NOTIZ","type":"M"}],"records":[{"deleted":false,"values":["Bär","42","19990703","Y","Lebt im Wald"]},{"deleted":false,"values":["Hecht","7","20011224","N","Raubfisch"]},{"deleted":false,"values":["Meise","*****","","N",""]}],"version":131}'
check "dbfdump reads our table" "$want" "$got"

(cd "$work" && $py - <<'PY'
import dbf, datetime
t = dbf.Table('theirs.dbf', 'name C(10); anzahl N(5,0); geboren D; wild L; notiz M', codepage='cp850', dbf_type='db3')
t.open(mode=dbf.READ_WRITE)
t.append(('Bär', 42, datetime.date(1999, 7, 3), True, 'Lebt im Wald'))
t.append(('Hecht', 7, None, False, ''))
t.append(('Meise', -3, datetime.date(2001, 12, 24), None, 'Singt'))
dbf.delete(t[1])
t.close()
PY
)
got=$("$dbfdump" "$work/theirs.dbf")
want='{"fields":[{"decimals":0,"length":10,"name":"NAME","type":"C"},{"decimals":0,"length":5,"name":"ANZAHL","type":"N"},{"decimals":0,"length":8,"name":"GEBOREN","type":"D"},{"decimals":0,"length":1,"name":"WILD","type":"L"},{"decimals":0,"length":10,"name":"NOTIZ","type":"M"}],"records":[{"deleted":false,"values":["Bär","42","19990703","T","Lebt im Wald"]},{"deleted":true,"values":["Hecht","7","","F",""]},{"deleted":false,"values":["Meise","-3","20011224","?","Singt"]}],"version":131}'
check "dbfdump reads a table of another writer" "$want" "$got"

# Refusals: exit 1 with a message and nothing on stdout; bad arguments exit 2.
printf '\x30' > "$work/short.dbf"
head -c 40 "$work/theirs.dbf" > "$work/cut.dbf"
for f in "$work/missing.dbf" "$work/short.dbf" "$work/cut.dbf"; do
    set +e
    out=$("$dbfdump" "$f" 2>"$work/err")
    rc=$?
    set -e
    check "dbfdump refuses $(basename "$f")" "1||dbfdump: $f:" "$rc|$out|$(cut -d' ' -f1-2 < "$work/err")"
done
set +e
"$dbfdump" >/dev/null 2>&1
rc=$?
set -e
check "dbfdump without a file" "2" "$rc"
exit $fail
