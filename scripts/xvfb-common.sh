# Sourced by the end-to-end checks that run a program under Xvfb.
# xvfb_setup PROGRAM [FILE]: exits 77 (skipped) when Xvfb or the X tools are
# missing, 1 when the program or file is missing; makes $work (removed at exit)
# and points HOME and the XDG folders into it, with the null sound sink.
xvfb_setup() {
    for tool in xvfb-run Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
    done
    [ -x "$1" ] || { echo "program missing: $1"; exit 1; }
    [ -z "${2:-}" ] || [ -f "$2" ] || { echo "file missing: $2"; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home" QMV_AUDIO=null
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME"
}

fail=0
# pixel FILE X Y: "r,g,b" of one screen pixel.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# colours FILE X Y W H: how many different colours a rectangle holds.
colours() { convert "$1" -crop "$4x$5+$2+$3" +repage -unique-colors -format "%w" info:; }
expect_eq() { if [ "$2" != "$3" ]; then echo "FAIL $1: got $2, want $3"; fail=1; else echo "ok $1"; fi; }
expect_gt() { if [ "$2" -le "$3" ]; then echo "FAIL $1: $2 not above $3"; fail=1; else echo "ok $1"; fi; }
