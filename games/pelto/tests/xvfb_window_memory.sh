#!/bin/bash
# Pelto under a limit of its address space (ulimit -v) when the memory for its
# window's picture cannot be had at the first painting (a library preloaded
# into it refuses that memory, as a used-up address space does), under Xvfb.
# Rows: both editions, the picture shared with the X server and the picture Qt
# then takes from its own memory both refused: the program ends at once with
# one line naming the cause and the limit (exit 6), instead of showing a black
# window for ever (Qt painted nothing without the picture); the shared
# picture alone refused: Qt takes its own memory, the window is painted and the
# program lives on (SIGTERM ends it, exit 0), no line.
# Exits 77 (skipped) when Xvfb or the X tools are missing, and for a sanitized
# build, whose allocator the preloaded library cannot stand in for.
set -u
en="$1"; de="$2"; shim="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$en"
[ -x "$de" ] || { echo "program missing: $de"; exit 1; }
[ -f "$shim" ] || { echo "library missing: $shim"; exit 1; }
skip_sanitized "$en"
private_font_cache
export QMV_LIMIT=4000000 SHIM="$shim"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
en="$1"; de="$2"; out="$3"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
# row NAME PROGRAM MODE: the program under the limit with the window's memory refused (MODE)
row() {
    ( ulimit -v "$QMV_LIMIT" && QMV_FAIL_WINDOW_MEMORY="$3" LD_PRELOAD="$SHIM" exec "$2" ) 2>"$out/err-$1" & pid=$!
    if [ "$3" = all ]; then
        wait_exit $pid "$out/exit-$1"
    else
        # the window, painted: its left panel is not black
        if win=$(wait_window '^Pelto 2000$'); then
            eval "$(client_geometry "$win")"
            until_probe_not $((X + 60)) $((Y + 200)) "#000000" && echo painted > "$out/painted-$1"
            import -window root "$out/$1.png"
        fi
        _ended $pid || echo yes > "$out/alive-$1"
        end_program $pid
        wait $pid; echo $? > "$out/exit-$1"
    fi
}
row de-all "$de" all
row en-all "$en" all
row de-shared "$de" shared
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 240 1024x768x24 "$work/inner.sh" "$en" "$de" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog"; exit 1; }

line() { grep -v '^$' "$work/err-$1" | grep -v '^qt\.qpa\.xcb: failed to mmap segment' | grep -v 'XDG_RUNTIME_DIR' | tail -1; }
expect_eq "German: the window's memory refused ends Pelto with exit 6" "$(cat "$work/exit-de-all")" 6
expect_eq "German: its line names the cause and the limit" "$(line de-all)" \
    "Pelto 2000: nicht genug Speicher: kein Speicher für das Bild eines Fensters; der Adressraum ist auf $QMV_LIMIT KiB begrenzt (ulimit -v)"
expect_eq "English: the window's memory refused ends Pelto with exit 6" "$(cat "$work/exit-en-all")" 6
expect_eq "English: its line names the cause and the limit" "$(line en-all)" \
    "Pelto 2000: out of memory: no memory for the picture of a window; the address space is limited to $QMV_LIMIT KiB (ulimit -v)"
expect_eq "the shared picture alone refused: the window is painted" "$(cat "$work/painted-de-shared" 2>/dev/null)" painted
expect_eq "the shared picture alone refused: Pelto lives on" "$(cat "$work/alive-de-shared" 2>/dev/null)" yes
expect_eq "the shared picture alone refused: SIGTERM ends Pelto, exit 0" "$(cat "$work/exit-de-shared")" 0
expect_eq "the shared picture alone refused: no line about memory" "$(grep -c 'Speicher' "$work/err-de-shared")" 0
[ $fail = 0 ] || for r in de-all en-all de-shared; do echo "stderr of $r:"; head -5 "$work/err-$r"; done
exit $fail
