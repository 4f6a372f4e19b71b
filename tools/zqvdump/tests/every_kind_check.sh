#!/bin/bash
# zqvmake and zqvdump know every object kind the player knows: a book with one
# object of each kind zqvmake lists (its kinds are the player's list) is dumped
# with each kind's own data keys, a description giving each object one of
# those keys is written again, and the first number after the list is no kind.
set -u
zqvdump="$1"; zqvmake="$2"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
kinds=$(bash "$tool_scripts/zqv-kinds" "$zqvmake" | wc -l)
[ "$kinds" -gt 0 ] || { echo "FAIL: zqvmake lists no kinds"; exit 1; }
echo "kinds: $kinds"
python3 - "$kinds" > plain.json <<'PY'
import json, sys
objects = [{"Kind": k, "Id": 100 + k, "Rect": [0, 0, 40, 40]} for k in range(int(sys.argv[1]))]
print(json.dumps({"options": {"Title": "Arten", "Rect": [0, 0, 640, 480]},
                  "pages": [{"PageId": 1, "objects": objects}]}))
PY
tool_case "a book with every kind" 0 '' "$zqvmake" plain.json plain.zqv
tool_case "its dump" 0 '' "$zqvdump" plain.zqv
cp "$out/stdout" plain.dump
# Each kind's data in the dump holds keys of its own beyond the base fields;
# the next description sets the first of them to the value dumped.
python3 - "$kinds" plain.dump > keyed.json <<'PY' || tool_fail "own keys" "a kind's data is dumped with the base fields alone"
import json, sys
kinds = int(sys.argv[1])
dump = json.load(open(sys.argv[2], encoding="utf-8"))
objects = dump["pages"][0]["objects"]
base = {"Flags", "Reserved1", "Reserved2", "TailHex"}
seen, keyed = set(), []
for o in objects:
    own = [k for k in o["data"] if k not in base]
    if not own:
        print("kind", o["Kind"], "has no keys of its own", file=sys.stderr)
        sys.exit(1)
    seen.add(o["Kind"])
    keyed.append({"Kind": o["Kind"], "Id": o["Id"], "Rect": [0, 0, 40, 40], "data": {own[0]: o["data"][own[0]]}})
if seen != set(range(kinds)):
    print("kinds dumped:", sorted(seen), file=sys.stderr)
    sys.exit(1)
print(json.dumps({"options": {"Title": "Arten", "Rect": [0, 0, 640, 480]},
                  "pages": [{"PageId": 1, "objects": keyed}]}))
PY
tool_case "every kind's own key described" 0 '' "$zqvmake" keyed.json keyed.zqv
echo "{\"pages\": [{\"objects\": [{\"Kind\": $kinds}]}]}" > nokind.json
tool_case "the first number after the kinds" 1 "Kind: no object kind $kinds " "$zqvmake" nokind.json nokind.zqv
tool_done
