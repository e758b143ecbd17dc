#!/usr/bin/env bash
# Makes dist/korvante-modbus-master-<version>-setup.exe with NSIS from the installed Windows program
# (build-windows/stage, made by scripts/windows-build.sh, which runs first unless --no-build is given).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ "${1:-}" = "--no-build" ] || bash scripts/windows-build.sh
bash scripts/install-packages.sh nsis
stage=$root/build-windows/stage
version=$(sed -n 's/^project(KorvanteModbusMaster VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -x "$stage/KorvanteModbusMaster.exe" ] || { echo "no installed program in $stage" >&2; exit 1; }

# The uninstaller deletes exactly what the setup installs, deepest folders last.
work=$root/build-windows/setup
mkdir -p "$work" dist
list=$work/uninstall-files.nsh
{
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    f=${f#./}; echo "Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    d=${d#./}; echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
} >"$list"
size_kb=$(du -sk "$stage" | cut -f1)
out=$root/dist/korvante-modbus-master-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" -DLICENSE="$root/LICENSE" \
  -DSIZE_KB="$size_kb" -DUNINSTALL_LIST="$list" packaging/windows/korvante-modbus-master.nsi
echo "$out ($(du -k "$out" | cut -f1) KiB; installed $size_kb KiB)"
