#!/bin/bash
# dbfdump's bad calls and bad inputs: exit code and one line naming the file
# and the cause.
set -u
dbfdump="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
# One character field NAME (width 5) and one record "Hallo", by the dBase III layout.
python3 - <<'PY'
import struct
def table(version=0x03, records=1, body=b' Hallo'):
    head = struct.pack('<B3sIHH20s', version, bytes([96, 1, 1]), records, 65, 6, bytes(20))
    field = struct.pack('<11sc4sBB14s', b'NAME', b'C', bytes(4), 5, 0, bytes(14))
    return head + field + b'\r' + body + b'\x1a'
open('good.dbf', 'wb').write(table())
open('version.dbf', 'wb').write(table(version=0x02))
open('records.dbf', 'wb').write(table(records=5))
open('header.dbf', 'wb').write(table()[:40])
PY
: > empty.dbf
mkdir folder.dbf

tool_help "$dbfdump"
tool_case "two arguments" 2 '^dbfdump: too many operands: more; ' "$dbfdump" good.dbf more
tool_case "an option" 2 '^dbfdump: unknown option -x; ' "$dbfdump" -x
tool_case "missing file" 1 '^dbfdump: nope\.dbf: No such file or directory$' "$dbfdump" nope.dbf
tool_case "folder" 1 '^dbfdump: folder\.dbf: is a folder$' "$dbfdump" folder.dbf
tool_case "empty file" 1 '^dbfdump: empty\.dbf: empty file$' "$dbfdump" empty.dbf
tool_case "version" 1 '^dbfdump: version\.dbf: version not accepted$' "$dbfdump" version.dbf
tool_case "header cut short" 1 '^dbfdump: header\.dbf: field descriptors past the file end$' "$dbfdump" header.dbf
tool_case "records past the end" 1 '^dbfdump: records\.dbf: records past the file end$' "$dbfdump" records.dbf
if [ "$(id -u)" != 0 ]; then
    cp good.dbf locked.dbf && chmod 000 locked.dbf
    tool_case "unreadable" 1 '^dbfdump: locked\.dbf: Permission denied$' "$dbfdump" locked.dbf
fi
tool_case "full standard output" 1 '^dbfdump: standard output: No space left on device$' \
    bash -c 'exec "$0" good.dbf >/dev/full' "$dbfdump"
tool_case "table" 0 '' "$dbfdump" good.dbf
grep -q '"values":\["Hallo"\]' "$out/stdout" || tool_fail "table" "$(cat "$out/stdout")"
tool_done
