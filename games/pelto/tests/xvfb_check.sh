#!/bin/bash
# Both Pelto programs under Xvfb: each shows "Pelto 2000"; F2 starts a game;
# the one-cell mode from the Blocks menu, the arrow keys move a block and drop
# it, and its landing shows at the bottom of the well; F3 shows the edition's
# pause banner over the bare background; the menu's exit command ends the
# program and the registry holds the 28 settings.
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
english="$1"
german="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$english"
[ -x "$german" ] || { echo "program missing: $german"; exit 1; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; shift
unset QT_QPA_PLATFORM
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# dark FILE X Y W H: pixels darker than 40 in a rectangle.
dark() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 16% -negate -format "%[fx:int(mean*w*h+0.5)]" info:; }
well() { convert "$1" -crop "234x66+$(($2 + 191))+$(($3 + 11))" +repage -format "%#" info:; }
light() { convert "$1" -crop "234x30+$(($2 + 191))+$(($3 + 183))" +repage -colorspace Gray -threshold 80% -format "%[fx:int(mean*w*h+0.5)]" info:; }
run() {  # run TAG PROGRAM MENU-KEY BLOCKS-KEY EXIT-KEYS
    local tag="$1" program="$2" blocks="$3" exitmenu="$4" exitkey="$5"
    rm -rf "$XDG_CONFIG_HOME/qmv/registry"
    "$program" & local pid=$!
    local win=
    for i in $(seq 1 100); do
        win=$(xdotool search --onlyvisible --name '^Pelto 2000$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "$tag: no window"; kill $pid; return; }
    echo "$(xdotool getwindowname "$win")" > "$out/$tag.title"
    sleep 0.5
    xdotool windowfocus --sync "$win"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    local cx=$X cy=$((Y + HEIGHT - 396))
    echo "$cx $cy $WIDTH $HEIGHT" > "$out/$tag.geometry"
    import -window root "$out/$tag-start.png"
    # F2: a game starts and the first block enters the 9 x 17 well.
    xdotool key F2
    local start; start=$(well "$out/$tag-start.png" $cx $cy)
    for i in $(seq 1 50); do
        sleep 0.1
        import -window root "$out/$tag-f2.png"
        [ "$(well "$out/$tag-f2.png" $cx $cy)" != "$start" ] && break
    done
    # F3 pauses it: the banner over the 9 x 17 well; F3 again goes on.
    xdotool key F3
    for i in $(seq 1 50); do
        sleep 0.1
        import -window root "$out/$tag-banner.png"
        [ "$(light "$out/$tag-banner.png" $cx $cy)" -gt 200 ] && break
    done
    xdotool key F3
    sleep 0.2
    # One-cell blocks: a 5 x 15 well at (243, 33) of the client area.
    xdotool key "alt+$blocks" 1
    sleep 1.0
    import -window root "$out/$tag-before.png"
    xdotool key Left Left Right
    sleep 0.1
    xdotool key Down
    sleep 0.6
    import -window root "$out/$tag-landed.png"
    xdotool key F3
    sleep 0.5
    import -window root "$out/$tag-paused.png"
    xdotool key "alt+$exitmenu"
    sleep 0.3
    xdotool key "$exitkey"
    for i in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { echo "$tag: still running"; kill $pid; }
    wait $pid; echo $? > "$out/$tag.exit"
    grep -c '^[DS] "' "$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg" > "$out/$tag.values" 2>/dev/null
    echo "$cx $cy" > "$out/$tag.client"
}
run en "$1" b g x
run de "$2" p s b
touch "$out/done"
INNER

xvfb_run_inner done "$work" "$english" "$german"

for tag in en de; do
    expect_eq "$tag title" "$(cat "$work/$tag.title" 2>/dev/null)" "Pelto 2000"
    [ -f "$work/$tag.client" ] || { fail=1; continue; }
    read -r cx cy < "$work/$tag.client"
    # The first block of the F2 game is in the top rows of the 9 x 17 well at (191, 11).
    expect_ne "$tag F2 block enters" "$(signature "$work/$tag-f2.png" 234 66 $((cx + 191)) $((cy + 11)))" \
        "$(signature "$work/$tag-start.png" 234 66 $((cx + 191)) $((cy + 11)))"
    # The landed cell: column 1, bottom row 14 of the 5 x 15 well.
    px=$((cx + 243 + 26 + 13)); py=$((cy + 33 + 14 * 22 + 11))
    expect_ne "$tag block landed" "$(pixel "$work/$tag-landed.png" $px $py)" "$(pixel "$work/$tag-before.png" $px $py)"
    # Paused: the landed cell is hidden again and the banner is written across the middle.
    expect_eq "$tag paused hides cells" "$(pixel "$work/$tag-paused.png" $px $py)" "$(pixel "$work/$tag-before.png" $px $py)"
    # The banner: a light box with dark text in the middle rows of the 9 x 17 well.
    banner=$(convert "$work/$tag-banner.png" -crop "234x30+$((cx + 191))+$((cy + 11 + 172))" +repage -colorspace Gray \
        -threshold 80% -format "%[fx:int(mean*w*h+0.5)]" info:)
    expect_gt "$tag banner drawn" "$banner" 200
    echo "$banner" > "$work/$tag.banner"
    expect_eq "$tag exit code" "$(cat "$work/$tag.exit")" 0
    expect_eq "$tag registry values" "$(cat "$work/$tag.values")" 28
done
# The English banner ("P A U S E D") is wider than the German one ("P A U S E").
expect_gt "banner of the edition" "$(cat "$work/en.banner")" "$(cat "$work/de.banner")"
exit $fail
