#!/bin/bash
# A signal in the first moments of a program, before it could run its close.
# The moments are made certain by stopping the X server (SIGSTOP):
# - "check": stopped before the start; the signal once the program has opened
#   its connection (its display check waits for the server's answer);
# - "toolkit": stopped as soon as the program opens its second connection (the
#   toolkit's, while its application object is made; the check's is held);
# and one moment as it comes, the server running:
# - "running": the signal as soon as the second connection is open;
# and "help": --help into a full pipe, the signal while it waits in its write
#   (every program is ended by the signal there: a help cut short is no success).
# The server goes on after the signal. A program that takes SIGTERM, SIGHUP and
# SIGINT as a close (close:PROGRAM) exits 0 at every moment; one that leaves
# them their default (killed:PROGRAM) is ended by the signal (128 + its number).
# Each program once per moment with SIGTERM; the closing ones with SIGHUP and
# SIGINT at "check" too. Usage: xvfb_early_signal_check.sh BOOK WAY:PROGRAM...
# (QMVRUN gets BOOK). Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
book="$1"
shift
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
xvfb_setup "${1#*:}" "$book"
# the programs reach the X display whatever the caller set (ctest: offscreen)
unset QT_QPA_PLATFORM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
trap 'kill -CONT $xpid 2>/dev/null; kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
until_ok -- test -s "$work/display" || { echo "Xvfb gave no display"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# sockets PID N [STOP]: the process PID waits stopped before its exec (see
# run); once this watch runs it goes on, and the watch waits until it has
# opened N sockets (polled every half millisecond, so that the server is
# stopped within the toolkit's start), then sends SIGSTOP to the process STOP,
# if given. Fails when the process ends first or at the deadline (30 s, scaled).
sockets() {
    "$XVFB_PY" - "$1" "$2" "${3:-0}" "$(scaled 30)" <<'PY'
import os, signal, sys, time
pid, want, stop, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
end = time.monotonic() + seconds
# (a watch that began late would miss the check's connection, closed once the
# toolkit's is made, and wait for a second socket until the deadline)
def state():
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]
try:
    while state() != "T":
        if time.monotonic() > end:
            sys.exit(1)
        time.sleep(0.0005)
except OSError:
    sys.exit(1)
os.kill(int(pid), signal.SIGCONT)
seen = set()
while len(seen) < want:
    if time.monotonic() > end:
        sys.exit(1)
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        sys.exit(1)
    for name in names:
        try:
            link = os.readlink(f"/proc/{pid}/fd/{name}")
        except OSError:
            continue
        if link.startswith("socket:"):
            seen.add(link)
    time.sleep(0.0005)
if stop:
    os.kill(stop, signal.SIGSTOP)
PY
}

# help_run NAME PROGRAM: "NAME help TERM EXIT" into $work/runs: --help into a
# full pipe, SIGTERM once the program waits in its write (an answer cut short
# is no success: the signal ends it as the system does).
help_run() {
    local code
    code=$("$XVFB_PY" - "$2" "$(scaled 30)" <<'PY'
import fcntl, os, signal, subprocess, sys, time
r, w = os.pipe()
fcntl.fcntl(w, fcntl.F_SETFL, os.O_NONBLOCK)
try:
    while True:
        os.write(w, b"x" * 4096)
except BlockingIOError:
    pass
try:
    while True:
        os.write(w, b"x")
except BlockingIOError:
    pass
fcntl.fcntl(w, fcntl.F_SETFL, 0)
default = lambda: [signal.signal(s, signal.SIG_DFL) for s in (signal.SIGTERM, signal.SIGINT)]
p = subprocess.Popen([sys.argv[1], "--help"], stdout=w, stderr=subprocess.DEVNULL, preexec_fn=default)
os.close(w)
end = time.monotonic() + int(sys.argv[2])
while p.poll() is None and time.monotonic() < end:
    try:
        # (pipe_write, anon_pipe_write or an older kernel's pipe_wait)
        chan = open(f"/proc/{p.pid}/wchan").read()
        if "pipe_write" in chan or chan == "pipe_wait":
            break
    except OSError:
        break
    time.sleep(0.01)
p.send_signal(signal.SIGTERM)
try:
    code = p.wait(int(sys.argv[2]))
except subprocess.TimeoutExpired:
    p.kill()
    p.wait()
    code = "hung"
print(128 - code if isinstance(code, int) and code < 0 else code)
PY
)
    echo "$1 help TERM $code" >> "$work/runs"
}

# run NAME PROGRAM MOMENT SIGNAL: "NAME MOMENT SIGNAL EXIT" into $work/runs
# (EXIT "hung" when the program did not end after the signal).
run() {
    local name=$1 program=$2 moment=$3 sig=$4 pid code
    local args=()
    [ "$name" != QMVRUN ] || args=("$book")
    [ "$moment" != check ] || kill -STOP $xpid
    # (a command a script starts in the background ignores SIGINT: the program
    # gets it back; it starts once the watch runs, which sends SIGCONT)
    bash -c 'kill -STOP $$; exec env --default-signal=INT "$@"' run "$program" "${args[@]}" >>"$work/$name.log" 2>&1 &
    pid=$!
    case $moment in
    check) sockets $pid 1 ;;
    toolkit) sockets $pid 2 $xpid ;;
    running) sockets $pid 2 ;;
    esac || echo "$name $moment $sig: ended before its connection" >> "$work/log"
    kill -"$sig" $pid
    kill -CONT $xpid $pid 2>/dev/null
    if until_ok -- _ended $pid; then
        wait $pid; code=$?
    else
        kill -KILL $pid; wait $pid; code=hung
    fi
    echo "$name $moment $sig $code" >> "$work/runs"
}

declare -A expected
for entry in "$@"; do
    way=${entry%%:*}; program=${entry#*:}; name=$(basename "$program")
    for moment in check toolkit running; do
        [ "$way" = close ] || [ "$moment" != running ] || continue
        run "$name" "$program" $moment TERM
        expected["$name $moment TERM"]=$([ "$way" = close ] && echo 0 || echo 143)
    done
    help_run "$name" "$program"
    expected["$name help TERM"]=143
    if [ "$way" = close ]; then
        for sig in HUP INT; do
            run "$name" "$program" check $sig
            expected["$name check $sig"]=0
        done
    fi
done

mapfile -t rows < <(printf '%s\n' "${!expected[@]}" | sort)
for row in "${rows[@]}"; do
    want=${expected[$row]}
    expect_eq "$row: $([ "$want" = 0 ] && echo "exit 0" || echo "ended by the signal")" \
        "$(grep "^$row " "$work/runs" | cut -d' ' -f4)" "$want"
done
[ $fail = 0 ] || { cat "$work/log" 2>/dev/null; tail -n 3 "$work"/*.log; }
exit $fail
