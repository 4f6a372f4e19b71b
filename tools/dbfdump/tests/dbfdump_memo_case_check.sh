#!/bin/bash
# dbfdump finds a table's memo file ignoring case in its whole name, as every
# name of data made on Windows: Upper.dbf reads its memo from Upper.DBT,
# upper.dbt, UPPER.DBT or uPPER.dBt; an exact name wins over the others.
set -u
dbfdump="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
# A character field NAME (width 5) and a memo field NOTIZ pointing at block 1,
# by the dBase III layout; memo files whose block 1 holds TEXT.
python3 - <<'PY'
import struct
head = struct.pack('<B3sIHH20s', 0x83, bytes([99, 7, 3]), 1, 97, 16, bytes(20))
fields = b''.join(struct.pack('<11sc4sBB14s', n, t, bytes(4), w, 0, bytes(14))
                  for n, t, w in ((b'NAME', b'C', 5), (b'NOTIZ', b'M', 10)))
open('Upper.dbf', 'wb').write(head + fields + b'\r' + b' Hallo' + b'1'.ljust(10) + b'\x1a')
def memo(name, text):
    block = text + b'\x1a'
    open(name, 'wb').write(struct.pack('<I', 2).ljust(512, b'\0') + block.ljust(512, b'\0'))
memo('memo.src', b'Lebt im Wald')
memo('other.src', b'Andere Notiz')
PY
for name in Upper.DBT Upper.dbt UPPER.DBT upper.dbt uPPER.dBt; do
    cp memo.src "$name"
    tool_case "memo file $name" 0 '' "$dbfdump" Upper.dbf
    grep -q '"values":\["Hallo","Lebt im Wald"\]' "$out/stdout" || tool_fail "memo file $name" "$(cat "$out/stdout")"
    rm "$name"
done
cp other.src upper.dbt && cp memo.src Upper.DBT
tool_case "the exact name first" 0 '' "$dbfdump" Upper.dbf
grep -q '"values":\["Hallo","Lebt im Wald"\]' "$out/stdout" || tool_fail "the exact name first" "$(cat "$out/stdout")"
rm upper.dbt Upper.DBT
tool_case "no memo file" 0 '' "$dbfdump" Upper.dbf
grep -q '"values":\["Hallo",""\]' "$out/stdout" || tool_fail "no memo file" "$(cat "$out/stdout")"
tool_done
