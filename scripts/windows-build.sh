#!/usr/bin/env bash
# Cross-builds the whole program for 64-bit Windows: every layer, the window, kmm and the tests,
# against the mingw build of Qt in ../shared/qt6-mingw (unpacked into build-windows/, never into
# the source tree; KMM_QT_MINGW_ARCHIVE may name another archive), with GoogleTest built from
# Debian's sources by the same toolchain. Installs the programs with the DLLs and plugins they
# load into build-windows/stage, the folder that the setup packs and the installed-program checks
# run. KMM_JOBS compilers at a time, two unless told. The end-to-end tests use the Linux controller simulator
# of build/ (scripts/build.sh). Installs only missing packages; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
toolchain=$root/cmake/mingw-w64.cmake
# KMM_QT_MINGW_ARCHIVE names the archive where the clone has no ../shared beside it.
qt_archive=${KMM_QT_MINGW_ARCHIVE:-$(cd "$root/.." && pwd)/shared/qt6-mingw/qt6-mingw-6.4.2.tar.xz}
jobs=${KMM_JOBS:-2}

bash scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 \
  libgtest-dev libgmock-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev

mkdir -p "$out"
qt=$out/qt6-mingw
stamp=$out/qt6-mingw.sha256
sum=$(sha256sum "$qt_archive" | cut -d' ' -f1)
if [ ! -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$sum" ]; then
  rm -rf "$qt"
  tar -xJf "$qt_archive" -C "$out"
  echo "$sum" >"$stamp"
fi

gtest=$out/googletest
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" -j"$jobs"
  cmake --install "$gtest/build" >/dev/null
fi

# RelWithDebInfo as on Linux: at -O3 this g++ 12 warns falsely (-Warray-bounds) about a vector insert in a test.
cmake -S . -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKMM_QT_MINGW="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKMM_TOOLS=OFF -DKMM_BENCH=OFF -DKMM_TESTS=ON -DKMM_WERROR="${KMM_WERROR:-OFF}" \
  -DGTest_DIR="$gtest/install/lib/cmake/GTest" -DKMM_LINUX_SIM="$root/build/tools/controller-sim/controller-sim" >/dev/null
cmake --build "$out/build" -j"$jobs"
rm -rf "$out/stage"
cmake --install "$out/build" --prefix "$out/stage" --strip >/dev/null
echo "Windows build in $out/build, installed program in $out/stage"
