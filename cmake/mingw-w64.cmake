# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads variant, which
# GoogleTest needs) and runs the results under wine, so ctest can execute them here.
# The runtime is linked statically: the executables need no mingw DLLs next to them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KMM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KMM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KMM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KMM_MINGW_TRIPLET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KMM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# wine keeps its Windows folder in a prefix of this build only, prints none of its own
# diagnostics and skips the Mono and Gecko installers, which need a display and the network.
find_program(KMM_WINE NAMES wine)
if(KMM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    ${KMM_WINE})
endif()
