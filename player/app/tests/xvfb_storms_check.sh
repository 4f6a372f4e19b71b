#!/bin/bash
# Storms a user can make on QMVRUN, under Xvfb, on books written by zqvmake
# that play media and hold HTML pages. Every run of the player judges its exit
# status (0 after the user ended it) and its standard error: no sanitizer
# report (the checks are meant for the sanitizer build as much as the release).
# PART chooses the storm:
#   copy    a folder of 20,000 small files copied by the book's copy action
#           (code 16) from a page with an HTML window and a playing video:
#           once cancelled with Esc (fewer files, each one whole), once to its
#           end (every file, equal to its source); then the HTML page is left.
#   switch  two books that switch to each other (code 21) 60 times in quick
#           bursts, from pages with video, sound and an HTML window playing;
#           then the book shown takes its keys.
#   seek    the media control bar's position bar clicked and dragged, a
#           document's scroll bar dragged, media keys, while video, WAV, MIDI
#           and MP3 play, and round trips to an HTML page; then keys work.
#   resize  the frame resized and moved 200 times (xdotool windowsize) while
#           its pages advance by themselves every 0.3 s, with transitions,
#           media and an HTML page; then the page shows whole again.
#   mash    QMV_MASH_SECONDS (default 60) of random keys and clicks on each of
#           five books, each ended by the user: Esc, one at a time, each of
#           which must close a window of the player or end it.
# Exits 77 (skipped) when Xvfb, ffmpeg or the X tools are missing.
set -u
program="$1"
book="$2"   # the demo book: its media files are used
zqvmake="$3"
part="$4"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
# The sanitizer build's leak check reads the system libraries' suppressions.
repo="$(cd "$(dirname "$0")/../../.." && pwd)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$repo/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QMV_DRIVE_C="$work/c" STORM_PART="$part" QMV_MASH_SECONDS="${QMV_MASH_SECONDS:-60}"
mkdir -p "$QMV_DRIVE_C"
media="$(dirname "$book")"
for f in medien_ton.wav medien_lied.mid web_lied.mp3 web_eins.html web_zwei.html anim_film.flc anim_kreis.gif; do
    [ -f "$media/$f" ] || { echo "skip: demo file $f missing"; exit 77; }
    cp "$media/$f" "$work/"
done
# 20 s of a moving test picture with a tone, played on repeat.
ffmpeg -y -loglevel error -f lavfi -i "testsrc=s=96x72:r=10:d=20" -f lavfi -i "sine=frequency=330:duration=20" \
    -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_u8 -shortest "$work/film.avi" || { echo "ffmpeg failed"; exit 1; }

# --- Objects of the books (page coordinates of a 640 x 480 page) ---
video() { printf '{"Kind": "Video", "Id": %d, "Rect": [%d, %d, %d, %d], "StyleFlags": "0x1184", "data": {"FileName": "E:\\\\film.avi", "MediaFlags": "0x14"}}' \
    $1 $2 $3 $(($2 + 160)) $(($3 + 120)); }
sound() { printf '{"Kind": "Sound", "Id": %d, "Rect": [%d, %d, %d, %d], "StyleFlags": "0x1184", "data": {"FileName": "E:\\\\%s", "MediaFlags": "0x14"}}' \
    $1 $2 $3 $(($2 + 33)) $(($3 + 34)) "$4"; }
mp3() { printf '{"Kind": "DirectShow", "Id": %d, "Rect": [%d, %d, %d, %d], "StyleFlags": "0x1184", "data": {"Flags": "0x3004", "Path": "E:\\\\web_lied.mp3"}}' \
    $1 $2 $3 $(($2 + 100)) $(($3 + 40)); }
html() { printf '{"Kind": "HTML-Fenster", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"Flags": "0x1000", "Address": "E:\\\\%s"}}' \
    $1 $2 $3 $(($2 + 300)) $(($3 + 200)) "$4"; }
# bar ID X Y LINK: a control bar 300 wide with its position bar, for object LINK.
bar() { printf '{"Kind": "MCI-Leiste", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": %d, "PositionBarShown": 1}}' \
    $1 $2 $3 $(($2 + 300)) $(($3 + 40)) $4; }
flc() { printf '{"Kind": "Animation", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"FileName": "E:\\\\anim_film.flc", "Options": "0x24"}}' \
    $1 $2 $3 $(($2 + 120)) $(($3 + 90)); }
