#!/usr/bin/env bash
# The korvante.modbus collection against controller-sim instances, with Debian's ansible-core:
# check mode writes nothing (writes counted in each simulator's log) and predicts the apply; the apply
# writes that; the second apply reports changed=0; --diff shows before and after; the firmware is
# loaded once and then left alone; a settings run broken off between its two writes is finished by the
# next, which writes only what is missing; a kmm killed after a write ends failed and changed; controllers
# waiting in their bootloader are loaded (check mode: would be, nothing written); files named "-..."
# work; every bad input (an option as a settings key above all) ends failed with nothing written; the
# gateway module (kmm serve's configuration and service) in check, diff and apply mode, and refusing;
# its file_sd entry for Prometheus (promtool reads it; check mode, diff, bad labels refused); the examples.
# reads and settings through TLS with client certificates (check mode unchanged), refused ones writing nothing.
# Then `ansible-test sanity`.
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

echo "== settings: kmm killed after its first write"
# Answers come late, so that the write is on its way when the wrapper kills kmm; the module sees
# the signal itself, or exit status 137 as from a shell or timeout(1).
for killed_as in signal status; do
  start_sim "killed-$killed_as" --delay-ms 200
  echo "controllers: {hosts: {k1: {sim_port: $port, ansible_connection: local}}}" >"$scratch/killed.yml"
  if KILLED_AS=$killed_as KMM_REAL="$kmm_bin" SIM_LOG="$scratch/killed-$killed_as.log" ansible-playbook \
    -i "$scratch/killed.yml" tests/ansible/settings.yml -e step=killed \
    -e "kmm_program=$root/tests/ansible/kmm-killed-at-write.py" "${broken_vars[@]}" >"$scratch/killed.txt"; then
    cat "$scratch/killed.txt"
    fail "the run whose kmm was killed ($killed_as) did not fail"
  fi
  grep -q '"changed": true' "$scratch/killed.txt" \
    && grep -q 'possibly after writing: the outcome is unknown' "$scratch/killed.txt" \
    || { cat "$scratch/killed.txt"; fail "the killed run ($killed_as) is not reported changed with an unknown outcome"; }
  [ "$(writes "killed-$killed_as")" -ge 1 ] || fail "kmm was killed ($killed_as) before it wrote"
  pass "a kmm killed after $(writes "killed-$killed_as") write(s), seen as $killed_as: failed, changed, the outcome unknown"
done

echo "== firmware"
head -c $((64 * 16)) /dev/urandom >"$scratch/fw.bin"
head -c 100 /dev/urandom >"$scratch/short.bin"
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

echo "== firmware: controllers waiting in their bootloader"
# boot4 reports version 4; boot5 reports 5, the wanted one, as after an update to 5 broken off.
{
  echo "controllers:"
  echo "  hosts:"
  for v in 4 5; do
    start_sim "boot$v" --bootloader --version "$v" --updated-version 5 --image-out "$scratch/boot$v.bin"
    echo "    boot$v: {sim_port: $port, sim_version: $v}"
  done
  echo "  vars: {ansible_connection: local}"
} >"$scratch/boot.yml"
boot_writes() { echo $(($(writes boot4) + $(writes boot5))); }
ansible-playbook -i "$scratch/boot.yml" tests/ansible/bootloader.yml --check -e "firmware_image=$scratch/fw.bin" \
  >"$scratch/boot-check.txt" || { cat "$scratch/boot-check.txt"; fail "bootloader check mode"; }
[ "$(recap_changed "$scratch/boot-check.txt")" -eq 2 ] && [ "$(boot_writes)" -eq 0 ] \
  || { cat "$scratch/boot-check.txt"; fail "bootloader check mode: not 2 would change without a write"; }
ansible-playbook -i "$scratch/boot.yml" tests/ansible/bootloader.yml -e "firmware_image=$scratch/fw.bin" \
  >"$scratch/boot.txt" || { cat "$scratch/boot.txt"; fail "bootloader apply"; }
