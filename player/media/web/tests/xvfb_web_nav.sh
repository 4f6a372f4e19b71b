# Sourced inside the Xvfb session of the web page's checks: the page is 640 x
# 480, centred at (192, 144) on the 1024 x 768 screen.
probe() { "$XVFB_PY" "$XWAIT" probe "$1" "$2"; }
# until_colour is|not SECONDS X Y COLOUR: until the pixel shows COLOUR (or
# anything else), SECONDS (scaled) at most.
until_colour() { "$XVFB_PY" "$XWAIT" "$1" "$(scaled "$2")" "$3" "$4" "$5" >/dev/null; }
# to_web: from page 1 through "Objekte" (its picture's red at 300,300, its grey
# button at 700,600) and "Inhalt" (its colour at 700,600) to "Web und MP3".
# A key that is lost is pressed again after a few seconds.
to_web() {
    for i in $(seq 1 $(scaled 50)); do xdotool search --name '^QMV Demo$' >/dev/null 2>&1 && break; sleep 0.1; done
    until_colour not 30 700 600 "#000000"
    xdotool key alt+w
    "$XVFB_PY" "$XWAIT" is "$(scaled 30)" 300 300 "#E02020" 700 600 "#C0C0C0" >/dev/null
    for try in 1 2 3 4 5; do
        xdotool key alt+i
        until_colour is 3 700 600 "#D8E8F0" && break
    done
    for try in 1 2 3 4 5; do
        xdotool key alt+w
        until_colour not 6 700 600 "#D8E8F0" && return
    done
}
# leave_web: "Inhalt" (Alt+I) from the web page, until its colour shows at
# (700, 600): the HTML window is torn down by the page change.
leave_web() {
    for try in 1 2 3 4 5; do
        xdotool key alt+i
        until_colour is 6 700 600 "#D8E8F0" && return 0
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