gif() { printf '{"Kind": "ABP", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"FileName": "E:\\\\anim_kreis.gif", "Flags": "0x3000"}}' \
    $1 $2 $3 $(($2 + 60)) $(($3 + 60)); }
picture() { printf '{"Kind": "Grafik", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"Embed": {"Width": 80, "Height": 60, "Colors": ["0x2020E0", "0x20A020", "0xE02020", "0x20E0E0"]}}}' \
    $1 $2 $3 $(($2 + 80)) $(($3 + 60)); }
lines=""
for i in $(seq 1 80); do lines="$lines""Zeile $i des Dokuments\\\\par "; done
# doc ID X Y: an RTF document 280 x 200 with a long text and its scroll bar.
doc() { printf '{"Kind": "RTF-Dokument", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"Flags": "0x0182", "Margin": 0, "Text": "{\\\\rtf1\\\\ansi\\\\fs24 %s}", "ScrollBar": {"ThumbStyle": 1, "ArrowStyle": 1, "BarColor": "0xC0C0C0"}}}' \
    $1 $2 $3 $(($2 + 280)) $(($3 + 200)) "$lines"; }
# button ID SLOT CAPTION ACTION...: a button in the bottom row (slot 0 to 8).
button() {
    local id=$1 x=$((10 + $2 * 68)) caption=$3
    shift 3
    local actions
    actions=$(IFS=,; echo "$*")
    printf '{"Kind": "Schalter", "Id": %d, "Rect": [%d, 400, %d, 436], "data": {"Caption": "%s", "actions": [%s]}}' \
        $id $x $((x + 64)) "$caption" "$actions"
}
go() { printf '{"Code": 11, "Param": %d, "Enabled": true}' $1; }
act() { printf '{"Code": %d, "TargetId": %d, "Enabled": true}' $1 $2; }
switch_to() { printf '{"Code": 21, "Text1": "E:\\\\%s", "Enabled": true}' $1; }
# page ID COLOUR [TRANSITION MS]: a page's head; the objects follow, then "]}".
page() {
    printf '{"PageId": %d, "Name": "S%d", "background": {"Kind": 2, "Color1": "%s"}' $1 $1 $2
    [ -n "${3:-}" ] && printf ', "info": {"Transition": %d, "Timing": {"TimeBase": 10, "Phases": [0, 0, 0, %d]}}' $3 $(($4 / 10))
    printf ', "objects": ['
}
# timed_page ID COLOUR TRANSITION: a page of 0.3 s with a transition of 0.2 s.
timed_page() {
    printf '{"PageId": %d, "Name": "S%d", "background": {"Kind": 2, "Color1": "%s"}' $1 $1 $2
    printf ', "info": {"Transition": %d, "Timing": {"TimeBase": 100, "Phases": [1, 1, 0, 2]}}, "objects": [' $3
}
# book NAME TITLE FLAGS: the book's head; pages follow, then "]}".
book_head() {
    printf '{"options": {"Title": "%s", "Flags": "%s", "ExitKeys": 2, "Rect": [0, 0, 640, 480], "InfoText": "Sturm"},\n "pages": [\n' "$1" "$2"
}
nav() {  # the page buttons &1 .. &N
    local n=$1 i
    for i in $(seq 1 $n); do button $((90 + i)) $((i - 1)) "&$i" "$(go $i)"; [ $i -lt $n ] && echo ,; done
}

