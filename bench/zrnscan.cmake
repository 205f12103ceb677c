# One cheque through ZRNScan on the simulated RK200 scanner, beside the
# parts of its front candidates measured alone.
quor_bench(zrnscan SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zrnscan_bench.cpp
  LIBS quor_api zo2viv quor_synth quor_platform_testing)
