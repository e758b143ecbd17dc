#!/usr/bin/env bash
# The gateway package korvante-kmm (kmm, its man page and the udev rule; no window, no Qt Widgets or
# Charts) checked for both architectures:
#   amd64  the package scripts/package.sh made into dist/: lintian clean, no dependency on Qt Widgets,
#          Gui or Charts, installed alone with apt, `kmm --version` and `kmm read` against the
#          simulator from the installed path, the kmm-serve@ unit verified and its exposure scored,
#          removed again;
#   arm64  cross-built with Debian's multiarch (cmake/aarch64-linux-gnu.cmake, KMM_WINDOW=OFF, only kmm
#          and the unit tests), the unit tests run under qemu-user-static, packed and lintian clean.
#   gateway-package.sh [amd64|arm64|arm64-deps]...   (default amd64 arm64; amd64 needs scripts/package.sh
#                                          run before and the simulator in build/; arm64-deps only
#                                          installs what arm64 needs)
# Needs root (apt). Prints the arm64 package's size and its test count for the bench.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(amd64 arm64)
jobs=${KMM_JOBS:-2}

check_depends() {
  local deb=$1 depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  if grep -Eq 'libqt6(widgets|gui|charts|opengl)' <<<"$depends"; then
    echo "gateway-package.sh: $deb depends on the window's libraries" >&2
    exit 1
  fi
  if dpkg-deb -c "$deb" | grep -Eq 'korvante-modbus-master$|\.desktop$'; then
    echo "gateway-package.sh: $deb carries the window" >&2
    exit 1
  fi
}

# The installed kmm-serve@ template and its example configuration, which kmm serve --check accepts:
# systemd-analyze verify (which reports faults on standard error and still exits 0, so any output fails)
# and the exposure of its sandbox, kept at 2.0 or below on systemd's 0-10 scale.
serve_unit() {
  local unit=/usr/lib/systemd/system/kmm-serve@.service out
  test -f "$unit"
  /usr/bin/kmm serve --check --config /usr/share/doc/korvante-kmm/examples/kmm-serve.conf.example >/dev/null
  out=$(systemd-analyze verify /usr/lib/systemd/system/kmm-serve@site.service 2>&1) || true
  if [ -n "$out" ]; then
    echo "$out" >&2
    echo "gateway-package.sh: systemd-analyze verify finds faults in $unit" >&2
    exit 1
  fi
  systemd-analyze security --offline=yes --threshold=20 "$unit" | tail -1 \
    || { echo "gateway-package.sh: $unit is exposed above 2.0" >&2; exit 1; }
}

