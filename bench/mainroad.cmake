# One cheque through the whole RK200 capture into two Group 4 TIFF files,
# beside libtiff writing the same two images.
find_package(TIFF REQUIRED)
quor_bench(mainroad SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mainroad_bench.cpp
  LIBS quor_api zo2viv quor_synth quor_platform_testing TIFF::TIFF)
