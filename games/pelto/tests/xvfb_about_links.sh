#!/bin/bash
# Both Pelto programs under Xvfb: Help, About opens the "About" window; a click
# on each of its two blue link labels hands a web page (https) to the desktop's
# opener, which a stand-in xdg-open records.
# Exits 77 (skipped) when Xvfb or the X tools are missing. QMVRUN_SHOTS=DIR keeps the screenshots.
set -u
english="$1"
german="$2"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$english"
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
# underlines FILE: "x0 x1 y" of each horizontal run of pure blue at least 20
# pixels long, one line per row, top to bottom
underlines() {
    convert "$1" txt:- | awk -F'[,: ]+' '/#0000FF/ { n[$2]++; if (!($2 in lo) || $1 < lo[$2]) lo[$2] = $1; if ($1 > hi[$2]) hi[$2] = $1 }
        END { for (y in n) if (n[y] >= 20) print lo[y], hi[y], y }' | sort -n -k3
}
run() {  # run TAG PROGRAM ABOUT-KEY
    local tag="$1" program="$2" key="$3"
    export OPENED="$out/$tag.opened"
    : > "$OPENED"
    "$program" >>"$out/$tag.log" 2>&1 & local pid=$!
    local win= about=
    for i in $(seq 1 100); do
        win=$(xdotool search --onlyvisible --name '^Pelto 2000$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "$tag: no window" >> "$out/$tag.log"; kill $pid; return; }
    xdotool windowfocus --sync "$win"
    xdotool key alt+h
    sleep 0.3
    xdotool key "$key"
    for i in $(seq 1 100); do
        about=$(xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -1)
        [ -n "$about" ] && break
        sleep 0.1
    done
    [ -n "$about" ] || { echo "$tag: no About window" >> "$out/$tag.log"; kill $pid; return; }
    echo yes > "$out/$tag.about"
    # Both links drawn: two underlines.
    local lines=
    for i in $(seq 1 50); do
        eval "$(xdotool getwindowgeometry --shell "$about")"
        import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$tag-about.png"
        lines=$(underlines "$out/$tag-about.png" | awk 'p == "" || $3 > p + 1 { print } { p = $3 }')
        [ "$(printf '%s\n' "$lines" | grep -c .)" -ge 2 ] && break
        sleep 0.1
    done
    printf '%s\n' "$lines" | grep -c . > "$out/$tag.links"
    # A click on the middle of each link's text, just above its underline;
    # each waits for its hand-over.
    local clicked=0
    while read -r x0 x1 y; do
        [ -n "$x0" ] || continue
        xdotool mousemove $((X + (x0 + x1) / 2)) $((Y + y - 4)) click 1
        clicked=$((clicked + 1))
        for i in $(seq 1 100); do
            [ "$(grep -c . "$OPENED")" -ge $clicked ] && break
            sleep 0.1
        done
    done <<< "$lines"
    xdotool key --window "$about" Escape
    xdotool windowfocus --sync "$win"
    kill $pid; wait $pid 2>/dev/null
}
run en "$1" a
run de "$2" b
touch "$out/done"
INNER

xvfb_run_inner done "$work" "$english" "$german"

for tag in en de; do
    expect_eq "$tag about window" "$(cat "$work/$tag.about" 2>/dev/null)" yes
    expect_eq "$tag link labels" "$(cat "$work/$tag.links" 2>/dev/null)" 2
    expect_eq "$tag pages opened" "$(cat "$work/$tag.opened" 2>/dev/null | tr '\n' ' ')" \
        "https://pelto.morvenholt.example/ https://www.morvenholt.example/ "
done
exit $fail
