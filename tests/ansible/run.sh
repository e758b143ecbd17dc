#!/usr/bin/env bash
# The korvante.modbus collection against controller-sim instances, with Debian's ansible-core:
# check mode writes nothing (writes counted in each simulator's log) and predicts the apply; the apply
# writes that; the second apply reports changed=0; --diff shows before and after; the firmware is
# loaded once and then left alone; a settings run broken off between its two writes is finished by the
# next, which writes only what is missing; every bad input ends failed. Then `ansible-test sanity`.
#   tests/ansible/run.sh [BUILD_DIR]    (default build/, with kmm and the simulator built)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${1:-build}
kmm_bin="$root/$build/src/cli/kmm"
sim_bin="$root/$build/tools/controller-sim/controller-sim"
[ -x "$kmm_bin" ] && [ -x "$sim_bin" ] || { echo "run.sh: build kmm and controller-sim in $build first" >&2; exit 2; }
bash scripts/install-packages.sh ansible-core

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Starts a simulator with the given options; sets $port to its TCP port.
start_sim() {
  local name=$1
  shift
  "$sim_bin" --tcp 0 --log "$scratch/$name.log" "$@" >"$scratch/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q '^listening on' "$scratch/$name.out" && break; sleep 0.05; done
  port=$(grep -m1 '^listening on' "$scratch/$name.out" | sed 's/.*://')
  [ -n "$port" ] || { echo "run.sh: simulator $name did not start" >&2; cat "$scratch/$name.out" >&2; exit 1; }
}

# Write requests in a simulator's log (tests/support/sim-writes.awk); with a start address, only those to it.
writes() { awk -v start="${2:-}" -f "$root/tests/support/sim-writes.awk" "$scratch/$1.log"; }

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

export ANSIBLE_COLLECTIONS_PATH="$root/ansible"
export ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_LOCALHOST_WARNING=0
export ANSIBLE_INVENTORY_UNPARSED_WARNING=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
export ANSIBLE_LOCAL_TEMP="$scratch/ansible-tmp" ANSIBLE_HOME="$scratch/ansible-home"
export PATH="$(dirname "$kmm_bin"):$PATH"
unset KMM_LANG

count=4
inventory="$scratch/inventory.yml"
{
  echo "controllers:"
  echo "  hosts:"
  for i in $(seq "$count"); do
    start_sim "c$i" --updated-version 5
    echo "    c$i: {sim_port: $port}"
  done
  echo "  vars: {ansible_connection: local}"
} >"$inventory"
mkdir -p "$scratch/results"
settings_vars=(-e "results_dir=$scratch/results" -e '{"wanted_settings": {"backup_current": 7000, "standby": 1, "profile3_phases": 1}}')

total_writes() { local n=0; for i in $(seq "$count"); do n=$((n + $(writes "c$i"))); done; echo "$n"; }
recap_changed() { grep -o 'changed=[0-9]*' "$1" | awk -F= '{ s += $2 } END { print s + 0 }'; }

echo "== settings: check mode"
ansible-playbook -i "$inventory" tests/ansible/settings.yml --check --diff -e step=check "${settings_vars[@]}" \
  >"$scratch/check.txt" || { cat "$scratch/check.txt"; fail "check mode run"; }
[ "$(total_writes)" -eq 0 ] || fail "check mode wrote $(total_writes) times"
[ "$(recap_changed "$scratch/check.txt")" -eq "$count" ] || { cat "$scratch/check.txt"; fail "check mode: not $count changed"; }
grep -q '^-  *"backup_current": 6000' "$scratch/check.txt" && grep -q '^+  *"backup_current": 7000' "$scratch/check.txt" \
  || { cat "$scratch/check.txt"; fail "the diff shows no before and after"; }
pass "check mode: $count would change, 0 writes, the diff shows before and after"

echo "== settings: apply"
ansible-playbook -i "$inventory" tests/ansible/settings.yml --diff -e step=apply "${settings_vars[@]}" \
  >"$scratch/apply.txt" || { cat "$scratch/apply.txt"; fail "apply run"; }
[ "$(recap_changed "$scratch/apply.txt")" -eq "$count" ] || { cat "$scratch/apply.txt"; fail "apply: not $count changed"; }
python3 - "$scratch/results" "$count" <<'PY' || fail "the apply did not do what check mode predicted"
import json, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(1, count + 1):
    check = json.load(open(f"{folder}/c{i}-check.json"))
    apply = json.load(open(f"{folder}/c{i}-apply.json"))
    assert check["changed"] and apply["changed"], (check, apply)
    assert check["changes"] == apply["changes"], (check["changes"], apply["changes"])
    assert {c["key"] for c in apply["changes"]} == {"backup_current", "standby", "profile3_phases"}, apply["changes"]
    assert apply["diff"]["after"]["backup_current"] == 7000, apply["diff"]
PY
applied=$(total_writes)
[ "$applied" -gt 0 ] || fail "the apply wrote nothing"
pass "apply: $count changed, as predicted, $applied writes"

echo "== settings: second apply"
ansible-playbook -i "$inventory" tests/ansible/settings.yml -e step=again "${settings_vars[@]}" \
  >"$scratch/again.txt" || { cat "$scratch/again.txt"; fail "second apply run"; }
