#!/usr/bin/env bash
# Checks the Windows setup as a technician meets it, under wine in a fresh prefix: installs an
# older version silently, then this setup over it through its pages as a user would (Enter on
# each), which must remove what only the older version had and start nothing at the end. A folder
# outside Program Files must be refused. It starts the installed window on an Xvfb display with the
# real windows platform plugin, connects it through the "Modbus TCP" tab to the Linux controller
# simulator by clicking as a user would, and sees in the simulator's traffic log the identity and
# status reads coming from it. A second setup started while the window runs must refuse (exit 2)
# and overwrite nothing. Then it uninstalls silently and checks that the program folder and the
# uninstall entry are gone. Wine's diagnostics go to build-windows/setup-check/wine.log, shown on
# failure.
#   windows-setup-check.sh [--shot docs/window-windows.png]
# Needs dist/korvante-modbus-master-*-setup.exe (scripts/windows-package.sh) and build/'s simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/window-drive.sh
shot=""
[ "${1:-}" = "--shot" ] && shot=${2:?picture path}
bash scripts/install-packages.sh wine wine64 xvfb xauth xdotool imagemagick bc nsis socat openssl xxd
version=$(sed -n 's/^project(KorvanteModbusMaster VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$root/dist/korvante-modbus-master-$version-setup.exe
[ -f "$setup" ] || { echo "no $setup (scripts/windows-package.sh)" >&2; exit 1; }
sim=$root/build/tools/controller-sim/controller-sim
[ -x "$sim" ] || { echo "no controller simulator at $sim (scripts/build.sh)" >&2; exit 1; }

work=$root/build-windows/setup-check
rm -rf "$work"
mkdir -p "$work"
winelog=$work/wine.log
export WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all,err+all
pids=()
cleanup() {
  local status=$?
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  timeout 60 wineserver -k 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -s "$winelog" ]; then
    # The wineserver also lists its objects there at times: the error lines are what helps.
    echo "== wine's last 100 error lines (all it wrote: $winelog)" >&2
    grep -E ':err:|^wine: |^[^ ]+: wine: ' "$winelog" | tail -n 100 >&2 || true
  fi
}
trap cleanup EXIT
# Every wine call has a time limit; its diagnostics go to the log.
w() { timeout 300 wine "$@" 2>>"$winelog"; }

# The display comes first: wine's desktop process, started with the prefix, keeps the display it found.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
w wineboot --init >/dev/null
program_dir="$WINEPREFIX/drive_c/Program Files/KORVANTE/Modbus-Master"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVANTE Modbus-Master.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANTE Modbus-Master'
no_uninstall_entry() {
  if w reg query "$uninstall_key" >/dev/null; then
    echo "the uninstall entry is still there" >&2
    return 1
  fi
}

