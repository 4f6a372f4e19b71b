# Sourced by the inner scripts of the Pelto X checks (set $out, $win and $pid).
# visible windows called "Pelto 2000" other than the main window $win
boxes() { xdotool search --onlyvisible --name '^Pelto 2000$' 2>/dev/null | grep -vx "$win"; }
# copy_box TAG: copies the first box's text to $out/TAG.txt (a click into it,
# Ctrl+A, Ctrl+C) and answers it
copy_box() {
    local box=
    for i in $(seq 1 50); do
        box=$(boxes | head -1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || { echo "none" > "$out/$1.txt"; return; }
    xdotool windowfocus --sync "$box"
    sleep 0.3
    import -window root "$out/$1.png"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 20)) click 1
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    xclip -selection clipboard -o > "$out/$1.txt" 2>/dev/null
    xdotool key Return
    sleep 0.5
}
main_window() {
    win=
    for i in $(seq 1 100); do
        win=$(xdotool search --onlyvisible --name '^Pelto 2000$' 2>/dev/null | head -1)
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    return 1
}
finish() {  # finish TAG [BOX-TAG]: exit by the menu (copying the box it shows), wait for the end
    xdotool windowfocus --sync "$win"
    sleep 0.3
    xdotool key alt+g
    sleep 0.3
    xdotool key x
    [ -n "${2:-}" ] && copy_box "$2"
    for i in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { echo "$1: still running" >> "$out/program.log"; import -window root "$out/$1-stuck.png"; kill $pid; }
    wait $pid; echo $? > "$out/$1.exit"
}
