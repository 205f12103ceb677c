# The quality analysis's load, geometry and streak passes on a 200-dpi
# cheque, with libtiff decoding the same file beside the load.
find_package(TIFF REQUIRED)
quor_bench(iqa SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/iqa_bench.cpp
  LIBS quor_recognition quor_synth quor_platform_testing TIFF::TIFF)
