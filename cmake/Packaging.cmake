# Install rules and the Debian packages, one per component:
#   gateway  korvante-kmm: kmm, its man page, the udev rule and the kmm-serve@ unit, on Qt Core, Network and
#            SerialPort only;
#   window   korvante-modbus-master: the window, menu entry, AppStream metainfo, icons and its man page,
#            depending on korvante-kmm of the same version, so that a machine has one kmm.
# With KMM_WINDOW=OFF only the gateway package is made. `bash scripts/package.sh` builds both,
# `bash scripts/gateway-package.sh` the gateway package for amd64 and arm64.
include(GNUInstallDirs)

set(KMM_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)
set(KMM_DEB_RELEASE 2)
set(KMM_DEB_VERSION ${PROJECT_VERSION}-${KMM_DEB_RELEASE})

install(TARGETS kmm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gateway)
install(FILES ${KMM_PACKAGING}/60-korvante-modbus-master.rules DESTINATION lib/udev/rules.d COMPONENT gateway)
# kmm serve as a service: the systemd template and the documented example of its configuration.
install(FILES ${KMM_PACKAGING}/systemd/kmm-serve@.service DESTINATION lib/systemd/system COMPONENT gateway)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kmm-serve.conf.example
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvante-kmm/examples COMPONENT gateway)

# Man pages and changelogs go in compressed, as Debian's policy wants them; with a Debian revision in the
# version the changelog is changelog.Debian.
set(KMM_COMPRESSED)
function(kmm_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/gateway
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(KMM_COMPRESSED ${KMM_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
kmm_gzip(${KMM_PACKAGING}/man/kmm.1 ${CMAKE_BINARY_DIR}/man/kmm.1.gz)
kmm_gzip(${KMM_PACKAGING}/gateway/changelog ${CMAKE_BINARY_DIR}/gateway/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/kmm.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gateway)
install(FILES ${CMAKE_BINARY_DIR}/gateway/changelog.Debian.gz ${KMM_PACKAGING}/gateway/copyright
  ${PROJECT_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvante-kmm COMPONENT gateway)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/prometheus/korvante-rules.yml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/korvante COMPONENT gateway)

if(KMM_WINDOW)
  install(PROGRAMS $<TARGET_FILE:KorvanteModbusMaster> DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME korvante-modbus-master COMPONENT window)
  # Installed under another name than the target's, so stripped here rather than by CPack.
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvante-modbus-master\")" COMPONENT window)
  install(FILES ${KMM_PACKAGING}/korvante-modbus-master.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT window)
  install(FILES ${KMM_PACKAGING}/de.korvante.ModbusMaster.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT window)
  install(FILES ${KMM_PACKAGING}/icons/korvante-modbus-master.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${KMM_PACKAGING}/icons/korvante-modbus-master-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME korvante-modbus-master.png
      COMPONENT window)
  endforeach()
  kmm_gzip(${KMM_PACKAGING}/man/korvante-modbus-master.1 ${CMAKE_BINARY_DIR}/man/korvante-modbus-master.1.gz)
  kmm_gzip(${KMM_PACKAGING}/changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/korvante-modbus-master.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT window)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz ${KMM_PACKAGING}/copyright
    ${PROJECT_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvante-modbus-master COMPONENT window)
endif()
add_custom_target(kmm_packaging_files ALL DEPENDS ${KMM_COMPRESSED})

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL gateway)
if(KMM_WINDOW)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_PACKAGE_NAME korvante-modbus-master)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KMM_DEB_RELEASE})
set(CPACK_PACKAGE_VENDOR KORVANTE)
set(CPACK_PACKAGE_CONTACT "KORVANTE Service <service@korvante.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
# Cross-built (cmake/aarch64-linux-gnu.cmake): the package is for the target, not for this machine.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()

set(CPACK_DEBIAN_GATEWAY_PACKAGE_NAME korvante-kmm)
set(CPACK_DEBIAN_GATEWAY_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_GATEWAY_DESCRIPTION "command-line Modbus master for EV Ampliva charging controllers
kmm reads and writes EV Ampliva charging controllers over Modbus RTU (an
RS485 adapter) or Modbus TCP: scan a bus, read identity, status and
settings, write settings or a settings file (with a dry run that shows the
differences first), reset a fault and update the firmware. With --json every
command ends with one result object for scripts and configuration management.
For gateways and servers: no window, no graphics libraries. Includes a udev
rule for common USB-RS485 adapters.")
# Before the split the window's package carried kmm, its man page and the udev rule.
set(CPACK_DEBIAN_GATEWAY_PACKAGE_REPLACES "korvante-modbus-master (<< ${KMM_DEB_VERSION})")
set(CPACK_DEBIAN_GATEWAY_PACKAGE_BREAKS "korvante-modbus-master (<< ${KMM_DEB_VERSION})")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME korvante-modbus-master)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION "service tool for EV Ampliva charging controllers (Modbus RTU/TCP)
The window a service technician uses on EV Ampliva charging
controllers: scan an RS485 bus or a network for controllers, read identity,
status and settings, write settings and RS485 parameters, reset a fault and
update the firmware through the bootloader. Depends on korvante-kmm, the same
work from the command line, with a udev rule for common USB-RS485 adapters.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "korvante-kmm (= ${KMM_DEB_VERSION})")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS fonts-wine)
include(CPack)
