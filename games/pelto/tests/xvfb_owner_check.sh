#!/bin/bash
# Both Pelto programs under a window manager (openbox on a 1024 x 768 Xvfb
# screen): each dialog of the menus and each box is transient for the window
# it belongs to, and after a click on that window it stays in front with the
# keys, which then close it; each dialog of the menus has a fixed border (no
# minimise or maximise asked for, neither maximise nor resize offered): the high-score table, the preferences, the
# control keys, the skins, the background, the about window, the question
# before the window manager closes the window (English), the question to clear the table (Escape in it) and, at the end
# of a game played by dropping every block at once, the name entry with the
# table after it or the game-over box.
# The two editions run side by side, each on a screen of its own.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
# QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
english="$1"
german="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need openbox wmctrl xprop xwininfo
xvfb_setup "$english"
[ -x "$german" ] || { echo "program missing: $german"; exit 1; }
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"

# The dialogs walked per edition, NAME|MENU|ITEM|TITLE|CLOSE: Alt+MENU and the
# keys ITEM open the dialog named TITLE (a regular expression; three times Up
# reaches the third item from the last whether a menu opens with its first
# item chosen or with none), the key CLOSE
# ends it. Escape in the high-score table asks whether to clear it: that box,
# owned by the table, is walked too (after a click on the main window).
en="scores|g|h|^High Scores$|Return
preferences|o|p|^Preferences$|Escape
keys|o|c|^Set Control Keys$|Escape
skins|o|Up Up Up Return|^Set Blocks Skins$|Escape
background|o|b|^Set Background$|Escape
about|h|a|^About$|Return"
de="scores|s|h|^High Scores$|Return
preferences|e|p|^Optionen$|Escape
keys|e|s|^Steuerung einstellen$|Escape
skins|e|o|^Oberfläche einstellen$|Escape
background|e|h|^Hintergrund einstellen$|Escape
about|h|b|^About$|Return"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"
english="$program"; german="$4"; en="$5"; de="$6"; edition="$7"
wm_start || { echo "no window manager"; exit 1; }
_active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
_new_end() { found=$(client_of_now "$known") && [ -n "$found" ]; }
# the end of a game: a new window of the program, the name entry or the box
client_of_now() { found=; _client_of $pid '^(High Scores|Pelto 2000)$' "$1" && echo "$found"; }
# drops: the drop key (Down) until a window comes at the game's end
_dropped_to_end() { xdotool key Down; sleep 0.2; client_of_now "$known" >/dev/null; }
run() {  # run TAG PROGRAM WALKS
    local tag=$1 walks=$3 name menu item title close dialog end table box
    rm -rf "$XDG_CONFIG_HOME/qmv/registry"
    "$2" & pid=$!
    win=$(client_of $pid '^Pelto 2000$') || { echo "$tag: no window"; return; }
    while IFS='|' read -r name menu item title close; do
        known=$(clients)
        xdotool windowactivate --sync "$win" 2>/dev/null
        # shellcheck disable=SC2086
        menu "$menu" $item || { echo none > "$out/$tag-$name"; continue; }
        dialog=$(client_of $pid "$title" "$known") || { echo none > "$out/$tag-$name"; continue; }
        frame_hints "$tag-$name-frame" "$dialog"
        walk_owned "$tag-$name" "$dialog" "$win" "$close"
    done <<< "$walks"
    known=$(clients)
    xdotool windowactivate --sync "$win" 2>/dev/null
    menu "$(sed -n "s/^scores|\([a-z]\)|.*/\1/p" <<< "$walks")" h
    if table=$(client_of $pid '^High Scores$' "$known"); then
        until_ok -- _active_is "$table"
        known=$(clients)
        xdotool key Escape
        if box=$(client_of $pid '^Pelto 2000$' "$known"); then
            walk_owned --click "$win" "$tag-clear" "$box" "$table" alt+n
        fi
        xdotool windowactivate --sync "$table" 2>/dev/null; xdotool key Return
        until_ok -- _gone "$table"
    fi
    # the English program asks before the window manager closes its window; No keeps it
    if [ $tag = en ]; then
        known=$(clients)
        wmctrl -i -c "$win"
        box=$(client_of $pid '^Pelto 2000$' "$known") && walk_owned "$tag-exit" "$box" "$win" alt+n
    fi
    # a game to its end, each block dropped at once
    known=$(clients)
    xdotool windowactivate --sync "$win" 2>/dev/null
    xdotool key F2
    until_ok 120 -- _dropped_to_end
    if end=$(client_of_now "$known"); then
        if [ "$(window_title "$end")" = "High Scores" ]; then
            known=$(clients)
            walk_owned "$tag-name" "$end" "$win" ctrl+a type:Otto Return
            table=$(client_of $pid '^High Scores$' "$known") && walk_owned "$tag-table" "$table" "$win" Return
        else
            walk_owned "$tag-over" "$end" "$win" Return
        fi
    fi
    end_program $pid
}
if [ "$edition" = en ]; then run en "$english" "$en"; else run de "$german" "$de"; fi
touch "$out/done"
INNER
# edition TAG: one edition's run and its verdicts.
edition() {
    local tag=$1 walks=$en
    [ $tag = de ] && walks=$de
    XVFB_SECONDS=500 xvfb_run_inner done "$english" "" "$work" "$german" "$en" "$de" $tag
    while IFS='|' read -r name menu item title close; do
        expect_walked "$tag-$name" "$tag $name" "$close"
        expect_fixed_frame "$tag-$name-frame" "$tag $name"
    done <<< "$walks"
    expect_walked "$tag-clear" "$tag question to clear the table" "Alt+N"
    [ $tag = de ] || expect_walked "$tag-exit" "$tag question before the window closes" "Alt+N"
    if [ -f "$work/$tag-name" ]; then
        expect_walked "$tag-name" "$tag name entry" "a name and Return"
        expect_walked "$tag-table" "$tag high-score table at the end" Return
    else
        expect_walked "$tag-over" "$tag game-over box" Return
    fi
}
edition_en() { edition en; }
edition_de() { edition de; }
xvfb_side_by_side edition_en edition_de
exit $fail
