#!/bin/bash
# Both Pelto programs under Xvfb: Help, About opens the "About" window; a click
# on each of its two blue link labels hands a web page (https) to the desktop's
# opener, which a stand-in xdg-open records.
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
english="$1"
german="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$english"
export PELTO_X_HELPERS="$(cd "$(dirname "$0")" && pwd)/xvfb-pelto.sh"
[ -x "$german" ] || { echo "program missing: $german"; exit 1; }
mkdir -p "$work/bin"
cat > "$work/bin/xdg-open" <<'OPEN'
#!/bin/sh
printf '%s\n' "$*" >> "$OPENED"
OPEN
chmod +x "$work/bin/xdg-open"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; shift
unset QT_QPA_PLATFORM
export PATH="$out/bin:$PATH"
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"
# underlines FILE: "x0 x1 y" of each horizontal run of pure blue at least 20
# pixels long, one line per row, top to bottom
underlines() {
    convert "$1" txt:- | awk -F'[,: ]+' '/#0000FF/ { n[$2]++; if (!($2 in lo) || $1 < lo[$2]) lo[$2] = $1; if ($1 > hi[$2]) hi[$2] = $1 }
        END { for (y in n) if (n[y] >= 20) print lo[y], hi[y], y }' | sort -n -k3
}
# two_links: the About window's two link underlines into $lines
two_links() {
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$about")"
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$tag-about.png"
    lines=$(underlines "$out/$tag-about.png" | awk 'p == "" || $3 > p + 1 { print } { p = $3 }')
    [ "$(printf '%s\n' "$lines" | grep -c .)" -ge 2 ]
}
opened() { [ "$(grep -c . "$OPENED")" -ge "$1" ]; }
run() {  # run TAG PROGRAM ABOUT-KEY
    tag="$1"; local program="$2" key="$3"
    export OPENED="$out/$tag.opened"
    : > "$OPENED"
    "$program" >>"$out/$tag.log" 2>&1 & pid=$!
    main_window || { echo "$tag: no window" >> "$out/$tag.log"; kill $pid; return; }
    menu h "$key" || echo "$tag: no Help menu" >> "$out/$tag.log"
    about=$(wait_window '^About$') || { echo "$tag: no About window" >> "$out/$tag.log"; kill $pid; return; }
    echo yes > "$out/$tag.about"
    # Both links drawn: two underlines.
    lines=
    until_ok -- two_links
    printf '%s\n' "$lines" | grep -c . > "$out/$tag.links"
    # A click on the middle of each link's text, just above its underline;
    # each waits for its hand-over.
    local clicked=0 X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$about")"
    while read -r x0 x1 y; do
        [ -n "$x0" ] || continue
        xdotool mousemove $((X + (x0 + x1) / 2)) $((Y + y - 4)) click 1
        clicked=$((clicked + 1))
        until_ok -- opened $clicked
    done <<< "$lines"
    kill $pid; wait $pid 2>/dev/null
}
run en "$1" a
run de "$2" b
touch "$out/done"
INNER

XVFB_SECONDS=160 xvfb_run_inner done "$work" "$english" "$german"

for tag in en de; do
    expect_eq "$tag about window" "$(cat "$work/$tag.about" 2>/dev/null)" yes
    expect_eq "$tag link labels" "$(cat "$work/$tag.links" 2>/dev/null)" 2
    expect_eq "$tag pages opened" "$(cat "$work/$tag.opened" 2>/dev/null | tr '\n' ' ')" \
        "https://pelto.morvenholt.example/ https://www.morvenholt.example/ "
done
exit $fail