# Runs a setup with its pages, pressing Enter (each page's default button: Weiter, Annehmen,
# Installieren, Fertig stellen) whenever its window is there, until it ends; its exit status.
setup_by_pages() {
  timeout 300 wine "$1" 2>>"$winelog" &
  local setup_pid=$! id
  while kill -0 "$setup_pid" 2>/dev/null; do
    id=$(xdotool search --name 'Modbus-Master' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && xdotool windowfocus "$id" key Return 2>/dev/null || true
    sleep 0.3
  done
  wait "$setup_pid"
}
# The installed window's process (wine names it by its Windows path).
window_running() { pgrep -f 'Modbus-Master\\KorvanteModbusMaster\.exe' >/dev/null; }

echo "== an older version, then $(basename "$setup") over it through its pages"
old_stage=$work/old-stage
cp -r "$root/build-windows/stage" "$old_stage"
mkdir -p "$old_stage/plugins-alt"
echo "only in the older version" >"$old_stage/gone.txt"
echo "only in the older version" >"$old_stage/plugins-alt/gone.dll"
bash scripts/windows-package.sh --no-build --stage "$old_stage" --version 1.00 --out "$work/old-setup.exe" >/dev/null
only_new() {
  [ ! -e "$program_dir/gone.txt" ] && [ ! -e "$program_dir/plugins-alt" ] && [ -f "$program_dir/kmm.exe" ] \
    || { echo "the setup left files of the version it replaced ($1)" >&2; ls -R "$program_dir" >&2; exit 1; }
}
w "$work/old-setup.exe" /S
test -f "$program_dir/gone.txt"
test -f "$program_dir/plugins-alt/gone.dll"
w "$setup" /S
only_new "by the list of installed files"
# The older version once more without its list, as versions before the list were: its own
# uninstaller, which knows its files, removes them.
w "$work/old-setup.exe" /S
test -f "$program_dir/gone.txt"
rm "$program_dir/installed-files.txt"
setup_by_pages "$setup"
if window_running; then
  echo "the setup's last page started the program (with the setup's administrator rights)" >&2
  exit 1
fi
only_new "by the uninstaller of a version without the list"
test -f "$program_dir/KorvanteModbusMaster.exe"
test -f "$shortcut"
# The window loads Qt's OpenSSL backend from beside it, as kmm.exe does: installed and in the list.
for f in 'tls\qopensslbackend.dll' libssl-3-x64.dll libcrypto-3-x64.dll; do
  { test -f "$program_dir/${f//\\//}" && tr -d '\r' <"$program_dir/installed-files.txt" | grep -qxF "$f"; } \
    || { echo "the setup did not install $f (the window's TLS)" >&2; exit 1; }
done
w reg query "$uninstall_key" /v DisplayVersion | grep -q "$version"
w reg query "$uninstall_key" /v QuietUninstallString | grep -q 'uninstall.exe" /S'
w "$program_dir/kmm.exe" --version | grep -q '^kmm '

echo "== a folder outside Program Files is refused"
status=0
w "$setup" /S '/D=C:\Werkzeuge\KMM' || status=$?
[ "$status" -eq 3 ] || { echo "the setup took a folder outside Program Files (exit $status)" >&2; exit 1; }
test ! -e "$WINEPREFIX/drive_c/Werkzeuge/KMM/kmm.exe"

echo "== the installed window against the simulator"
"$sim" --tcp 0 --slave 2 --log "$work/sim.log" >"$work/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$work/sim.out" && break; sleep 0.1; done
port=$(grep -m1 '^listening on' "$work/sim.out" | sed 's/.*://')
started=$(date +%s.%N)
timeout 600 wine "$program_dir/KorvanteModbusMaster.exe" --host 127.0.0.1 --tcp-port "$port" >"$work/window.out" 2>>"$winelog" &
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

echo "== the installed kmm.exe over Modbus/TCP Security, on the setup's OpenSSL backend"
grep -q '^OpenSSL 3.0' "$program_dir/THIRD-PARTY-NOTICES.txt"
bash tests/support/make-test-pki.sh "$work/pki"
# A simulator of its own: the window holds the first one's connection.
"$sim" --tcp 0 --slave 2 >"$work/sim-tls.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on' "$work/sim-tls.out" && break; sleep 0.1; done
tls_sim_port=$(grep -m1 '^listening on' "$work/sim-tls.out" | sed 's/.*://')
tls_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "OPENSSL-LISTEN:$tls_port,bind=127.0.0.1,reuseaddr,fork,cert=$work/pki/server.crt,key=$work/pki/server.key,cafile=$work/pki/ca.crt,verify=1" \
  "TCP:127.0.0.1:$tls_sim_port" 2>"$work/socat-tls.err" &
pids+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$tls_port") 2>/dev/null && break; sleep 0.05; done
w "$program_dir/kmm.exe" --tls "127.0.0.1:$tls_port" --tls-ca "Z:$work/pki/ca.crt" --tls-cert "Z:$work/pki/read.crt" \
  --tls-key "Z:$work/pki/read.key" read >"$work/tls-read.out" || true
tr -d '\r' <"$work/tls-read.out" | grep -q '^identification .* 42953 A7C9$' \
  || { echo "the installed kmm.exe did not read over TLS" >&2; cat "$work/tls-read.out" >&2; exit 1; }
echo "the installed kmm.exe read the controller over TLS with a client certificate"
if [ -n "$shot" ]; then
  sleep 1
  import -window "$window" "$shot"
  echo "picture in $shot"
fi

echo "== a second setup while the window runs"
# A line of our own in a file that the setup would replace: gone if it overwrote anything.
marker="left by the setup check $$"
echo "$marker" >>"$program_dir/THIRD-PARTY-NOTICES.txt"
status=0
w "$setup" /S || status=$?
[ "$status" -eq 2 ] || { echo "the setup ran over a running program (exit $status)" >&2; exit 1; }
grep -qx "$marker" "$program_dir/THIRD-PARTY-NOTICES.txt" \
  || { echo "the refused setup overwrote installed files" >&2; exit 1; }

echo "== uninstall silently"
xdotool windowclose "$window" 2>/dev/null || true
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
pids=()
timeout 120 wineserver -w
w "$program_dir/uninstall.exe" /S
# The uninstaller runs from a copy of itself and returns at once.
for _ in $(seq 300); do [ ! -e "$program_dir" ] && break; sleep 0.1; done
[ ! -e "$program_dir" ] || { echo "the uninstaller left the program folder" >&2; ls -R "$program_dir" >&2; exit 1; }
no_uninstall_entry
test ! -e "$shortcut"
w reg query 'HKCU\Software\KORVANTE\Modbus-Master\tcp' /v port >/dev/null  # remembered choices stay
echo "windows setup check passed"
