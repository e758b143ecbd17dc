#!/usr/bin/env bash
# Proves the Qt-free layers portable to Windows: cross-builds core, catalog, link and control and their
# unit tests with mingw-w64 (GoogleTest from Debian's sources, built with the same toolchain) and
# runs the tests under wine. Installs only what is missing; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
toolchain=$root/cmake/mingw-w64.cmake

bash scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev libgmock-dev

# GoogleTest as Windows libraries, installed into the build folder for find_package.
gtest=$build/googletest
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build"
  cmake --install "$gtest/build" >/dev/null
fi

# RelWithDebInfo as on Linux: at -O3 this g++ 12 warns falsely (-Warray-bounds) about a vector insert in a test.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKMM_GUI=OFF -DKMM_TOOLS=OFF -DKMM_BENCH=OFF -DGTest_DIR="$gtest/install/lib/cmake/GTest"
cmake --build "$build"

# Create the wine prefix once before tests start in parallel, and keep one wineserver for all of them.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
wine wineboot --init
cd "$build"
# Under load wine now and then fails to start a test process (no output, 0.1 s): such a test gets
# a second start; one that fails twice fails the check.
ctest --output-on-failure --timeout 300 -j2 -L unit --repeat until-pass:2
