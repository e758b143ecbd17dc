# Under a cross build for Windows: writes wine-run into the build folder, which runs a Windows
# program of this build under wine, and makes it the emulator through which ctest runs the tests.
# wine keeps its Windows folder in a prefix of this build only, prints none of its own diagnostics
# and skips the Mono and Gecko installers, which need a display and the network. The program finds
# the Qt and mingw runtime DLLs on WINEPATH and Qt's plugins (offscreen for the tests) through
# QT_PLUGIN_PATH; drive Z: is the root of this machine's file system.
find_program(KMM_WINE NAMES wine REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/QtWindowsPrefix.cmake)
set(_kmm_winepath "")
foreach(dir ${KMM_QT_BIN_DIR} ${KMM_MINGW_RUNTIME_DIRS})
  string(REPLACE "/" "\\" dir "${dir}")
  string(APPEND _kmm_winepath "Z:${dir};")
endforeach()
string(REPLACE "/" "\\" _kmm_plugins "Z:${KMM_QT_PREFIX}/plugins")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run @ONLY CONTENT [=[#!/bin/sh
# Runs a Windows program of this build under wine (written by cmake/WineRunner.cmake).
export WINEPREFIX="${WINEPREFIX:-@CMAKE_BINARY_DIR@/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH='@_kmm_winepath@'
export QT_PLUGIN_PATH='@_kmm_plugins@'
exec "@KMM_WINE@" "$@"
]=])
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
