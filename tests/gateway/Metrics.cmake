kmm_add_test(test_metrics_registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsRegistryTest.cpp LIBS kmm_metrics
  LABELS unit)
kmm_add_test(test_metrics_feed SOURCES ${CMAKE_CURRENT_LIST_DIR}/MetricsFeedTest.cpp LIBS kmm_metrics LABELS unit)
