#!/usr/bin/env bash
# The korvante.modbus collection over 16 simulated controllers on this machine (one controller-sim each,
# `-c local`, forks 8): wall time of the settings playbook in check mode, applied, and applied again; the
# firmware playbook against the same 16 updates by kmm alone (xargs -P 8); and the arm64 gateway package's
# size and unit test count (from scripts/gateway-package.sh arm64, run before). Prints the machine's load.
#
# usage: bench/ansible-bench.sh [BUILD_DIR] [OUT_DIR] [BLOCKS]
#   BUILD_DIR  with kmm and controller-sim built (default build)
#   OUT_DIR    logs, inventories and results (default /tmp/ansible-bench)
#   BLOCKS     64-byte blocks of the firmware image (default 512, 32 KiB)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build}")
out=${2:-/tmp/ansible-bench}
blocks=${3:-512}
kmm="$build/src/cli/kmm"
sim="$build/tools/controller-sim/controller-sim"
for program in "$kmm" "$sim"; do
  [[ -x $program ]] || { echo "missing $program: cmake --build $build --target kmm controller-sim" >&2; exit 2; }
done
command -v ansible-playbook >/dev/null || { echo "needs ansible-core (apt-get install ansible-core)" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out/results"
count=16
forks=8

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# start_sims PREFIX [OPTIONS...]: $count simulators; their ports go to $out/PREFIX.ports, one a line.
start_sims() {
  local prefix=$1
  shift
  : >"$out/$prefix.ports"
  for i in $(seq "$count"); do
    "$sim" --tcp 0 --log "$out/$prefix$i.log" "$@" >"$out/$prefix$i.out" 2>&1 &
    pids+=($!)
  done
  for i in $(seq "$count"); do
    for _ in $(seq 100); do grep -q "listening on" "$out/$prefix$i.out" 2>/dev/null && break; sleep 0.05; done
    grep -o '127.0.0.1:[0-9]*' "$out/$prefix$i.out" | head -1 | cut -d: -f2 >>"$out/$prefix.ports"
  done
}
inventory() {
  local prefix=$1 i=0
  echo "controllers:"
  echo "  hosts:"
  while read -r port; do
    i=$((i + 1))
    echo "    $prefix$i: {sim_port: $port}"
  done <"$out/$prefix.ports"
  echo "  vars: {ansible_connection: local, ansible_python_interpreter: /usr/bin/python3}"
}
now_ms() { date +%s%3N; }
writes() { cat "$out/$1"*.log | awk '$2 == "RX" && ($10 == "10" || $10 == "06") { n++ } END { print n + 0 }'; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.1f", ms / 1000 }'; }

export ANSIBLE_COLLECTIONS_PATH="$root/ansible" ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_LOCAL_TEMP="$out/ansible-tmp" ANSIBLE_HOME="$out/ansible-home" ANSIBLE_HOST_KEY_CHECKING=0
export PATH="$(dirname "$kmm"):$PATH"
unset KMM_LANG

echo "== load before: $(uptime)"
start_sims s
inventory s >"$out/settings.yml"
settings=(-e "results_dir=$out/results" -e '{"wanted_settings": {"backup_current": 7000, "standby": 1, "profile3_phases": 1}}')
play() {
  local name=$1
  shift
  local start
  start=$(now_ms)
  ansible-playbook -f "$forks" -i "$out/settings.yml" tests/ansible/settings.yml "$@" >"$out/$name.txt"
  echo $(($(now_ms) - start))
}
check_ms=$(play check --check --diff -e step=check "${settings[@]}")
check_writes=$(writes s)
apply_ms=$(play apply --diff -e step=apply "${settings[@]}")
apply_writes=$(writes s)
again_ms=$(play again -e step=again "${settings[@]}")
again_writes=$(writes s)
changed() { grep -o 'changed=[0-9]*' "$out/$1.txt" | awk -F= '{ s += $2 } END { print s + 0 }'; }

head -c $((blocks * 64)) /dev/urandom >"$out/fw.bin"
start_sims f --updated-version 5
inventory f >"$out/firmware.yml"
start=$(now_ms)
ansible-playbook -f "$forks" -i "$out/firmware.yml" tests/ansible/firmware.yml -e "firmware_image=$out/fw.bin" \
  -e firmware_version=5 >"$out/firmware.txt"
firmware_ms=$(($(now_ms) - start))
start_sims k --updated-version 5
start=$(now_ms)
xargs -P "$forks" -I{} "$kmm" --tcp 127.0.0.1:{} update "$out/fw.bin" --if-version-differs 5 \
  <"$out/k.ports" 2>"$out/kmm-updates.txt"
kmm_ms=$(($(now_ms) - start))
[ "$(grep -c 'Firmware-Update abgeschlossen' "$out/kmm-updates.txt")" -eq "$count" ] \
  || { echo "not every kmm update ended" >&2; exit 1; }

echo
echo "| Run ($count controllers, forks $forks) | Wall time | changed | Writes |"
echo "|---|---|---|---|"
echo "| settings, check mode | $(seconds "$check_ms") s | $(changed check) | $check_writes |"
echo "| settings, apply | $(seconds "$apply_ms") s | $(changed apply) | $((apply_writes - check_writes)) |"
echo "| settings, second apply | $(seconds "$again_ms") s | $(changed again) | $((again_writes - apply_writes)) |"
echo "| firmware ($blocks blocks) by the playbook, then read back | $(seconds "$firmware_ms") s | $(changed firmware) | |"
echo "| the same $count updates by kmm alone (xargs -P $forks) | $(seconds "$kmm_ms") s | | |"
deb=$(ls -t dist/korvante-kmm_*_arm64.deb 2>/dev/null | head -1 || true)
if [ -n "$deb" ] && [ -d build-arm64 ]; then
  tests=$(cd build-arm64 && ctest -L unit -N | sed -n 's/^Total Tests: //p')
  echo
  echo "arm64 package: $deb, $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB;" \
    "$tests unit test programs (ctest -L unit) under qemu"
fi
echo "== load after: $(uptime)"
