# The gateway's metrics: registry, text format, the bus feed and the status polling; no Qt.
add_library(kmm_metrics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MetricsRegistry.cpp ${CMAKE_CURRENT_LIST_DIR}/MetricsRegistry.h
  ${CMAKE_CURRENT_LIST_DIR}/MetricsFeed.cpp ${CMAKE_CURRENT_LIST_DIR}/MetricsFeed.h
  ${CMAKE_CURRENT_LIST_DIR}/MetricsClients.cpp ${CMAKE_CURRENT_LIST_DIR}/MetricsClients.h
  ${CMAKE_CURRENT_LIST_DIR}/MetricsPoll.cpp ${CMAKE_CURRENT_LIST_DIR}/MetricsPoll.h)
target_include_directories(kmm_metrics PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kmm_metrics PUBLIC kmm_catalog kmm_link kmm_core)
set_target_properties(kmm_metrics PROPERTIES AUTOMOC OFF AUTOUIC OFF)
# The gateway reads its metrics settings and polls with the metrics library.
target_link_libraries(kmm_gateway PUBLIC kmm_metrics)
