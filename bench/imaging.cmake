# The Group 4 TIFF writer beside libtiff's, on the same cheque image.
find_package(TIFF REQUIRED)
quor_bench(imaging SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imaging_bench.cpp
  LIBS quor_imaging quor_synth quor_platform_testing TIFF::TIFF)
