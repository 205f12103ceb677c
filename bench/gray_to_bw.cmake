# The gray-to-black-and-white converters (fixed threshold with and without
# the red-ink filter, edge detection, adaptive area) on 200- and 300-dpi
# cheques, each as ns per pixel and as a ratio to the fixed threshold in
# the same run; MagickCore's threshold and adaptive threshold beside them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MAGICKCORE REQUIRED IMPORTED_TARGET MagickCore)
quor_bench(gray_to_bw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gray_to_bw_bench.cpp
  LIBS quor_imaging quor_synth quor_platform_testing PkgConfig::MAGICKCORE)
