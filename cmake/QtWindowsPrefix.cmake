# Where the Windows build of Qt keeps its DLLs (KMM_QT_BIN_DIR) and its plugins (KMM_QT_PREFIX/plugins),
# read off the imported Qt6::Core.
get_target_property(_kmm_qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _kmm_qtcore)
  get_target_property(_kmm_qtcore Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(KMM_QT_BIN_DIR "${_kmm_qtcore}" DIRECTORY)
get_filename_component(KMM_QT_PREFIX "${KMM_QT_BIN_DIR}" DIRECTORY)
