#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the program need (the demo's
# simulator and pseudo-terminals included), only what is missing; through sudo unless root.
#   install-deps.sh            build and run
#   install-deps.sh test       and what the tests and benches need
#   install-deps.sh fuzz       and the fuzzers' compiler
#   install-deps.sh package    and what building and checking the Debian package needs
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev fonts-wine
  libmodbus-dev socat)
for group in "$@"; do
  case "$group" in
    test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    package) packages+=(dpkg-dev file lintian desktop-file-utils appstream) ;;
    *) echo "install-deps.sh: unknown group $group (test, fuzz, package)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