amd64() {
  bash scripts/install-deps.sh package
  local deb
  deb=$(ls -t dist/korvante-kmm_*_amd64.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || { echo "gateway-package.sh: no dist/korvante-kmm_*_amd64.deb (scripts/package.sh first)" >&2; exit 1; }
  echo "== amd64: $deb"
  lintian --fail-on error,warning "$deb"
  check_depends "$deb"
  local scratch sim_pid=""
  scratch=$(mktemp -d)
  # shellcheck disable=SC2317
  cleanup() {
    [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
    if dpkg -s korvante-kmm >/dev/null 2>&1; then
      DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" apt-get remove -y -qq korvante-kmm >/dev/null || true
    fi
  }
  trap cleanup EXIT
  DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" apt-get install -y -qq "./$deb" >/dev/null
  if dpkg -s korvante-modbus-master >/dev/null 2>&1; then
    echo "gateway-package.sh: installing korvante-kmm brought the window along" >&2
    exit 1
  fi
  /usr/bin/kmm --version
  test -f /usr/share/man/man1/kmm.1.gz
  test -f /lib/udev/rules.d/60-korvante-modbus-master.rules
  serve_unit
  build/tools/controller-sim/controller-sim --tcp 0 >"$scratch/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do grep -q '^listening on' "$scratch/sim.out" && break; sleep 0.1; done
  local port
  port=$(grep -m1 '^listening on' "$scratch/sim.out" | sed 's/.*://')
  /usr/bin/kmm --tcp "127.0.0.1:$port" read --json | grep -q '"schema":"kmm/1"'
  DEBIAN_FRONTEND=noninteractive timeout "${KMM_APT_TIMEOUT:-900}" apt-get remove -y -qq korvante-kmm >/dev/null
  test ! -e /usr/bin/kmm
  cleanup
  trap - EXIT
  echo "amd64 gateway package passed"
}

# What the arm64 stage installs, on its own: CI installs it before it runs the stage beside the fuzzers.
arm64_deps() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
    timeout "${KMM_APT_TIMEOUT:-900}" apt-get update -qq
  fi
  bash scripts/install-packages.sh g++-aarch64-linux-gnu qemu-user-static qt6-base-dev-tools qt6-l10n-tools \
    qt6-base-dev:arm64 qt6-serialport-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 dpkg-dev file lintian
}

arm64() {
  arm64_deps
  local build=build-arm64
  echo "== arm64: configure and build kmm and the unit tests"
  # A Release build as scripts/package.sh makes, without warnings as errors: g++ 12 at -O3 gives false
  # -Wrestrict and -Warray-bounds warnings in std::string and std::copy here; the code's warnings are
  # checked by the amd64 build of scripts/test.sh.
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKMM_WINDOW=OFF -DKMM_TOOLS=OFF -DKMM_BENCH=OFF -DKMM_TESTS=ON -DKMM_WERROR=OFF \
    >/dev/null
  cmake --build "$build" -j"$jobs"
  file "$build/src/cli/kmm" | grep -q 'ARM aarch64' || { echo "gateway-package.sh: kmm is not an arm64 program" >&2; exit 1; }
  echo "== arm64: unit tests under qemu"
  # A death test in "threadsafe" style starts its own program again with execv, which needs the kernel to
  # hand arm64 programs to qemu (binfmt_misc); where it does not, that one test is left out.
  local skip=""
  [ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ] || skip="-UpdateTest.FileWithoutReadPermissionThrows"
  (cd "$build" && GTEST_FILTER="${skip:-*}" ctest -L unit --output-on-failure --timeout 600 --no-tests=error -j"$jobs")
  local programs cases
  programs=$(cd "$build" && ctest -L unit -N | sed -n 's/^Total Tests: //p')
  cases=0
  for test in $(cd "$build" && ctest -L unit -N | sed -n 's/^ *Test *#[0-9]*: //p'); do
    program=$(find "$build/tests" -type f -name "$test" -perm -u+x | head -1)
    [ -n "$program" ] || continue
    n=$(qemu-aarch64-static "$program" --gtest_list_tests --gtest_filter="${skip:-*}" | grep -c '^  ' || true)
    cases=$((cases + n))
  done
  qemu-aarch64-static "$build/src/cli/kmm" --version
  echo "== arm64: package"
  rm -f dist/korvante-kmm_*_arm64.deb
  (cd "$build" && DEB_HOST_ARCH=arm64 cpack -G DEB >/dev/null)
  local deb
  deb=$(ls -t dist/korvante-kmm_*_arm64.deb | head -1)
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || { echo "gateway-package.sh: $deb is not arm64" >&2; exit 1; }
  lintian --fail-on error,warning "$deb"
  check_depends "$deb"
  dpkg-deb -c "$deb" | grep -q '/usr/lib/systemd/system/kmm-serve@\.service$' \
    || { echo "gateway-package.sh: $deb has no kmm-serve@.service" >&2; exit 1; }
  echo "arm64 gateway package passed: $deb, $(stat -c %s "$deb") bytes" \
    "(installed $(dpkg-deb -f "$deb" Installed-Size) KiB), $programs unit test programs with $cases test cases under qemu"
}

for stage in "${stages[@]}"; do
  case "$stage" in
    amd64) amd64 ;;
    arm64) arm64 ;;
    arm64-deps) arm64_deps ;;
    *) echo "gateway-package.sh: unknown stage $stage (amd64, arm64, arm64-deps)" >&2; exit 2 ;;
  esac
done
