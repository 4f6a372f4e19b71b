# Sourced inside the Xvfb session of the web page's checks: the page is 640 x
# 480, centred at (192, 144) on the 1024 x 768 screen.
probe() { import -window root -crop 1x1+$1+$2 -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
# to_web: from page 1 through "Objekte" and "Inhalt" (its colour at 700,600) to "Web und MP3".
to_web() {
    for i in $(seq 1 $(scaled 50)); do xdotool search --name '^QMV Demo$' >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 0.5
    xdotool key alt+w; sleep 0.8
    for try in 1 2 3 4 5; do
        xdotool key alt+i
        for i in $(seq 1 $(scaled 20)); do [ "$(probe 700 600)" = "#D8E8F0" ] && break 2; sleep 0.1; done
    done
    for try in 1 2 3 4 5; do
        xdotool key alt+w
        for i in $(seq 1 $(scaled 40)); do [ "$(probe 700 600)" != "#D8E8F0" ] && return; sleep 0.1; done
    done
}
# leave_web: "Inhalt" (Alt+I) from the web page, until its colour shows at
# (700, 600): the HTML window is torn down by the page change.
leave_web() {
    for try in 1 2 3 4 5; do
        xdotool key alt+i
        for i in $(seq 1 $(scaled 40)); do
            [ "$(probe 700 600)" = "#D8E8F0" ] && return 0
            sleep 0.1
        done
    done
    return 1
}
# finish PID FILE: Escape ends the program (killed after 5 s, scaled); its exit
# status goes to FILE.
finish() {
    xdotool key Escape
    ( sleep "$(scaled 5)"; kill $1 2>/dev/null ) & guard=$!
    wait $1; echo $? > "$2"
    kill $guard 2>/dev/null
}
