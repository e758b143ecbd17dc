#!/usr/bin/env bash
# Checks the Windows setup as a technician meets it, under wine in a fresh prefix: installs it
# silently, starts the installed window on an Xvfb display with the real windows platform plugin,
# connects it through the "Modbus TCP" tab to the Linux controller simulator by clicking as a user
# would, and sees in the simulator's traffic log the identity and status reads coming from it. A
# second setup started while the window runs must refuse (exit 2) and overwrite nothing. Then it
# uninstalls silently and checks that the program folder and the uninstall entry are gone.
#   windows-setup-check.sh [--shot docs/window-windows.png]
# Needs dist/korvante-modbus-master-*-setup.exe (scripts/windows-package.sh) and build/'s simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/window-drive.sh
shot=""
[ "${1:-}" = "--shot" ] && shot=${2:?picture path}
bash scripts/install-packages.sh wine wine64 xvfb xauth xdotool imagemagick bc
setup=$(ls -t dist/korvante-modbus-master-*-setup.exe | head -1)
sim=$root/build/tools/controller-sim/controller-sim
[ -x "$sim" ] || { echo "no controller simulator at $sim (scripts/build.sh)" >&2; exit 1; }

work=$root/build-windows/setup-check
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
# The display comes first: wine's desktop process, started with the prefix, keeps the display it found.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
wineboot --init >/dev/null 2>&1
program_dir="$WINEPREFIX/drive_c/Program Files/KORVANTE/Modbus-Master"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANTE Modbus-Master'

echo "== install $(basename "$setup") silently"
wine "$setup" /S
test -f "$program_dir/KorvanteModbusMaster.exe"
test -f "$program_dir/kmm.exe"
test -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVANTE Modbus-Master.lnk"
wine reg query "$uninstall_key" /v QuietUninstallString | grep -q 'uninstall.exe" /S'
wine "$program_dir/kmm.exe" --version | grep -q '^kmm '

echo "== the installed window against the simulator"
"$sim" --tcp 0 --slave 2 --log "$work/sim.log" >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$work/sim.out" && break; sleep 0.1; done
port=$(grep -m1 '^listening on' "$work/sim.out" | sed 's/.*://')
started=$(date +%s.%N)
wine "$program_dir/KorvanteModbusMaster.exe" --host 127.0.0.1 --tcp-port "$port" >"$work/window.out" 2>&1 &
pids+=($!)
window=$(window_wait 60) || { echo "the installed window did not appear" >&2; cat "$work/window.out" >&2; exit 1; }
echo "window shown after $(echo "$(date +%s.%N) - $started" | bc) s"

wait_for_reads() {
  for _ in $(seq 200); do [ "$(sim_requests "$work/sim.log" "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  return 1
}
sleep 2
window_connect_tcp "$window"
identity='00 00 00 06 02 03 00 01 00 0C'
status_read='00 00 00 06 02 03 00 19 00 2B'
wait_for_reads "$identity" 2 || { echo "no identity read from the installed window" >&2; tail "$work/sim.log" >&2; exit 1; }
wait_for_reads "$status_read" 3 || { echo "no status reads from the installed window" >&2; tail "$work/sim.log" >&2; exit 1; }
echo "simulator saw $(sim_requests "$work/sim.log" "$identity") identity and $(sim_requests "$work/sim.log" "$status_read") status reads"
if [ -n "$shot" ]; then
  sleep 1
  import -window "$window" "$shot"
  echo "picture in $shot"
fi

echo "== a second setup while the window runs"
before=$(stat -c %Y "$program_dir/KorvanteModbusMaster.exe")
status=0
wine "$setup" /S || status=$?
[ "$status" -eq 2 ] || { echo "the setup ran over a running program (exit $status)" >&2; exit 1; }
[ "$(stat -c %Y "$program_dir/KorvanteModbusMaster.exe")" = "$before" ]

echo "== uninstall silently"
xdotool windowclose "$window" 2>/dev/null || true
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
pids=()
wineserver -w
wine "$program_dir/uninstall.exe" /S
# The uninstaller runs from a copy of itself and returns at once.
for _ in $(seq 300); do [ ! -e "$program_dir" ] && break; sleep 0.1; done
test ! -e "$program_dir"
! wine reg query "$uninstall_key" >/dev/null 2>&1
test ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVANTE Modbus-Master.lnk"
wine reg query 'HKCU\Software\KORVANTE\Modbus-Master\tcp' /v port >/dev/null  # remembered choices stay
echo "windows setup check passed"
