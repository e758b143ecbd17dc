#!/usr/bin/env bash
# The window on Windows (the installed setup under wine, real windows platform plugin) against the Linux
# build on the same machine, both on an Xvfb display against controller-sim over TCP: the time from the
# start to the window being mapped, and polling reads (answered requests) per second, as bench_window poll
# counts them, over SECONDS (default 20). The specified floor is 25 reads per second.
#   bench/windows-window-bench.sh [SECONDS]
# Needs dist/*-setup.exe (scripts/windows-package.sh) and build/ (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/window-drive.sh
bash scripts/install-packages.sh wine wine64 xvfb xauth xdotool bc
seconds=${1:-20}
setup=$(ls -t dist/korvante-modbus-master-*-setup.exe | head -1)
sim=$root/build/tools/controller-sim/controller-sim
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  [ -n "${KEEP_LOGS:-}" ] && cp "$work"/*.log "$KEEP_LOGS"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
wineboot --init >/dev/null 2>&1
wine "$setup" /S
installed="$WINEPREFIX/drive_c/Program Files/KORVANTE/Modbus-Master/KorvanteModbusMaster.exe"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# CPU seconds x 100 of the window's process; under wine the .exe runs in a process of its own that the
# wine loader started, found by its command line.
process_cpu() { # NAME PID
  local pid=$2
  [ "$1" = windows ] && pid=$(pgrep -f 'KorvanteModbusMaster\.exe' | head -1)
  awk '{print $14 + $15}' "/proc/$pid/stat"
}

measure() { # NAME COMMAND...
  local name=$1; shift
  local log=$work/$name.log
  "$sim" --tcp 0 --slave 2 --log "$log" >"$work/$name.out" 2>&1 &
  local sim_pid=$!
  pids+=($sim_pid)
  for _ in $(seq 100); do grep -q '^listening on' "$work/$name.out" && break; sleep 0.1; done
  local port
  port=$(grep -m1 '^listening on' "$work/$name.out" | sed 's/.*://')
  local t0 t1
  t0=$(date +%s.%N)
  "$@" --host 127.0.0.1 --tcp-port "$port" >/dev/null 2>&1 &
  local window_pid=$!
  pids+=($window_pid)
  local window
  window=$(window_wait 120)
  t1=$(date +%s.%N)
  sleep 2
  window_connect_tcp "$window"
  sleep 3
  local from to
  from=$(grep -c ' RX ' "$log")
  local cpu0 cpu1
  cpu0=$(process_cpu "$name" "$window_pid")
  sleep "$seconds"
  cpu1=$(process_cpu "$name" "$window_pid")
  to=$(grep -c ' RX ' "$log")
  printf '%-8s start to window mapped %5.2f s   polling %5.1f reads/s (%d in %d s), CPU %4.1f %% of one core\n' \
    "$name" "$(echo "$t1 - $t0" | bc)" "$(echo "($to - $from) / $seconds" | bc -l)" $((to - from)) "$seconds" \
    "$(echo "($cpu1 - $cpu0) / $seconds" | bc -l)"
  xdotool windowclose "$window" 2>/dev/null || true
  kill "$window_pid" "$sim_pid" 2>/dev/null || true
  sleep 1
}
measure linux "$root/build/src/window/KorvanteModbusMaster"
measure windows wine "$installed"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
