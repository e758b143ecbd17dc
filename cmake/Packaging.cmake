# Install rules and the Debian package: the window as korvante-modbus-master, kmm, the menu entry,
# AppStream metainfo, icons, man pages and the udev rule. `bash scripts/package.sh` builds it.
include(GNUInstallDirs)

set(KMM_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)

install(PROGRAMS $<TARGET_FILE:KorvanteModbusMaster> DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME korvante-modbus-master)
# Installed under another name than the target's, so stripped here rather than by CPack.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvante-modbus-master\")")
install(TARGETS kmm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${KMM_PACKAGING}/korvante-modbus-master.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KMM_PACKAGING}/de.korvante.ModbusMaster.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KMM_PACKAGING}/icons/korvante-modbus-master.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${KMM_PACKAGING}/icons/korvante-modbus-master-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME korvante-modbus-master.png)
endforeach()
install(FILES ${KMM_PACKAGING}/60-korvante-modbus-master.rules DESTINATION lib/udev/rules.d)

set(KMM_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/korvante-modbus-master)

# Man pages and the changelog go in compressed, as Debian's policy wants them.
set(KMM_COMPRESSED)
foreach(page korvante-modbus-master.1 kmm.1)
  if(EXISTS ${KMM_PACKAGING}/man/${page})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND gzip -9n -c ${KMM_PACKAGING}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
      DEPENDS ${KMM_PACKAGING}/man/${page} VERBATIM)
    list(APPEND KMM_COMPRESSED ${CMAKE_BINARY_DIR}/man/${page}.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9n -c ${KMM_PACKAGING}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${KMM_PACKAGING}/changelog VERBATIM)
add_custom_target(kmm_packaging_files ALL DEPENDS ${KMM_COMPRESSED} ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${KMM_PACKAGING}/copyright
  ${PROJECT_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt DESTINATION ${KMM_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvante-modbus-master)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR KORVANTE)
set(CPACK_PACKAGE_CONTACT "KORVANTE Service <service@korvante.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for EV Ampliva charging controllers (Modbus RTU/TCP)")
set(CPACK_PACKAGE_DESCRIPTION "The window a service technician uses on EV Ampliva charging
controllers: scan an RS485 bus or a network for controllers, read identity,
status and settings, write settings and RS485 parameters, reset a fault and
update the firmware through the bootloader. Includes kmm, the same work from
the command line, and a udev rule for common USB-RS485 adapters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
