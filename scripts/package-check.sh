#!/usr/bin/env bash
# Builds the Debian package and checks it as CI does: lintian without errors, the menu entry and
# the metainfo valid, then installed with apt and run from the installed paths (kmm --version,
# kmm read against the controller simulator, the window started offscreen), and removed again.
# Needs root (apt) and the simulator built in build/ by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh
deb="$(ls -t dist/korvante-modbus-master_*.deb | head -1)"
# kmm comes in its own package, which the window's depends on.
kmm_deb="$(ls -t dist/korvante-kmm_*_amd64.deb | head -1)"

echo "== lintian"
lintian --fail-on error "$deb" "$kmm_deb"
echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate packaging/linux/korvante-modbus-master.desktop
appstreamcli validate --no-net packaging/linux/de.korvante.ModbusMaster.metainfo.xml

echo "== install"
DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" apt-get install -y -qq "./$deb" "./$kmm_deb" >/dev/null
scratch="$(mktemp -d)"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$scratch"
  for package in korvante-modbus-master korvante-kmm; do
    if dpkg -s "$package" >/dev/null 2>&1; then
      DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" apt-get remove -y -qq "$package" >/dev/null || true
    fi
  done
}
trap cleanup EXIT

test -x /usr/bin/korvante-modbus-master
/usr/bin/korvante-modbus-master --version
test -x /usr/bin/kmm || { echo "the packages have no /usr/bin/kmm" >&2; exit 1; }
dpkg -S /usr/bin/kmm | grep -q '^korvante-kmm:' || { echo "/usr/bin/kmm is not korvante-kmm's" >&2; exit 1; }
test -f /usr/share/doc/korvante-modbus-master/THIRD-PARTY-NOTICES.txt
grep -q '^License: GPL-3.0+' /usr/share/doc/korvante-modbus-master/copyright
/usr/bin/kmm --version
build/tools/controller-sim/controller-sim --tcp 0 >"$scratch/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do grep -q '^listening on' "$scratch/sim.out" && break; sleep 0.1; done
port="$(grep -m1 '^listening on' "$scratch/sim.out" | sed 's/.*://')"
/usr/bin/kmm --tcp "127.0.0.1:$port" --unit 2 read | tee "$scratch/read.txt"
grep -q '^identification .* 42953 A7C9$' "$scratch/read.txt"
# The installed window starts offscreen and keeps running until it is ended.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/korvante-modbus-master || status=$?
if [ "$status" -ne 124 ]; then
  echo "the installed window ended by itself with status $status" >&2
  exit 1
fi
echo "== remove"
DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" apt-get remove -y -qq korvante-modbus-master korvante-kmm >/dev/null
test ! -e /usr/bin/korvante-modbus-master
test ! -e /usr/bin/kmm
echo "package check passed"
