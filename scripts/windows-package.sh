#!/usr/bin/env bash
# Makes dist/korvante-modbus-master-<version>-setup.exe with NSIS from the installed Windows program
# (build-windows/stage, made by scripts/windows-build.sh, which runs first unless --no-build is given).
#   windows-package.sh [--no-build] [--stage DIR --version V --out FILE]
# --stage, --version and --out make a setup of another folder, as the setup check does for an
# older version to install over.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
stage=$root/build-windows/stage
version=$(sed -n 's/^project(KorvanteModbusMaster VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=""
build=1
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0 ;;
    --stage) stage=$(cd "${2:?folder}" && pwd); shift ;;
    --version) version=${2:?version}; shift ;;
    --out) out=${2:?setup file}; shift ;;
    *) echo "windows-package.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$build" = 0 ] || bash scripts/windows-build.sh
bash scripts/install-packages.sh nsis
[ -x "$stage/KorvanteModbusMaster.exe" ] || { echo "no installed program in $stage" >&2; exit 1; }
out=${out:-$root/dist/korvante-modbus-master-$version-setup.exe}

# The files the setup installs, one a line: installed beside the program, so that a later setup
# removes what this version put there, and the uninstaller whatever the list holds (with the
# folders this leaves empty). NSIS reads it as ANSI text, so every name must be ASCII.
work=$root/build-windows/setup/$(basename "$out" .exe)
mkdir -p "$work" "$(dirname "$out")"
list=$work/installed-files.txt
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f=${f#./}; echo "${f//\//\\}"
  done
} >"$list"
if LC_ALL=C grep -q '[^ -~]' "$list"; then
  echo "windows-package.sh: a file name in $stage is not ASCII" >&2
  exit 1
fi
# The same compiled into the uninstaller, for a folder whose list went missing.
compiled=$work/uninstall-files.nsh
{
  while read -r f; do echo "Delete \"\$INSTDIR\\$f\""; done <"$list"
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    d=${d#./}; echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
} >"$compiled"
size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" -DLICENSE="$root/LICENSE" \
  -DSIZE_KB="$size_kb" -DFILE_LIST="$list" -DUNINSTALL_LIST="$compiled" packaging/windows/korvante-modbus-master.nsi
echo "$out ($(du -k "$out" | cut -f1) KiB; installed $size_kb KiB)"
