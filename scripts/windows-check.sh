#!/usr/bin/env bash
# The Windows build checked here: builds the whole program and its tests for 64-bit Windows
# (scripts/windows-build.sh), runs the unit, widget and end-to-end tests under wine, then makes the
# setup (scripts/windows-package.sh) and checks it installed, running and removed
# (scripts/windows-setup-check.sh). Needs the Linux controller simulator in build/ (scripts/build.sh).
# Wine's errors go to build-windows/build/wine.log, shown when the check fails. Every wine and apt
# call has a time limit. Prints the seconds it took. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS
build=$root/build-windows/build
winelog=$build/wine.log
finish() {
  local status=$?
  [ -z "${WINEPREFIX:-}" ] || timeout 60 wineserver -k 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -s "$winelog" ]; then
    # The wineserver also lists its objects there at times: the error lines are what helps.
    echo "== wine's last 100 error lines (all it wrote: $winelog)" >&2
    grep -E ':err:|^wine: |^[^ ]+: wine: ' "$winelog" | tail -n 100 >&2 || true
  fi
  echo "windows check: $((SECONDS - started)) s, exit status $status"
}
trap finish EXIT
bash scripts/windows-build.sh
bash scripts/install-packages.sh socat xvfb xauth xdotool imagemagick nsis openssl xxd

# Create the wine prefix once before tests start in parallel, and keep one wineserver for all of them.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all,err+all WINEDLLOVERRIDES=mscoree,mshtml= KMM_WINE_LOG=$winelog
: >"$winelog"
mkdir -p "$WINEPREFIX"
# The server with no debug channel: with any, it lists every object it holds when it ends.
WINEDEBUG=-all timeout 60 wineserver -p 2>>"$winelog"
timeout 300 wine wineboot --init 2>>"$winelog"
cd "$build"
# Under load wine now and then fails to start a test process: it ends at once having printed
# nothing. Only such a test gets a second start, named here; a test that printed anything and
# failed fails the check.
status=0
ctest --output-on-failure --timeout 600 -j2 --output-junit "$build/ctest.xml" || status=$?
if [ "$status" -ne 0 ]; then
  mapfile -t silent < <(python3 - "$build/ctest.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    failed = case.get("status") == "fail" or case.find("failure") is not None
    out = case.find("system-out")
    if failed and (out is None or not (out.text or "").strip()):
        print(case.get("name"))
PY
)
  failed=$(python3 - "$build/ctest.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
print(sum(1 for c in ET.parse(sys.argv[1]).getroot().iter("testcase")
          if c.get("status") == "fail" or c.find("failure") is not None))
PY
)
  if [ "${#silent[@]}" -eq 0 ] || [ "${#silent[@]}" -ne "$failed" ]; then
    echo "windows check: tests failed under wine" >&2
    exit 1
  fi
  echo "wine did not start these tests; a second start: ${silent[*]}"
  regex=$(printf '^%s$|' "${silent[@]}")
  ctest --output-on-failure --timeout 600 -R "${regex%|}"
fi
cd "$root"
bash scripts/windows-package.sh --no-build
bash scripts/windows-setup-check.sh
