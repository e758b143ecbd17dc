# Under a cross build for Windows: writes wine-run into the build folder, which runs a Windows
# program of this build under wine, and makes it the emulator through which ctest runs the tests.
# wine keeps its Windows folder in a prefix of this build only, writes its own diagnostics only
# into the file KMM_WINE_LOG where that is set, and skips the Mono and Gecko installers, which need
# a display and the network. The program finds the Qt and mingw runtime DLLs on WINEPATH and Qt's
# plugins (offscreen for the tests) through QT_PLUGIN_PATH; drive Z: is the root of this machine's
# file system.
find_program(KMM_WINE NAMES wine REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/QtWindowsPrefix.cmake)
set(_kmm_winepath "")
foreach(dir ${KMM_QT_BIN_DIR} ${KMM_MINGW_RUNTIME_DIRS})
  string(REPLACE "/" "\\" dir "${dir}")
  string(APPEND _kmm_winepath "Z:${dir};")
endforeach()
string(REPLACE "/" "\\" _kmm_plugins "Z:${KMM_QT_PREFIX}/plugins")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run @ONLY CONTENT [=[#!/bin/bash
# Runs a Windows program of this build under wine (written by cmake/WineRunner.cmake). Wine prints
# none of its diagnostics, unless KMM_WINE_LOG names a file: then its errors go there and the
# program's own output passes as it is.
export WINEPREFIX="${WINEPREFIX:-@CMAKE_BINARY_DIR@/wineprefix}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH='@_kmm_winepath@'
export QT_PLUGIN_PATH='@_kmm_plugins@'
if [ -z "${KMM_WINE_LOG:-}" ]; then
  export WINEDEBUG="${WINEDEBUG:--all}"
  exec "@KMM_WINE@" "$@"
fi
export WINEDEBUG="${WINEDEBUG:--all,err+all}"
# The program's stderr is sorted once it ended: wine's lines ("0124:err:ntlm:...", "wine: created
# ...") go to the log, the rest (a crash report too) to stderr. A file, not a pipe: the wineserver
# that wine may start keeps the descriptor open long after.
err=$(mktemp)
"@KMM_WINE@" "$@" 0<&0 2>"$err" &
wine=$!
trap 'kill "$wine" 2>/dev/null' TERM INT HUP
wait "$wine"
status=$?
# A signal ends the wait early: the program is stopped by the trap, then waited for.
while kill -0 "$wine" 2>/dev/null; do wait "$wine"; status=$?; done
KMM_WINE_WHO="${1##*/}" awk '
  /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]:(err|warn|fixme|trace):/ || (/^wine: / && !/Unhandled/) {
    print ENVIRON["KMM_WINE_WHO"] ": " $0 >>ENVIRON["KMM_WINE_LOG"]; next
  }
  { print >"/dev/stderr" }' "$err"
rm -f "$err"
exit "$status"
]=])
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
