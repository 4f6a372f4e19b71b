# Sourced by the inner scripts of the Pelto X checks after $XVFB_GAMES (set
# $out; main_window sets $win, game_start $pid).
# the boxes: visible windows called "Pelto 2000" other than the main window $win and the menus
boxes() { dialogs '^Pelto 2000$' "$win"; }
# copy_box TAG: copies the text of the first box that shows to $out/TAG.txt
# ("none" when none comes) and answers it
copy_box() {
    local box
    box=$(until_ok -- _a_box && boxes | head -1) || { echo "none" > "$out/$1.txt"; return 1; }
    import -window root "$out/$1.png"
    box_text "$box" "$out/$1.txt" click
}
# main_window: sets $win to the main window and $cx $cy to its client area's
# top-left corner (the client area is 396 pixels high, under the menu bar)
main_window() {
    local X Y WIDTH HEIGHT SCREEN
    win=$(wait_window '^Pelto 2000$') || return 1
    xdotool windowfocus --sync "$win"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    cx=$X cy=$((Y + HEIGHT - 396))
}
# menu KEY ITEM...: Alt+KEY opens a menu of the main window, ITEM chooses from it
# (the keys ITEM... in turn: "Down Return" the second item)
# (Escape closes it); each waits for the menu to open and to close again
# (three tries). A menu opens only while no box holds the program.
menu() {
    local known popup
    for try in 1 2 3; do
        xdotool windowfocus --sync "$win"
        known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
        xdotool key "alt+$1"
        popup=$(wait_menu "$known" 20) || continue
        xdotool key "${@:2}"
        until_ok -- _gone "$popup" && return 0
        xdotool key Escape
    done
    return 1
}
_a_box() { [ -n "$(boxes)" ]; }
# coloured X Y W H: screen pixels whose channels differ by more than 60 (block
# colours, not the black, grey or textured well)
coloured() {
    import -window root -crop "$3x$4+$1+$2" +repage png:- 2>/dev/null |
        convert - -fx "(max(max(r,g),b) - min(min(r,g),b)) > 0.24 ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# finish TAG [BOX-TAG]: exit by the menu (copying the box it shows), wait for the end
finish() {
    menu g x || echo "$1: no exit menu" >> "$out/program.log"
    [ -n "${2:-}" ] && copy_box "$2"
    until_ok -- _ended $pid || { echo "$1: still running" >> "$out/program.log"; import -window root "$out/$1-stuck.png"; }
    wait_exit $pid "$out/$1.exit" 1
}
# settings_file FILE NAME=NUMBER...: a registry file holding the Pelto key with
# these numbers and the three file names empty (outer scripts source this file
# for it too)
settings_file() {
    local file="$1" v s
    shift
    mkdir -p "$(dirname "$file")"
    {
        echo 'QMV registry 1'
        echo 'K "Software\\Morvenholt\\Pelto2000"'
        for v in "$@"; do echo "D \"${v%%=*}\" ${v#*=}"; done
        for s in MusicFile InnerImage OuterImage; do echo "S \"$s\" \"\""; done
    } > "$file"
}
