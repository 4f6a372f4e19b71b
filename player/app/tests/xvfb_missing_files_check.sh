#!/bin/bash
# End-to-end check under Xvfb of a page whose picture and sound files are
# missing and whose objects ask for no message box: the player writes one line
# per file on standard error, naming the native path and the cause, and shows
# the page. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

cat > "$work/book.json" <<'JSON'
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"},
   "objects": [
    {"Kind": "Grafik", "Id": 1, "Rect": [20, 90, 220, 190], "data": {"Flags": "0x1000", "FileName": "E:\\fehlt_bild.bmp"}},
    {"Kind": "Sound", "Id": 2, "Rect": [260, 110, 293, 144],
     "data": {"FileName": "E:\\fehlt_ton.wav", "DeviceType": -1, "MediaFlags": "0x10"}}]}]}
JSON
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
"$program" "$book" 2>"$out/stderr" & pid=$!
qmvrun_wait_title
until_is 200 500 "#F8F0E8"
# Until both files were reported (10 s at most).
for i in $(seq 1 $(scaled 100)); do [ "$(grep -c '^QMVRUN: ' "$out/stderr")" -ge 2 ] && break; sleep 0.1; done
probe 200 500 > "$out/background"
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/book.zqv" "$work"
lines=$(grep '^QMVRUN: ' "$work/stderr")
expect_eq "the page shown" "$(cat "$work/background")" "#F8F0E8"
expect_eq "the picture named once with the cause" \
    "$(grep -c "^QMVRUN: $work/fehlt_bild\.bmp: No such file or directory$" <<<"$lines")" 1
expect_eq "the sound named once with the cause" "$(grep -cE "^QMVRUN: $work/fehlt_ton\.wav: .+" <<<"$lines")" 1
expect_eq "nothing else said" "$(wc -l <<<"$lines")" 2
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail = 0 ] || cat "$work/stderr"
exit $fail
