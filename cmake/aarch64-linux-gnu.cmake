# Cross-compiles for 64-bit ARM Linux (Debian arm64) with Debian's multiarch: g++-aarch64-linux-gnu and the
# :arm64 Qt and GoogleTest development packages installed beside the amd64 ones (no sysroot). Qt's host
# tools (moc, rcc, lrelease) are the amd64 ones; the tests run under qemu-user-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KMM_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${KMM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KMM_CROSS_TRIPLET}-g++)
set(CMAKE_STRIP /usr/bin/${KMM_CROSS_TRIPLET}-strip)
set(CMAKE_LIBRARY_ARCHITECTURE ${KMM_CROSS_TRIPLET})

# Packages are looked up in the arm64 folders of /usr only, programs on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/lib/${KMM_CROSS_TRIPLET} /usr/${KMM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_PREFIX_PATH /usr/lib/${KMM_CROSS_TRIPLET}/cmake)
set(Qt6_DIR /usr/lib/${KMM_CROSS_TRIPLET}/cmake/Qt6)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# The arm64 Qt brings a host-info package of its own, which would send the lookup of the host tools
# (LinguistTools) to its own folder.
set(Qt6HostInfo_DIR ${QT_HOST_PATH_CMAKE_DIR}/Qt6HostInfo)

# The arm64 loader and libraries live where multiarch puts them, which qemu finds without a prefix.
find_program(KMM_QEMU_AARCH64 qemu-aarch64-static)
if(KMM_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KMM_QEMU_AARCH64})
endif()
