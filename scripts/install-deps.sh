#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the program need (the demo's
# simulator and pseudo-terminals included), only what is missing; through sudo unless root.
#   install-deps.sh            build and run
#   install-deps.sh test       and what the tests and benches need
#   install-deps.sh fuzz       and the fuzzers' compiler
#   install-deps.sh package    and what building and checking the Debian package needs
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev qt6-tools-dev qt6-l10n-tools libqt6opengl6-dev libgl-dev fonts-wine
  libmodbus-dev socat)
for group in "$@"; do
  case "$group" in
    test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-tidy python3-pymodbus python3-serial-asyncio mbpoll tshark openssl xxd prometheus curl jq) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    package) packages+=(dpkg-dev file lintian desktop-file-utils appstream systemd man-db) ;;
    *) echo "install-deps.sh: unknown group $group (test, fuzz, package)" >&2; exit 2 ;;
  esac
done
bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