[ "$(recap_changed "$scratch/boot.txt")" -eq 2 ] && cmp -s "$scratch/boot4.bin" "$scratch/fw.bin" \
  && cmp -s "$scratch/boot5.bin" "$scratch/fw.bin" || { cat "$scratch/boot.txt"; fail "bootloader apply: not both loaded"; }
booted=$(boot_writes)
ansible-playbook -i "$scratch/boot.yml" tests/ansible/firmware.yml -e "firmware_image=$scratch/fw.bin" \
  -e firmware_version=5 >"$scratch/boot-again.txt" || { cat "$scratch/boot-again.txt"; fail "bootloader second run"; }
[ "$(recap_changed "$scratch/boot-again.txt")" -eq 0 ] && [ "$(boot_writes)" -eq "$booted" ] \
  || { cat "$scratch/boot-again.txt"; fail "bootloader second run changed something"; }
pass "bootloader (versions 4 and 5): check mode predicted both without a write, both loaded ($booted writes), then ok"

echo "== files whose names begin with -"
start_sim dashes --updated-version 5 --image-out "$scratch/dashes.bin"
(cd "$scratch" && "$kmm_bin" --tcp "127.0.0.1:$port" backup -- -site.json 2>/dev/null \
  && "$kmm_bin" --tcp "127.0.0.1:$port" set -- backup_current=7000 >/dev/null 2>&1) || fail "kmm backup or set"
cp "$scratch/fw.bin" "$scratch/-fw.bin"
before=$(writes dashes)
# Over a local connection a module runs in the playbook's folder, so the playbook goes beside the files.
cp tests/ansible/files.yml "$scratch/files.yml"
ansible-playbook -i localhost, -c local "$scratch/files.yml" -e "sim_port=$port" >"$scratch/dashes.txt" \
  || { cat "$scratch/dashes.txt"; fail "files named -site.json and -fw.bin"; }
[ "$(writes dashes)" -gt "$before" ] && cmp -s "$scratch/dashes.bin" "$scratch/fw.bin" \
  || fail "the settings or the image named with a dash did not arrive"
pass "settings from -site.json and firmware from -fw.bin arrived"

echo "== failures"
# Units 2 and 7 behind one port: a task for unit 2 that reached unit 7 would show as a write.
start_sim failures --slave 2 --slave 7
sim_port=$port
start_sim silent --silent-after 0
truncate -s $((64 * 65536)) "$scratch/huge.bin"
truncate -s $((64 * 65535)) "$scratch/largest.bin"
ansible-playbook -i localhost, -c local tests/ansible/failures.yml -e "sim_port=$sim_port" -e "silent_port=$port" \
  -e "short_image=$scratch/short.bin" -e "huge_image=$scratch/huge.bin" -e "largest_image=$scratch/largest.bin" \
  -e "record_path=$scratch/injected.csv" >"$scratch/failures.txt" || { cat "$scratch/failures.txt"; fail "failure cases"; }
[ "$(writes failures)" -eq 0 ] && [ "$(writes silent)" -eq 0 ] || fail "a failure case wrote"
[ ! -e "$scratch/injected.csv" ] || fail "a settings key made kmm create a file"
python3 - "$kmm_bin" "$sim_port" <<'PY' || fail "the settings module would refuse a key kmm reads"
import json, subprocess, sys
sys.path.insert(0, "ansible")
from ansible_collections.korvante.modbus.plugins.module_utils.kmm import CATALOG_KEY
out = subprocess.run([sys.argv[1], "--tcp", "127.0.0.1:" + sys.argv[2], "--json", "read"], capture_output=True,
                     text=True, check=True).stdout
keys = [row["key"] for row in json.loads(out.split("\n")[-2])["rows"]]
assert keys and all(CATALOG_KEY.match(key) for key in keys), keys
PY
pass "each failure case ended failed with its message; 0 writes at units 2 and 7 and at the silent one; no file made; every key kmm reads passes the settings module's key check"

