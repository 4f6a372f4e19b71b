#!/bin/bash
# Every program started with HOME unset, and with it empty, and the XDG folders
# unset: its files land in the home folder of the user's account entry, and
# nothing at the root of the file system. Each run has a mount namespace of its
# own in which the account's home is a scratch folder and "/" is read-only, so
# the run can neither touch the real home nor leave anything at "/".
# Arguments: NAME=PROGRAM for QMVRUN, Pelto, Quaderwerfer, Vialoid, Zapfblitz,
# Zirpolan, then BOOK. Exits 77 (skipped) without root, unshare or the X tools.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
six_programs "$@"
[ "$(id -u)" = 0 ] || { echo "skip: needs root for a mount namespace"; exit 77; }
game_need unshare getent
xvfb_setup "${bin[QMVRUN]}" "$book"
account_home=$(getent passwd "$(id -u)" | cut -d: -f6)
[ -d "$account_home" ] && [ "$account_home" != / ] || { echo "skip: the account's home $account_home is no folder"; exit 77; }
unshare --mount --propagation private true 2>/dev/null || { echo "skip: no mount namespace here"; exit 77; }

# What each program writes at its start, below the home (QMVRUN: Qt's cache
# of the page's drawing programs).
declare -A lands=(
    [QMVRUN]=".cache/qtshadercache-*"
    [Pelto]=".config/qmv/registry/HKEY_CURRENT_USER.reg"
    [Quaderwerfer]=".local/share/qmv/windows"
    [Vialoid]=".local/share/qmv/Vialoidi/config.dat"
    [Zapfblitz]=".local/share/qmv/Zapfblit/hiscore.res"
    [Zirpolan]=".local/share/qmv/windows"
)

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh RUN HOMEVALUE PROGRAM [ARGS...]: the program in its namespace, the
# account's home being RUN/home, until its first window shows.
set -u
run="$1" homevalue="$2" program="$3"
shift 3
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
mkdir -p "$run/home" "$run/tmp" "$run/runtime"
chmod 700 "$run/runtime"
if [ "$homevalue" = unset ]; then set -- env -u HOME "$program" "$@"; else set -- env HOME= "$program" "$@"; fi
unshare --mount --propagation private bash -c '
    run=$1
    mount --bind "$run" "$run" && mount --bind "$run/home" "$2" && mount -o remount,bind,ro / || exit 99
    shift 2
    exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME TMPDIR="$run/tmp" XDG_RUNTIME_DIR="$run/runtime" "$@"
' inner "$run" "$ACCOUNT_HOME" "$@" >"$run/log" 2>&1 & pid=$!
_up() { [ -n "$(xdotool search --onlyvisible --pid $pid 2>/dev/null)" ]; }
until_ok -- _up || { tail -5 "$run/log"; exit 1; }
# its files are written by now; a moment more for those after the first paint
sleep "$(scaled 2)"
kill $pid
wait $pid 2>/dev/null
exit 0
INNER
chmod +x "$work/inner.sh"
export ACCOUNT_HOME="$account_home"

for name in QMVRUN Pelto Quaderwerfer Vialoid Zapfblitz Zirpolan; do
    for homevalue in unset empty; do
        run="$work/$name-$homevalue"
        args=()
        [ "$name" = QMVRUN ] && args=("$book")
        xvfb_exec 120 1024x768x24 "$work/inner.sh" "$run" "$homevalue" "${bin[$name]}" "${args[@]}" \
            >"$work/$name-$homevalue.xlog" 2>&1 || { cat "$work/$name-$homevalue.xlog"; }
        expect_eq "$name, HOME $homevalue: its files in the account's home" \
            "$(compgen -G "$run/home/${lands[$name]}" >/dev/null && echo there)" there
        [ $fail = 0 ] || { find "$run/home" | head; tail -5 "$run/log"; }
    done
done
exit $fail
