# Install rules on Windows: both programs in one folder with the DLLs and Qt plugins that they load
# (cmake/WindowsDeploy.cmake reads their import tables; Qt's windeployqt is not needed), the
# licence and the third-party notice. The setup program (packaging/windows) packs this folder.
install(TARGETS KorvanteModbusMaster kmm RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt DESTINATION .)

find_program(KMM_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump objdump REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/QtWindowsPrefix.cmake)
# The platform plugin and the native style; PNG (the trend picture) is built into Qt Gui. Of the TLS
# backends only OpenSSL's: under wine schannel cannot present a client certificate.
set(KMM_WINDOWS_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qopensslbackend.dll)
# The OpenSSL backend loads these at run time, so no import table names them.
install(FILES ${KMM_QT_BIN_DIR}/libssl-3-x64.dll ${KMM_QT_BIN_DIR}/libcrypto-3-x64.dll DESTINATION .)
# A native build (MSYS2) has the compiler's runtime DLLs beside the compiler.
if(NOT KMM_MINGW_RUNTIME_DIRS)
  get_filename_component(KMM_MINGW_RUNTIME_DIRS "${CMAKE_CXX_COMPILER}" DIRECTORY)
endif()
list(JOIN KMM_MINGW_RUNTIME_DIRS "," _kmm_runtime)
list(JOIN KMM_WINDOWS_PLUGINS "," _kmm_plugins)
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\"
  \"-DKMM_DEST=\${CMAKE_INSTALL_PREFIX}\" \"-DKMM_OBJDUMP=${KMM_OBJDUMP}\"
  \"-DKMM_DLL_DIRS=${KMM_QT_BIN_DIR},${_kmm_runtime}\" \"-DKMM_QT_PLUGINS=${KMM_QT_PREFIX}/plugins\"
  \"-DKMM_PLUGINS=${_kmm_plugins}\" \"-DKMM_STRIP=${CMAKE_STRIP}\" -P \"${PROJECT_SOURCE_DIR}/cmake/WindowsDeploy.cmake\"
  COMMAND_ERROR_IS_FATAL ANY)")