echo "== controllers through Modbus/TCP Security"
# socat's TLS (OpenSSL, verify=1) in front of a simulator stands in for a gateway's TLS front.
bash tests/support/make-test-pki.sh "$scratch/pki" >/dev/null 2>&1 || fail "make-test-pki.sh"
start_sim tls
tls_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "OPENSSL-LISTEN:$tls_port,bind=127.0.0.1,reuseaddr,fork,cert=$scratch/pki/server.crt,key=$scratch/pki/server.key,cafile=$scratch/pki/ca.crt,verify=1" \
  "TCP:127.0.0.1:$port" 2>"$scratch/socat-tls.err" &
pids+=($!)
# Listening is told by the port being taken: a probing connection would cost socat a handshake.
for _ in $(seq 100); do python3 -c 'import socket, sys; socket.socket().bind(("127.0.0.1", int(sys.argv[1])))' "$tls_port" 2>/dev/null || break; sleep 0.05; done
tls_run() {
  local step=$1
  shift
  ansible-playbook -i localhost, -c local tests/ansible/tls.yml -e "step=$step" -e "tls_port=$tls_port" \
    -e "pki=$scratch/pki" -e "results_dir=$scratch/results" "$@" >"$scratch/tls-$step.txt" \
    || { cat "$scratch/tls-$step.txt" "$scratch/socat-tls.err"; fail "TLS $step run"; }
}
tls_result() { python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' \
  "$scratch/results/tls-$1.json" "$2"; }
tls_run read
[ "$(tls_result read 'r["identity"]["identification"]')" = 42953 ] && [ "$(writes tls)" -eq 0 ] \
  || fail "TLS read: $(cat "$scratch/results/tls-read.json")"
tls_run check --check --diff
[ "$(writes tls)" -eq 0 ] && [ "$(tls_result check 'r["changed"] and [c["key"] for c in r["changes"]]')" = "['backup_current']" ] \
  || fail "TLS check mode wrote $(writes tls) times or predicted $(cat "$scratch/results/tls-check.json")"
tls_run apply
applied_tls=$(writes tls)
[ "$applied_tls" -gt 0 ] && [ "$(tls_result apply 'r["settings"]["changes"] == '"$(tls_result check 'r["changes"]')")" = True ] \
  && [ "$(tls_result apply 'r["after"]["settings"]["backup_current"]')" = 7000 ] \
  || fail "TLS apply ($applied_tls writes): $(cat "$scratch/results/tls-apply.json")"
tls_run refused
[ "$(writes tls)" -eq "$applied_tls" ] || fail "a refused TLS task wrote $(($(writes tls) - applied_tls)) times"
pass "TLS: read, check mode (0 writes) and apply ($applied_tls writes, as predicted) with certificates; an expired one refused with kmm's message, bad values before kmm; nothing written then"

echo "== gateway: configuration and service of kmm serve"
# systemctl is a stand-in that records its calls (no running systemd here); only its is-enabled and
# is-active calls change nothing.
gw="$scratch/gateway"
mkdir -p "$gw/etc" "$gw/bin" "$gw/state"
ln -s "$root/tests/ansible/systemctl-standin.sh" "$gw/bin/systemctl"
export SYSTEMCTL_LOG="$gw/systemctl.log" SYSTEMCTL_STATE="$gw/state"
: >"$SYSTEMCTL_LOG"
conf="$gw/etc/kmm-serve-site.conf"
gw_run() {
  local step=$1
  shift
  PATH="$gw/bin:$PATH" ansible-playbook -i localhost, -c local tests/ansible/gateway.yml -e "step=$step" \
    -e "config_dir=$gw/etc" -e "results_dir=$scratch/results" "$@" >"$scratch/gateway-$step.txt" \
    || { cat "$scratch/gateway-$step.txt"; fail "gateway $step run"; }
}
service_calls() { grep -vE '^is-(enabled|active) ' "$SYSTEMCTL_LOG" | paste -sd, -; }
gw_result() { python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' \
  "$scratch/results/gateway-$1.json" "$2"; }

gw_run check --check --diff
[ -z "$(ls -A "$gw/etc")" ] && [ -z "$(service_calls)" ] || fail "gateway check mode wrote or started something"
[ "$(recap_changed "$scratch/gateway-check.txt")" -eq 1 ] && grep -qx '+client = 192.168.1.20 operate high' \
  "$scratch/gateway-check.txt" || { cat "$scratch/gateway-check.txt"; fail "gateway check mode: no change or no diff"; }
[ "$(gw_result check 'r["service_actions"]')" = "['enable', 'start']" ] \
  && [ "$(gw_result check 'any(l.startswith("port") for l in r["effective"])')" = True ] \
  || fail "gateway check mode: $(cat "$scratch/results/gateway-check.json")"
pass "gateway check mode: would write, enable and start, validated by kmm; nothing written, no service call"

gw_run apply --diff
"$kmm_bin" serve --check --config "$conf" >/dev/null || fail "the written configuration fails kmm serve --check"
grep -qx 'queue = 16' "$conf" && grep -qx 'client = 192.168.1.0/24 read' "$conf" && grep -qx 'parity = 8E1' "$conf" \
  || { cat "$conf"; fail "the configuration lacks a setting"; }
[ "$(service_calls)" = "enable kmm-serve@site.service,start kmm-serve@site.service" ] \
  || fail "gateway apply: systemctl called as $(service_calls)"
cp "$conf" "$gw/applied.conf"
gw_run again
[ "$(recap_changed "$scratch/gateway-again.txt")" -eq 0 ] && cmp -s "$conf" "$gw/applied.conf" \
  && [ "$(service_calls)" = "enable kmm-serve@site.service,start kmm-serve@site.service" ] \
  || { cat "$scratch/gateway-again.txt"; fail "gateway second run changed something"; }
gw_run change --diff -e gateway_queue=8
grep -qx -- '-queue = 16' "$scratch/gateway-change.txt" && grep -qx '+queue = 8' "$scratch/gateway-change.txt" \
  && [ "$(service_calls)" = "enable kmm-serve@site.service,start kmm-serve@site.service,restart kmm-serve@site.service" ] \
  || { cat "$scratch/gateway-change.txt"; fail "a changed setting was not written with a restart"; }
pass "gateway apply: written, kmm accepts it, enabled and started; again: changed=0; a new queue: diff and restart"

# Refused: a role kmm does not know (kmm's message), and a value that would add a line of its own.
cp "$conf" "$gw/before.conf"
calls=$(service_calls)
printf 'port = /dev/ttyUSB0\nclient = 192.168.1.20 admin\n' >"$scratch/bad-role.conf"
kmm_says=$("$kmm_bin" serve --check --config "$scratch/bad-role.conf" 2>&1 >/dev/null | head -1 | sed 's/^[^ ]*: //') || true
[ -n "$kmm_says" ] || fail "kmm serve --check accepts an unknown role"
gw_run refused-role -e '{"gateway_clients": ["192.168.1.20 admin"]}'
gw_run refused-line -e '{"gateway_clients": ["192.168.1.20 read\nclient = 0.0.0.0/0 service"]}'
python3 - "$scratch/results" "$kmm_says" "$conf" <<'PY' || fail "a refused gateway configuration"
import json, sys
folder, kmm_says, conf = sys.argv[1:]
role = json.load(open(folder + "/gateway-refused-role.json"))
assert role["failed"] and role["rc"] == 2 and kmm_says in role["msg"] and conf + ":" in role["msg"], role
line = json.load(open(folder + "/gateway-refused-line.json"))
assert line["failed"] and "one line" in line["msg"] and "rc" not in line, line
PY
cmp -s "$conf" "$gw/before.conf" && [ "$(ls -A "$gw/etc")" = "kmm-serve-site.conf" ] && [ "$(service_calls)" = "$calls" ] \
  || fail "a refused configuration was written or the service touched"
pass "gateway refused: an unknown role with kmm's message ($kmm_says), a value with a line break before kmm; nothing written or called"

# The TLS front: its files written and read by kmm serve --check; a key others may read refused with kmm's reason.
bash tests/support/make-test-pki.sh "$gw/pki" >/dev/null 2>&1 || fail "make-test-pki.sh"
tls_vars() {
  printf '{"gateway_tls": ["127.0.0.1:1802"], "gateway_tls_ca": "%s", "gateway_tls_cert": "%s", "gateway_tls_key": "%s", "gateway_role_maps": ["EnergyManager operate"]}' \
    "$gw/pki/ca.crt" "$gw/pki/server.crt" "$1"
}
gw_run tls --diff -e "$(tls_vars "$gw/pki/server.key")"
grep -qx '+tls = 127.0.0.1:1802' "$scratch/gateway-tls.txt" && grep -qx "tls-key = $gw/pki/server.key" "$conf" \
  && grep -qx 'role-map = EnergyManager operate' "$conf" && "$kmm_bin" serve --check --config "$conf" >/dev/null \
  || { cat "$scratch/gateway-tls.txt" "$conf"; fail "the TLS front was not written as kmm serve reads it"; }
cp "$conf" "$gw/before.conf"
cp "$gw/pki/server.key" "$gw/pki/open.key"
chmod 644 "$gw/pki/open.key"
gw_run refused-tls -e "$(tls_vars "$gw/pki/open.key")"
python3 - "$scratch/results/gateway-refused-tls.json" <<'PY' || fail "a key others may read was not refused"
import json, sys
result = json.load(open(sys.argv[1]))
assert result["failed"] and result["rc"] == 2 and "chmod 600" in result["msg"], result
PY
cmp -s "$conf" "$gw/before.conf" || fail "a refused TLS configuration was written"
pass "gateway TLS: the front and its files written, kmm serve --check reads them; a key others may read refused with kmm's reason, nothing written"

echo "== gateway: its entry for Prometheus' file-based discovery"
sd="$scratch/file-sd"
mkdir -p "$sd/etc" "$sd/targets" "$sd/prom"
sd_file="$sd/targets/kmm-serve-north.json"
north_calls() { grep -vE '^is-(enabled|active) ' "$SYSTEMCTL_LOG" | grep 'north' | paste -sd, -; }
sd_run() {
  local step=$1
  shift
  PATH="$gw/bin:$PATH" ansible-playbook -i localhost, -c local tests/ansible/file-sd.yml -e "step=$step" \
    -e "config_dir=$sd/etc" -e "sd_dir=$sd/targets" -e "results_dir=$scratch/results" "$@" >"$scratch/file-sd-$step.txt" \
    || { cat "$scratch/file-sd-$step.txt"; fail "file_sd $step run"; }
}
# Prometheus' own check of a configuration that reads every entry in a folder.
prom_check() {
  printf 'scrape_configs:\n  - job_name: korvante\n    file_sd_configs:\n      - files: ["%s/*.json"]\n' "$1" \
    >"$sd/prom/prometheus.yml"
  promtool check config "$sd/prom/prometheus.yml" >"$sd/prom/check.txt" 2>&1
}

sd_run check --check --diff
[ -z "$(ls -A "$sd/etc")" ] && [ -z "$(ls -A "$sd/targets")" ] && [ -z "$(north_calls)" ] \
  || fail "file_sd check mode wrote or started something"
grep -q '^+ *"gw-a.example.net:9502"' "$scratch/file-sd-check.txt" && grep -q '^+metrics = 0.0.0.0:9502' \
  "$scratch/file-sd-check.txt" || { cat "$scratch/file-sd-check.txt"; fail "file_sd check mode: no diff of the entry"; }
pass "file_sd check mode: the entry and the configuration in the diff, nothing written, no service call"

sd_run apply
prom_check "$sd/targets" || { cat "$sd/prom/check.txt"; fail "promtool refuses the written entry"; }
python3 - "$sd_file" <<'PY2' || fail "the entry is not the gateway's target group"
import json, sys
entry = json.load(open(sys.argv[1]))
assert entry == [{"targets": ["gw-a.example.net:9502"],
                  "labels": {"gateway": "north", "site": "site-a", "region": "north"}}], entry
PY2
# promtool reads the entries, not only the configuration: an entry with a bad label name fails it.
mkdir -p "$sd/bad"
sed 's/"region"/"1region"/' "$sd_file" >"$sd/bad/bad.json"
! prom_check "$sd/bad" && grep -q 'not a valid label name' "$sd/prom/check.txt" \
  || { cat "$sd/prom/check.txt"; fail "promtool check config does not read the file_sd entries"; }
cp "$sd_file" "$sd/applied.json"
sd_run again
[ "$(recap_changed "$scratch/file-sd-again.txt")" -eq 0 ] && cmp -s "$sd_file" "$sd/applied.json" \
  || { cat "$scratch/file-sd-again.txt"; fail "file_sd second run changed something"; }
calls=$(north_calls)
# Without metrics_target, the wildcard bind address becomes this host's name; only the entry changes.
sd_run fqdn --diff -e '{"cases": [{}]}'
fqdn=$(python3 -c 'import socket; print(socket.getfqdn())')
grep -q '^- *"gw-a.example.net:9502"' "$scratch/file-sd-fqdn.txt" && grep -q "^+ *\"$fqdn:9502\"" "$scratch/file-sd-fqdn.txt" \
  && [ "$(north_calls)" = "$calls" ] && prom_check "$sd/targets" \
  || { cat "$scratch/file-sd-fqdn.txt" "$sd/prom/check.txt"; fail "the entry did not move to $fqdn:9502 alone"; }
pass "file_sd: written as promtool reads it ($calls), unchanged again; without metrics_target $fqdn:9502, no restart"

# Refused, each before anything is written: label names against Prometheus' rule, values, a loopback endpoint.
cp "$sd_file" "$sd/before.json"
cp "$sd/etc/kmm-serve-north.conf" "$sd/before.conf"
sd_run refused -e '{"cases": [{"labels": {"1rack": "a"}}, {"labels": {"rack-2": "a"}}, {"labels": {"__scheme__": "https"}},
  {"labels": {"rack": "a\nb"}}, {"labels": {"rack": ""}}, {"labels": {"rack": 5}}, {"labels": {"site": "b"}},
  {"metrics": "9503"}, {"metrics": "127.0.0.1:9503"}, {"metrics_target": "gw-a.example.net"},
  {"metrics_target": "http://gw-a.example.net:9502/metrics"}]}'
