#!/usr/bin/env bash
# The Windows build checked here: builds the whole program and its tests for 64-bit Windows
# (scripts/windows-build.sh), runs the unit, widget and end-to-end tests under wine, then makes the
# setup (scripts/windows-package.sh) and checks it installed, running and removed
# (scripts/windows-setup-check.sh). Needs the Linux controller simulator in build/ (scripts/build.sh).
# Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/windows-build.sh
bash scripts/install-packages.sh socat xvfb xauth xdotool imagemagick nsis
build=$root/build-windows/build

# Create the wine prefix once before tests start in parallel, and keep one wineserver for all of them.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
wine wineboot --init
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