# Medien: video, WAV and bar; an HTML page with an MP3; a document, FLC and MIDI;
# pictures and a GIF. &B switches to "Dokumente".
{
    book_head Medien 0x108A
    page 1 0xC0C0C0; video 10 20 20; echo ,; sound 11 200 20 medien_ton.wav; echo ,; bar 12 20 150 10; echo ,
    button 20 4 "&Play" "$(act 0 10)" "$(act 0 11)"; echo ,; button 21 5 "&Stop" "$(act 1 10)" "$(act 1 11)"; echo ,
    button 22 6 "&Buch" "$(switch_to dokumente)"; echo ,; nav 4; echo ']},'
    page 2 0xC08040 2 300; html 30 20 20 web_eins.html; echo ,; mp3 31 340 20; echo ,; nav 4; echo ']},'
    page 3 0x40A040 13 400; doc 40 20 20; echo ,; flc 41 320 20; echo ,; sound 42 460 20 medien_lied.mid; echo ,
    button 43 4 "&Info" '{"Code": 9, "Enabled": true}'; echo ,; nav 4; echo ']},'
    page 4 0x80C0E0; picture 50 20 20; echo ,; gif 51 120 20; echo ,; mp3 52 220 20; echo ,
    button 53 4 "&Nachricht" '{"Code": 39, "Folder1": "Titel", "Folder2": "Eine Nachricht", "Enabled": true}'; echo ,
    nav 4; echo ']}]}'
} > "$work/medien.json"
# Dokumente: documents with scroll bars, an HTML page, a video with its bar,
# a printed document. &B switches to "Medien".
{
    book_head Dokumente 0x100A
    page 1 0xE0E0E0; doc 10 20 20; echo ,; doc 11 320 20; echo ,; sound 12 20 230 medien_lied.mid; echo ,
    button 20 4 "&Buch" "$(switch_to medien)"; echo ,; button 21 5 "&Drucken" "$(act 23 10)"; echo ,; nav 3; echo ']},'
    page 2 0x4080C0; html 30 20 20 web_zwei.html; echo ,; sound 31 340 20 medien_ton.wav; echo ,
    button 32 4 "&Buch" "$(switch_to medien)"; echo ,; nav 3; echo ']},'
    page 3 0xA0A040; video 40 20 20; echo ,; bar 41 20 150 40; echo ,; doc 42 340 20; echo ,
    button 43 4 "&Zur\u00fcck" '{"Code": 29, "Enabled": true}'; echo ,; nav 3; echo ']}]}'
} > "$work/dokumente.json"
# Zeit: pages that advance by themselves every 0.3 s with transitions, in a
# loop, with a sizing frame; media and an HTML page among them.
{
    book_head Zeit 0x138E
    timed_page 1 0xC0C0C0 2; video 10 20 20; echo ,; sound 11 200 20 medien_ton.wav; echo ,; nav 3; echo ']},'
    timed_page 2 0xC08040 5; html 20 20 20 web_eins.html; echo ,; mp3 21 340 20; echo ,; nav 3; echo ']},'
    timed_page 3 0x40A040 17; flc 30 20 20; echo ,; gif 31 200 20; echo ,; sound 32 300 20 medien_lied.mid; echo ,
    nav 3; echo ']}]}'
} > "$work/zeit.json"
# Bilder: pictures, animations, the picture window and relative pages.
{
    book_head Bilder 0x108A
    page 1 0xD0D0F0; picture 10 20 20; echo ,; flc 11 120 20; echo ,; gif 12 260 20; echo ,
    button 13 3 "&Zeigen" "$(act 25 10)"; echo ,
    button 14 4 "&Vor" '{"Code": 10, "Param": 1, "Enabled": true}'; echo ,; nav 3; echo ']},'
    page 2 0xF0D0D0 21 300; html 20 20 20 web_zwei.html; echo ,; sound 21 340 20 medien_ton.wav; echo ,
    button 22 3 "&Vor" '{"Code": 10, "Param": 1, "Enabled": true}'; echo ,
    button 23 4 "&Zur\u00fcck" '{"Code": 29, "Enabled": true}'; echo ,; nav 3; echo ']},'
    page 3 0xD0F0D0 14 300; video 30 20 20; echo ,; bar 31 20 150 30; echo ,; picture 32 340 20; echo ,
    button 33 3 "&Aus" "$(act 17 32)"; echo ,; button 34 4 "&Ein" "$(act 18 32)"; echo ,; nav 3; echo ']}]}'
} > "$work/bilder.json"
# Kopie: an HTML page with a video, whose &Kopieren copies the folder
# "quelle" (with its subfolders) to a target asked for; page 2 plain.
{
    book_head Kopie 0x100A
    page 1 0xC0C0C0; html 10 20 20 web_eins.html; echo ,; video 11 340 20; echo ,
    button 12 4 "&Kopieren" '{"Code": 16, "Text1": "E:\\quelle", "Text2": "C:\\ziel", "Flags": 4, "Enabled": true}'; echo ,
    nav 2; echo ']},'
    page 2 0xC08040; sound 20 20 20 medien_ton.wav; echo ,; nav 2; echo ']}]}'
} > "$work/kopie.json"
for b in medien dokumente zeit bilder kopie; do make_book "$zqvmake" "$work/$b.json" "$work/$b.zqv"; done

