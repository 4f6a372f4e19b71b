#!/bin/bash
# The English Pelto under Xvfb with its registry folder ($XDG_CONFIG_HOME/qmv)
# read-only. A game of one-cell blocks dropped until it ends enters the empty
# table: after the name prompt one box names the registry file's native path and
# "Permission denied", then the table shows the new entry in blue; its OK and
# the exit add no second box, the program ends with 0 and nothing is stored.
# A second run that only exits reports the settings it could not write the same
# way. As root (who passes every permission check) the program runs as "nobody".
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program"
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"
command -v xclip >/dev/null 2>&1 || { echo "skip: xclip missing"; exit 77; }
mkdir -p "$XDG_CONFIG_HOME/qmv"
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null 2>&1 || { echo "skip: setpriv missing"; exit 77; }
    chmod 755 "$work"
    chown -R 65534:65534 "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$HOME"
fi
chmod 555 "$XDG_CONFIG_HOME/qmv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"
program="$2"
unset QT_QPA_PLATFORM
if [ "$(id -u)" = 0 ]; then
    # the display takes local clients without a key
    start() { setpriv --reuid=65534 --regid=65534 --clear-groups "$program" >>"$out/program.log" 2>&1 & }
else
    start() { "$program" >>"$out/program.log" 2>&1 & }
fi
source "$PELTO_X_HELPERS"

# Run 1: a game that enters the table.
start; pid=$!
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
xdotool windowfocus --sync "$win"
sleep 0.5
xdotool key alt+b 1
sleep 0.5
prompt=
for i in $(seq 1 200); do
    prompt=$(xdotool search --onlyvisible --name '^High Scores$' 2>/dev/null | head -1)
    [ -n "$prompt" ] && break
    xdotool key Down
    sleep 0.15
done
echo "${prompt:+prompt}" > "$out/prompt"
if [ -n "$prompt" ]; then
    xdotool windowfocus --sync "$prompt"
    sleep 0.3
    xdotool type Tester
    xdotool key Return
    sleep 0.5
    copy_box score
    table=
    for i in $(seq 1 30); do
        table=$(xdotool search --onlyvisible --name '^High Scores$' 2>/dev/null | head -1)
        [ -n "$table" ] && break
        sleep 0.1
    done
    if [ -n "$table" ]; then
        sleep 0.3
        import -window "$table" "$out/table.png"
        xdotool windowfocus --sync "$table"
        xdotool key Return
        sleep 0.8
        import -window root "$out/after-ok.png"
        xdotool search --onlyvisible --name '^High Scores$' 2>/dev/null | wc -l > "$out/table-open"
    fi
    boxes | wc -l > "$out/after-ok"
fi
finish run1
# Run 2: start and exit.
start; pid=$!
main_window || { echo "no window" >> "$out/program.log"; kill $pid; exit 1; }
xdotool windowfocus --sync "$win"
sleep 0.5
finish run2 settings
touch "$out/done"
INNER

XVFB_SECONDS=160 xvfb_run_inner done "$work" "$program"

file="$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"
message="Cannot save settings and high scores to $file: Permission denied"
expect_eq "game over reaches the name prompt" "$(cat "$work/prompt")" "prompt"
expect_eq "score box names file and cause" "$(grep -cxF "$message" "$work/score.txt")" 1
# the new entry in blue: pixels of the row drawn in blue text
blue=$(convert "$work/table.png" -fx "(b > 0.6 && r < 0.3 && g < 0.3) ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
expect_gt "table shows the entry in blue" "${blue:-0}" 30
expect_eq "OK closes the table" "$(cat "$work/table-open")" 0
expect_eq "OK of the table adds no box" "$(cat "$work/after-ok")" 0
expect_eq "run 1 exit code" "$(cat "$work/run1.exit")" 0
expect_eq "settings box names file and cause" "$(grep -cxF "$message" "$work/settings.txt")" 1
expect_eq "run 2 exit code" "$(cat "$work/run2.exit")" 0
expect_eq "nothing stored" "$(find "$XDG_CONFIG_HOME" -type f | wc -l)" 0
[ $fail = 0 ] || cat "$work/program.log"
if [ -n "${QMVRUN_SHOTS:-}" ]; then cp "$work"/*.txt "$QMVRUN_SHOTS"/ 2>/dev/null; fi
exit $fail