[ "$(recap_changed "$scratch/again.txt")" -eq 0 ] || { cat "$scratch/again.txt"; fail "second apply changed something"; }
[ "$(total_writes)" -eq "$applied" ] || fail "second apply wrote"
pass "second apply: changed=0, no writes"

echo "== settings: a run broken off between its writes"
# The simulator refuses the second write (the extended settings) once: the first request after the
# connect's reads and the settings write.
start_sim broken
reads=$(python3 - "$scratch" "$port" "$kmm_bin" <<'PY'
import subprocess, sys
folder, port, kmm = sys.argv[1:]
subprocess.run([kmm, "--tcp", f"127.0.0.1:{port}", "read"], check=True, capture_output=True)
print(sum(1 for line in open(f"{folder}/broken.log") if line.split()[1:2] == ["RX"]))
PY
)
kill -TERM "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
start_sim broken --exception-at $((reads + 2))
broken_vars=(-e "results_dir=$scratch/results" -e '{"wanted_settings": {"standby": 1, "profile3_phases": 1}}')
echo "controllers: {hosts: {b1: {sim_port: $port, ansible_connection: local}}}" >"$scratch/broken.yml"
if ansible-playbook -i "$scratch/broken.yml" tests/ansible/settings.yml -e step=broken "${broken_vars[@]}" \
  >"$scratch/broken.txt"; then
  cat "$scratch/broken.txt"
  fail "the broken-off run did not fail"
fi
grep -q 'Nicht geschrieben oder nicht bestätigt: profile3_phases' "$scratch/broken.txt" \
  || { cat "$scratch/broken.txt"; fail "the broken-off run does not say what is missing"; }
first=$(writes broken)
ansible-playbook -i "$scratch/broken.yml" tests/ansible/settings.yml -e step=finish "${broken_vars[@]}" \
  >"$scratch/finish.txt" || { cat "$scratch/finish.txt"; fail "the run after the broken-off one"; }
python3 - "$scratch/results/b1-finish.json" <<'PY' || fail "the next run did not write only what was missing"
import json, sys
result = json.load(open(sys.argv[1]))
assert result["changed"] and [c["key"] for c in result["changes"]] == ["profile3_phases"], result
PY
# One write more, the extended settings (byte address 125 = 007D), not the settings write again.
[ "$(writes broken)" -eq $((first + 1)) ] && [ "$(writes broken 007D)" -eq 2 ] \
  || fail "the next run wrote $(($(writes broken) - first)) times"
pass "broken-off run failed naming the missing setting; the next wrote only it"

echo "== firmware"
head -c $((64 * 16)) /dev/urandom >"$scratch/fw.bin"
head -c 100 /dev/urandom >"$scratch/short.bin"
truncate -s $((65536 * 64)) "$scratch/large.bin" # one block more than the bootloader counts
fw_vars=(-e "firmware_image=$scratch/fw.bin" -e firmware_version=5)
ansible-playbook -i "$inventory" tests/ansible/firmware.yml --check --diff "${fw_vars[@]}" >"$scratch/fw-check.txt" \
  || { cat "$scratch/fw-check.txt"; fail "firmware check mode"; }
[ "$(total_writes)" -eq "$applied" ] || fail "firmware check mode wrote"
[ "$(recap_changed "$scratch/fw-check.txt")" -eq "$count" ] || { cat "$scratch/fw-check.txt"; fail "firmware check: not $count"; }
ansible-playbook -i "$inventory" tests/ansible/firmware.yml "${fw_vars[@]}" >"$scratch/fw.txt" \
  || { cat "$scratch/fw.txt"; fail "firmware apply"; }
[ "$(recap_changed "$scratch/fw.txt")" -eq "$count" ] || { cat "$scratch/fw.txt"; fail "firmware: not $count updated"; }
updated=$(total_writes)
ansible-playbook -i "$inventory" tests/ansible/firmware.yml "${fw_vars[@]}" >"$scratch/fw-again.txt" \
  || { cat "$scratch/fw-again.txt"; fail "firmware second run"; }
[ "$(recap_changed "$scratch/fw-again.txt")" -eq 0 ] && [ "$(total_writes)" -eq "$updated" ] \
  || { cat "$scratch/fw-again.txt"; fail "firmware second run changed something"; }
pass "firmware: check mode predicted $count updates without a write, updated once, then ok"

echo "== failures"
start_sim failures
sim_port=$port
start_sim silent --silent-after 0
ansible-playbook -i localhost, -c local tests/ansible/failures.yml -e "sim_port=$sim_port" -e "silent_port=$port" \
  -e "short_image=$scratch/short.bin" -e "large_image=$scratch/large.bin" >"$scratch/failures.txt" || { cat "$scratch/failures.txt"; fail "failure cases"; }
[ "$(writes failures)" -eq 0 ] && [ "$(writes silent)" -eq 0 ] || fail "a failure case wrote"
pass "each failure case ended failed with its message, nothing written"

echo "== ansible-test sanity"
bash tests/ansible/sanity.sh
echo "ansible tests passed"