if [ "$part" = copy ]; then
    # 20 folders of 1,000 files, each holding its own name.
    "$XVFB_PY" - "$work/quelle" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(20):
    folder = os.path.join(root, "teil%02d" % d)
    os.makedirs(folder)
    for f in range(1000):
        name = "datei%04d.txt" % f
        with open(os.path.join(folder, name), "w") as out:
            out.write("teil%02d/%s\n" % (d, name) * (1 + f % 7))
PY
fi

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The 640 x 480 page lies at (192, 144): its background at page (630, 470).
page_at() { probe 822 614; }
# start BOOK TITLE COLOUR: the player on BOOK ($pid, its standard error in
# $out/run$runs.err, its trace in $out/run$runs.trace), its frame ($win)
# focused, until the page shows COLOUR.
runs=0
start() {
    runs=$((runs + 1))
    QMV_TRACE="$out/run$runs.trace" "$program" "$1" 2>"$out/run$runs.err" & pid=$!
    focus_window "^$2\$"
    until_is 822 614 "$3"
}
# result TEXT: one line of the findings.
result() { echo "$*" >> "$out/results"; echo "$*"; }
# ended NAME: waits for the player ($pid) and records its exit status.
ended() {
    ( sleep "$wait_seconds"; kill "$pid" 2>/dev/null ) & local guard=$!
    wait "$pid"; local code=$?
    kill $guard 2>/dev/null; wait $guard 2>/dev/null
    result "exit $1: $code"
}
# windows: the ids of the player's visible windows.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort | tr '\n' ' '; }
# focus_player: the input focus on the player's topmost window, as a window
# manager or a user's click gives it (without a window manager, a window that
# closes leaves the focus to the window under the pointer).
focus_player() {
    local w
    w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1)
    [ -n "$w" ] && xdotool windowfocus "$w" 2>/dev/null
}
# end_by_user NAME: Esc, one at a time, until the player ends (ten at most);
# each must close a window of the player or end it.
end_by_user() {
    local before after tries code name
    for tries in $(seq 1 10); do
        kill -0 "$pid" 2>/dev/null || break
        before=$(windows)
        # No window left: the player is on its way out.
        [ -n "$before" ] || break
        # A user presses Esc in the window in front.
        focus_player
        name=$(xdotool getwindowfocus getwindowname 2>/dev/null)
        xdotool key Escape
        local end=$((SECONDS + $(scaled 10)))
        while kill -0 "$pid" 2>/dev/null && [ "$(windows)" = "$before" ] && [ $SECONDS -lt $end ]; do sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null && [ "$(windows)" = "$before" ]; then
            result "esc $1: Esc $tries in \"$name\" changed nothing"
        else
            echo "esc $1: Esc $tries in \"$name\""
        fi
    done
    if kill -0 "$pid" 2>/dev/null && [ -n "$(windows)" ]; then
        result "esc $1: still running after ten Esc"
        "$py" "$XWAIT" close "$win"
    fi
    ended "$1"
}

case "$STORM_PART" in
copy)
    start "$out/kopie.zqv" Kopie "#C0C0C0"
    count() { find "$QMV_DRIVE_C/$1" -type f 2>/dev/null | wc -l; }
    dialogs() { xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | wc -l; }
    until_dialogs() {
        local end=$((SECONDS + wait_seconds))
        until [ "$(dialogs)" = "$1" ]; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
    }
    for target in abbruch ganz; do
        for try in 1 2 3; do xdotool key alt+k; until_dialogs 1 && break; done
        xdotool key ctrl+a; xdotool type --delay 20 "C:\\$target"; xdotool key Return
        end=$((SECONDS + $(scaled 240)))
        if [ $target = abbruch ]; then
            # Cancelled (Esc in the copy window) once the first thousand files are there.
            while [ "$(count abbruch)" -lt 1000 ] && [ $SECONDS -lt $end ]; do sleep 0.05; done
            xdotool key Escape
        else
            while [ "$(count ganz)" -lt 20000 ] && [ $SECONDS -lt $end ]; do sleep 0.2; done
        fi
        # The copy window goes.
        while [ "$(dialogs)" != 0 ] && [ $SECONDS -lt $end ]; do sleep 0.2; done
        result "copy $target: $(count $target) files, dialogs $(dialogs)"
        focus_player
    done
    # The HTML page is left; the second page takes its key.
    qmvrun_key_from alt+2 822 614 "#C0C0C0" "#4080C0" && result "copy: page 2 after the copies"
    focus_player
    qmvrun_quit $pid
    ended copy
    ;;
