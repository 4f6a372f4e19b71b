#!/bin/bash
# QMVRUN's folder-copy dialog, once without and once with a window manager
# (openbox): the dialog stands centred on the screen as a whole, its frame
# included, as a centred Windows dialog does.
# Usage: xvfb_copy_dialog_check.sh QMVRUN ZQVMAKE. Exits 77 (skipped) when
# Xvfb, openbox or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
command -v openbox >/dev/null && command -v xwininfo >/dev/null || { echo "skip: openbox or xwininfo missing"; exit 77; }
xvfb_setup "$program"
mkdir -p "$work/quelle"
echo "eine Datei" > "$work/quelle/a.txt"
cat > "$work/copy.json" <<'JSON'
{"options": {"Title": "Steuer", "Flags": "0x00A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": [
  {"Kind": "Schalter", "Id": 5, "Rect": [20, 260, 200, 300],
   "data": {"Caption": "&Kopie", "actions": [{"Code": 16, "Text1": "E:\\quelle", "Text2": "C:\\Ziel", "Enabled": true}]}}
 ]}]}
JSON
make_book "$zqvmake" "$work/copy.json" "$work/copy.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
wm="$4"
qmvrun_window_manager "$wm"
"$program" "$book" & pid=$!
frame=$(shown_window '^Steuer$')
xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame"
xdotool key alt+k
dialog=$(shown_window '^KAVEL ')
# The window manager's frame, then the place the dialog takes in it, settle.
sleep 1
screen_still 1000
eval "$(client_geometry "$dialog")"
# The frame's extents (left, right, top, bottom); none without a window manager.
read l r t b < <(xprop -id "$dialog" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',' ; echo)
l=${l:-0}; r=${r:-0}; t=${t:-0}; b=${b:-0}
echo "$wm $((X - l)) $((Y - t)) $((WIDTH + l + r)) $((HEIGHT + t + b))" >> "$out/frames"
xdotool key Escape
until_gone '^KAVEL '
focus_window '^Steuer$'
qmvrun_quit $pid "$out/$wm.exit"
echo done >> "$out/$wm.done"
INNER
for wm in none openbox; do
    XVFB_SECONDS=90 xvfb_run_inner "$wm.done" "$program" "$work/copy.zqv" "$work" "$wm"
    read -r _ fx fy fw fh < <(grep "^$wm " "$work/frames")
    expect_eq "$wm: the folder-copy dialog is centred with its frame" "$fx $fy" "$(((1024 - fw) / 2)) $(((768 - fh) / 2))"
    expect_eq "$wm: exit code" "$(cat "$work/$wm.exit" 2>/dev/null)" "0"
done
exit $fail
