# The best-image scan's helpers: the expected-document table, the
# endorsement records, the kept optical line and the work buffers.
# The imaging helpers build raw images; they read TIFF files with libtiff.
find_package(TIFF REQUIRED)
quor_test(test_zrnscan
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_expect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_endorse_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_score_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_settings_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/imaging/imaging_support.cpp
  LIBS quor_recognition quor_imaging quor_platform_testing TIFF::TIFF)

# ZRNScan end to end: initialised from rivuzada.ini against the simulated
# RK200-family scanner (and the RK400 stand-ins), with the reports on.
quor_test(test_zrnscan_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_road_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_caller_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_stale_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_figures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_pinned_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zrnscan_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/api/scan/capture_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/imaging/imaging_support.cpp
  LIBS quor_api zo2viv rk4dll wnaspi32 quor_platform_testing TIFF::TIFF)