switch)
    start "$out/medien.zqv" Medien "#C0C0C0"
    for round in $(seq 1 10); do
        # From page 1 (video, WAV) and from the HTML page: six switches.
        xdotool key --delay 60 alt+b alt+b alt+2 alt+b alt+b alt+b alt+b
        xdotool key --delay 200 alt+1 alt+b alt+b
        kill -0 $pid 2>/dev/null || break
        echo "switch round $round: up"
    done
    kill -0 $pid 2>/dev/null && result "switch: up after ten rounds"
    # Whichever book shows, its page 1 comes and then "Dokumente" on Alt+B.
    focus_player
    for try in 1 2 3; do
        xdotool key alt+1
        for i in $(seq 1 $(scaled 50)); do
            c=$(page_at)
            [ "$c" = "#C0C0C0" ] || [ "$c" = "#E0E0E0" ] && break 2
            sleep 0.1
        done
    done
    if [ "$c" = "#E0E0E0" ]; then qmvrun_key_from alt+b 822 614 "#E0E0E0" "#C0C0C0"; fi
    qmvrun_key_from alt+b 822 614 "#C0C0C0" "#E0E0E0" && result "switch: a switch on its key afterwards"
    focus_player
    qmvrun_quit $pid
    ended switch
    ;;
seek)
    start "$out/medien.zqv" Medien "#C0C0C0"
    # The bar lies at page (20, 150), 300 x 40: screen x 212..512, y 294..334.
    for round in $(seq 1 8); do
        for i in $(seq 1 15); do
            x=$((214 + RANDOM % 296)); y=$((296 + RANDOM % 36))
            case $((RANDOM % 3)) in
            0) xdotool mousemove $x $y click 1 ;;
            1) xdotool mousemove $x $y mousedown 1 mousemove $((214 + RANDOM % 296)) $y \
                   mousemove $((214 + RANDOM % 296)) $y mouseup 1 ;;
            2) xdotool key --delay 30 alt+p alt+s alt+p ;;
            esac
        done
        # Page 3: its document's scroll bar (page x 284..300, y 20..220)
        # dragged while the MIDI and the FLC play; then page 1 again.
        qmvrun_key_from alt+3 822 614 "#C0C0C0" "#40A040"
        for i in $(seq 1 6); do
            xdotool mousemove 484 $((170 + RANDOM % 190)) mousedown 1 mousemove 484 $((170 + RANDOM % 190)) \
                mousemove 484 $((170 + RANDOM % 190)) mouseup 1
            xdotool mousemove 484 168 click 1 mousemove 484 360 click 1
        done
        qmvrun_key_from alt+2 822 614 "#40A040" "#4080C0"
        qmvrun_key_from alt+1 822 614 "#4080C0" "#C0C0C0"
        kill -0 $pid 2>/dev/null || break
        echo "seek round $round: up"
    done
    kill -0 $pid 2>/dev/null && result "seek: up after eight rounds"
    qmvrun_key_from alt+4 822 614 "#C0C0C0" "#E0C080" && result "seek: page 4 on its key afterwards"
    focus_player
    qmvrun_quit $pid
    ended seek
    ;;
resize)
    start "$out/zeit.zqv" Zeit "#C0C0C0"
    for i in $(seq 1 200); do
        xdotool windowsize "$win" $((200 + RANDOM % 800)) $((150 + RANDOM % 600)) 2>/dev/null
        [ $((i % 5)) -eq 0 ] && xdotool windowmove "$win" $((RANDOM % 300)) $((RANDOM % 200)) 2>/dev/null
        [ $((i % 20)) -eq 0 ] && { kill -0 $pid 2>/dev/null || break; echo "resize $i: up"; }
        sleep 0.02
    done
    kill -0 $pid 2>/dev/null && result "resize: up after 200 resizes"
    # Back to the page's size and place: its pages show whole again.
    xdotool windowsize "$win" 640 480 windowmove "$win" 192 144 2>/dev/null
    for c in "#C0C0C0" "#4080C0" "#40A040"; do until_is 822 614 "$c" || break; done && result "resize: the pages go on"
    focus_player
    qmvrun_quit $pid
    ended resize
    ;;
