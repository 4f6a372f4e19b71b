#!/bin/bash
# mksetup's command line: the demo description makes both files; a missing
# source gives exit 1 and no SETUP.DAT; a wrong command line exit 2; the
# README's command and its description (a JSON file) make both files.
set -u
mksetup="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; lzexpand="$2"; desc="$3"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail=0
check() { if [ "$2" != "$3" ]; then echo "FAIL $1: got $2, want $3"; fail=1; else echo "ok $1"; fi; }

"$mksetup" "$desc" "$work/out"; check "demo exit" "$?" "0"
check "demo files" "$(ls "$work/out" | tr '\n' ' ')" "SETUP.DAT SETUP.OPT "
# The first member starts after total, folder count, file count, folder name and the file name "qmvtext".
python3 -c "
import struct,sys
d=open('$work/out/SETUP.DAT','rb').read()
p=4+2+2+2+2+7
u,c=struct.unpack_from('<II',d,p+28)
open('$work/m0','wb').write(d[p:p+36+c])
"
"$lzexpand" "$work/m0" "$work/m0.out"
check "first member is the viewer" "$(cmp -s "$work/m0.out" "$(dirname "$desc")/qmvtext.sh" && echo same)" "same"
check "total counts every byte" "$(python3 -c "import struct;print(struct.unpack_from('<I',open('$work/out/SETUP.DAT','rb').read())[0])")" \
    "$(python3 - "$desc" <<'PY'
import json, os, sys
d = json.load(open(sys.argv[1])); base = os.path.dirname(sys.argv[1]); n = 0
for f in d["folders"]:
    for e in f["files"]:
        n += len(e["text"].encode("cp1252")) if "text" in e else os.path.getsize(os.path.join(base, e["source"]))
print(n)
PY
)"

# The README's command, from the source tree, into our folder; its description as written.
readme="$(dirname "$desc")/../README.md"
read -r _ given _ < <(grep -E '^    build/bin/mksetup/mksetup ' "$readme")
check "README: the command names the demo" "${given:-}" "tools/mksetup/demo/setup.json"
(cd "$(dirname "$desc")/../../.." && "$mksetup" "${given:-}" "$work/readme-demo" 2>/dev/null)
check "README: the command's exit" "$?" "0"
check "README: the command's files" "$(ls "$work/readme-demo" | tr '\n' ' ')" "SETUP.DAT SETUP.OPT "
awk '/A smaller description/ { on = 1 } on && /^    \{$/ { take = 1 } take { print substr($0, 5) } take && /^    \}$/ { exit }' \
    "$readme" > "$work/desc.json"
(cd "$work" && "$mksetup" desc.json readme-klein); check "README: the smaller description's exit" "$?" "0"
check "README: the smaller description's files" "$(ls "$work/readme-klein" | tr '\n' ' ')" "SETUP.DAT SETUP.OPT "

printf '{"folders":[{"name":"","files":[{"name":"X","source":"fehlt.bin"}]}]}' > "$work/bad.json"
"$mksetup" "$work/bad.json" "$work/bad" 2>/dev/null; check "missing source exit" "$?" "1"
check "nothing written" "$(ls "$work/bad" 2>/dev/null | wc -l | tr -d ' ')" "0"
"$mksetup" only-one >/dev/null 2>&1; check "usage exit" "$?" "2"
exit $fail
