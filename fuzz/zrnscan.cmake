# The expected-document table and the endorsement-text formatter on
# arbitrary code lines, patterns and typed texts.
quor_fuzzer(zrnscan_expect
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zrnscan_expect_fuzz.cpp
  LIBS quor_api)

# The best-image scan's front search and score on arbitrary gray and
# colour images, magnetic lines, options and exception rows.
quor_fuzzer(zrnscan_front
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zrnscan_front_fuzz.cpp
  LIBS quor_api)
