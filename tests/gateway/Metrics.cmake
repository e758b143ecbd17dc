kmm_add_test(test_metrics_registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsRegistryTest.cpp LIBS kmm_metrics
  LABELS unit)
kmm_add_test(test_metrics_feed SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsFeedTest.cpp LIBS kmm_metrics LABELS unit)
if(KMM_GUI)
  kmm_add_test(test_metrics_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsHttpTest.cpp LIBS kmm_platform
    LABELS driver)
endif()
kmm_add_test(test_metrics_poll SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsPollTest.cpp LIBS kmm_metrics LABELS unit)
kmm_add_test(test_metrics_clients SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsClientsTest.cpp LIBS kmm_metrics
  LABELS unit)
# The alert rules: valid, and each alert fires where its unit test says.
find_program(KMM_PROMTOOL promtool)
if(KMM_PROMTOOL)
  add_test(NAME prometheus_rules COMMAND sh -c "\"$0\" check rules korvante-rules.yml && \"$0\" test rules korvante-rules.test.yml"
    ${KMM_PROMTOOL} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/prometheus)
  set_tests_properties(prometheus_rules PROPERTIES LABELS unit)
endif()
kmm_add_test(test_metrics_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsConfigTest.cpp LIBS kmm_gateway
  LABELS unit)
