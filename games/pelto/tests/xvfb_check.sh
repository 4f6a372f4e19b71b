#!/bin/bash
# Both Pelto programs under Xvfb: each shows "Pelto 2000"; F2 starts a game;
# the one-cell mode from the Blocks menu, the arrow keys move a block and drop
# it, and its landing shows at the bottom of the well; F3 shows the edition's
# pause banner over the bare background; the high-score table closes by its
# frame without a question; the menu's exit command ends the program and the
# registry holds the 28 settings. The window starts centred on the screen.
# The German run starts with a registry file of a later version ("QMV registry
# 2") holding a line of a kind this version does not know, under another
# program's key: after the run and its exit the file keeps its first line and
# that line under its key.
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
english="$1"
german="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$english"
[ -x "$german" ] || { echo "program missing: $german"; exit 1; }
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; shift
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"
# the 9 x 17 well at (191, 11): a block stays in it once it has entered
well() { import -window root -crop "234x374+$((cx + 191))+$((cy + 11))" +repage -format "%#" info: 2>/dev/null; }
# light: pixels of the banner's light box in the middle rows of the 9 x 17 well
light() { import -window root -crop "234x30+$((cx + 191))+$((cy + 183))" +repage png:- 2>/dev/null |
    convert - -colorspace Gray -threshold 80% -format "%[fx:int(mean*w*h+0.5)]" info:; }
drawn() { [ "$(import -window root -crop "234x66+$((cx + 191))+$((cy + 11))" +repage png:- 2>/dev/null |
    convert - -unique-colors -format "%w" info:)" -gt 1 ]; }
changed() { [ "$(well)" != "$start" ]; }
banner() { [ "$(light)" -gt 200 ]; }
# a one-cell block falls in the 5 x 15 well at (243, 33), empty at the start
falling() { [ "$(coloured $((cx + 243)) $((cy + 33)) 130 330)" -gt 200 ]; }
# the well narrowed to 5 x 15: the light outer texture left of it, where the
# dark 9 x 17 well was
narrow() { [ "$(import -window root -crop "30x30+$((cx + 200))+$((cy + 200))" +repage png:- 2>/dev/null |
    convert - -colorspace Gray -format "%[fx:int(100*mean)]" info:)" -gt 25 ]; }
run() {  # run TAG PROGRAM BLOCKS-KEY EXIT-MENU-KEY EXIT-KEY
    local tag="$1" program="$2" blocks="$3" exitmenu="$4" exitkey="$5"
    local reg="$XDG_CONFIG_HOME/qmv/registry/HKEY_CURRENT_USER.reg"
    rm -rf "$XDG_CONFIG_HOME/qmv/registry"
    if [ "$tag" = de ]; then
        mkdir -p "$(dirname "$reg")"
        printf '%s\n' 'QMV registry 2' 'K "Software\\Andere\\Neu"' 'Z "Farbe" 0x00FF00' > "$reg"
    fi
    "$program" & pid=$!
    main_window || { echo "$tag: no window"; kill $pid; return; }
    echo "$(xdotool getwindowname "$win")" > "$out/$tag.title"
    xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ' > "$out/$tag.geometry"
    # the textured well drawn
    until_ok -- drawn || echo "$tag: no well"
    import -window root "$out/$tag-start.png"
    # F2: a game starts and the first block enters the 9 x 17 well.
    local start; start=$(well)
    # (F2 again when the first one brings no game: on a loaded machine the
    # first key after the window shows is sometimes not seen)
    local try
    for try in 1 2 3; do
        xdotool windowfocus --sync "$win"
        xdotool key F2
        until_ok 20 -- changed && break
        echo "$tag: no block after F2 ($try)"
    done
    import -window root "$out/$tag-f2.png"
    # F3 pauses it: the banner over the 9 x 17 well; F3 again goes on.
    xdotool key F3
    until_ok -- banner || echo "$tag: no banner"
    import -window root "$out/$tag-banner.png"
    xdotool key F3
    until_ok -- eval "! banner" || echo "$tag: the banner stays"
    # One-cell blocks: a 5 x 15 well at (243, 33) of the client area.
    menu "$blocks" 1 && until_ok -- narrow && until_ok -- falling || echo "$tag: no one-cell game"
    import -window root "$out/$tag-before.png"
    # The landed cell: column 1, bottom row 14 of the 5 x 15 well.
    local px=$((cx + 243 + 26 + 13)) py=$((cy + 33 + 14 * 22 + 11)) empty
    empty=$(probe $px $py)
    xdotool key Left Left Right Down
    until_probe_not $px $py "$empty" || echo "$tag: no block lands"
    import -window root "$out/$tag-landed.png"
    # F3 hides the cells under the banner
    xdotool key F3
    until_probe $px $py "$empty" && until_ok -- banner || echo "$tag: no pause"
    import -window root "$out/$tag-paused.png"
    # The high-score table closed by its frame goes without a question.
    local table
    if menu "$exitmenu" h && table=$(wait_window '^High Scores$'); then
        "$XVFB_PY" "$XWAIT" close "$table"
        if until_ok -- _gone "$table"; then
            [ -z "$(boxes)" ] && echo closed > "$out/$tag.table"
        else
            xdotool key alt+n; xdotool windowfocus --sync "$table" key Return
        fi
    fi
    menu "$exitmenu" "$exitkey" || echo "$tag: no exit menu"
    wait_exit $pid "$out/$tag.exit"
    grep -c '^[DS] "' "$reg" > "$out/$tag.values" 2>/dev/null
    head -1 "$reg" > "$out/$tag.header"
    grep -A1 -xF 'K "Software\\Andere\\Neu"' "$reg" > "$out/$tag.later"
    echo "$cx $cy" > "$out/$tag.client"
}
run en "$1" b g x
run de "$2" p s b
touch "$out/done"
INNER

XVFB_SECONDS=280 xvfb_run_inner done "$work" "$english" "$german"

for tag in en de; do
    expect_eq "$tag title" "$(cat "$work/$tag.title" 2>/dev/null)" "Pelto 2000"
    X= Y= WIDTH=0 HEIGHT=0
    eval "$(cat "$work/$tag.geometry" 2>/dev/null)"
    expect_eq "$tag window centred" "$X $Y" "$(((1024 - WIDTH) / 2)) $(((768 - HEIGHT) / 2))"
    expect_eq "$tag table closed by its frame without a question" "$(cat "$work/$tag.table" 2>/dev/null)" closed
    [ -f "$work/$tag.client" ] || { fail=1; continue; }
    read -r cx cy < "$work/$tag.client"
    # The first block of the F2 game is in the 9 x 17 well at (191, 11).
    expect_ne "$tag F2 block enters" "$(signature "$work/$tag-f2.png" 234 374 $((cx + 191)) $((cy + 11)))" \
        "$(signature "$work/$tag-start.png" 234 374 $((cx + 191)) $((cy + 11)))"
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
expect_eq "de registry of a later version: its first line kept" "$(cat "$work/de.header" 2>/dev/null)" "QMV registry 2"
expect_eq "de registry of a later version: the unknown line kept under its key" \
    "$(cat "$work/de.later" 2>/dev/null)" "$(printf '%s\n' 'K "Software\\Andere\\Neu"' 'Z "Farbe" 0x00FF00')"
# The English banner ("P A U S E D") is wider than the German one ("P A U S E").
expect_gt "banner of the edition" "$(cat "$work/en.banner")" "$(cat "$work/de.banner")"
exit $fail