python3 - "$scratch/results/file-sd-refused.json" <<'PY2' || fail "a bad label or target was not refused"
import json, sys
said = ["is not a label name", "is not a label name", "is not a label name", "is not a label value",
        "is not a label value", "is not a label value", "comes from the option site",
        "reachable only on this host", "reachable only on this host", "is not HOST:PORT", "is not HOST:PORT"]
results = json.load(open(sys.argv[1]))["results"]
assert len(results) == len(said), results
for result, words in zip(results, said):
    assert result["failed"] and words in result["msg"], (words, result)
PY2
cmp -s "$sd_file" "$sd/before.json" && cmp -s "$sd/etc/kmm-serve-north.conf" "$sd/before.conf" \
  && [ "$(north_calls)" = "$calls" ] || fail "a refused entry was written or the service touched"
pass "file_sd refused: 11 bad labels, values and targets, each with its reason; nothing written or called"

# The example's playbook as Ansible reads it; its scrape job, with the package's rules from this tree,
# reading the entry written above.
sed -e "s|/usr/share/korvante/|$root/packaging/prometheus/|" -e "s|/etc/prometheus/file_sd/korvante|$sd/targets|" \
  ansible/examples/prometheus-korvante.yml >"$sd/prom/example.yml"
ansible-playbook -i ansible/examples/inventory.yml --syntax-check ansible/examples/monitoring.yml >/dev/null \
  && promtool check config "$sd/prom/example.yml" >"$sd/prom/check.txt" 2>&1 \
  && ! grep -q WARNING "$sd/prom/check.txt" || { cat "$sd/prom/check.txt"; fail "the monitoring example"; }
pass "examples: monitoring.yml passes ansible's syntax check; promtool reads prometheus-korvante.yml with the entry"

echo "== ansible-test sanity"
bash tests/ansible/sanity.sh
echo "ansible tests passed"
