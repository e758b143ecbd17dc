# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads variant, which
# GoogleTest and Qt need) against the mingw build of Qt named by KMM_QT_MINGW (its prefix), and
# runs the results under wine, so ctest can execute them here. The C++ runtime is the shared one,
# as in Qt's own DLLs: one runtime in the process, so exceptions and allocations may cross a DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KMM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KMM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KMM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KMM_MINGW_TRIPLET}-windres)

# try_compile projects get the Qt prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KMM_QT_MINGW)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KMM_MINGW_TRIPLET})
if(KMM_QT_MINGW)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KMM_QT_MINGW})
  list(APPEND CMAKE_PREFIX_PATH ${KMM_QT_MINGW})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The mingw runtime DLLs that every program built here loads.
set(KMM_MINGW_RUNTIME_DIRS /usr/lib/gcc/${KMM_MINGW_TRIPLET}/12-posix /usr/${KMM_MINGW_TRIPLET}/lib)

# The tests run under wine through a runner that the build writes (cmake/WineRunner.cmake).