mash)
    keys=(Right Left Up Down Next Prior Home End Tab shift+Tab space Return BackSpace w i
          alt+1 alt+2 alt+3 alt+4 alt+b alt+p alt+s alt+i alt+n alt+d alt+z alt+v alt+a alt+e ctrl+p ctrl+c F1)
    for b in "medien Medien #C0C0C0" "dokumente Dokumente #E0E0E0" "zeit Zeit #C0C0C0" \
             "bilder Bilder #F0D0D0" "kopie Kopie #C0C0C0"; do
        set -- $b
        start "$out/$1.zqv" "$2" "$3"
        end=$((SECONDS + QMV_MASH_SECONDS))
        n=0 last=""
        while [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do
            k=${keys[$((RANDOM % ${#keys[@]}))]}
            xdotool key "$k" 2>/dev/null
            n=$((n + 1))
            case $((RANDOM % 6)) in
            0) xdotool mousemove $((192 + RANDOM % 640)) $((144 + RANDOM % 480)) click 1; k="$k click" ;;
            1) focus_player ;;
            esac
            last="$(echo "$last" | tail -4)"$'\n'"$k"
            sleep 0.0$((RANDOM % 8))
        done
        # No key of the set ends a book (their exit key is Esc alone, and no
        # window manager closes a window here): a player gone names its way out.
        if kill -0 $pid 2>/dev/null; then result "mash $1: up after $n keys"
        else result "mash $1: gone during the mash after $n keys (the last: $(echo $last);" \
            "its trace ends: $(tail -5 "$out/run$runs.trace" 2>/dev/null | paste -sd '|'))"; fi
        end_by_user "$1"
    done
    ;;
esac
echo "$runs" > "$out/runs"
echo done > "$out/done"
INNER
XVFB_SECONDS=$((QMV_MASH_SECONDS * 5 + 400)) xvfb_run_inner done "$program" "$work" "$work"

cat "$work/results"
has() { grep -qxF "$1" "$work/results" && echo yes || echo no; }
case "$part" in
copy)
    partial=$(sed -n 's/^copy abbruch: \([0-9]*\) files.*/\1/p' "$work/results")
    expect_eq "copy: the cancelled copy stopped part way" "$([ -n "$partial" ] && [ "$partial" -ge 1000 ] &&
        [ "$partial" -lt 20000 ] && echo yes || echo "no ($partial)")" yes
    # Every file the cancelled copy left is whole and has its source's name.
    bad=$("$XVFB_PY" - "$work/quelle" "$work/c/abbruch" <<'PY'
import filecmp, os, sys
source, copy = sys.argv[1:3]
bad = 0
for folder, _, files in os.walk(copy):
    for name in files:
        rel = os.path.relpath(os.path.join(folder, name), copy)
        mine = os.path.join(source, rel)
        if not os.path.isfile(mine) or not filecmp.cmp(mine, os.path.join(copy, rel), shallow=False):
            bad += 1
print(bad)
PY
)
    expect_eq "copy: every file of the cancelled copy whole" "$bad" 0
    expect_eq "copy: the whole copy equals its source" "$(diff -r -q "$work/quelle" "$work/c/ganz" >/dev/null && echo same)" same
    expect_eq "copy: the copy window closed each time" "$(grep -c 'dialogs 0$' "$work/results")" 2
    expect_eq "copy: the HTML page left afterwards" "$(has "copy: page 2 after the copies")" yes
    ;;
switch)
    expect_eq "switch: up through sixty book switches" "$(has "switch: up after ten rounds")" yes
    expect_eq "switch: the book shown takes its keys" "$(has "switch: a switch on its key afterwards")" yes ;;
seek)
    expect_eq "seek: up through the seeks and drags" "$(has "seek: up after eight rounds")" yes
    expect_eq "seek: the page takes its keys" "$(has "seek: page 4 on its key afterwards")" yes ;;
resize)
    expect_eq "resize: up through 200 resizes" "$(has "resize: up after 200 resizes")" yes
    expect_eq "resize: the pages go on" "$(has "resize: the pages go on")" yes ;;
mash)
    expect_eq "mash: five books up through the mash" "$(grep -c '^mash .*: up after' "$work/results")" 5
    expect_eq "mash: every Esc closed a window or ended the player" "$(grep -c '^esc ' "$work/results")" 0 ;;
esac
expect_eq "every run ended by the user with 0" "$(grep '^exit ' "$work/results" | grep -vc ': 0$')" 0
expect_eq "runs judged" "$(grep -c '^exit ' "$work/results")" "$(cat "$work/runs" 2>/dev/null)"
reports=$(grep -l -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer' "$work"/run*.err 2>/dev/null)
expect_eq "no sanitizer report" "$reports" ""
for f in $reports; do echo "--- $f"; head -60 "$f"; done
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
