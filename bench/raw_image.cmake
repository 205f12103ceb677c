# The raw image services (reducers, quarter and half turns, black-and-white passes)
# on 200- and 300-dpi cheques, beside ImageMagick's MagickCore doing the
# equivalent operation on the same pixels.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MAGICKCORE REQUIRED IMPORTED_TARGET MagickCore)
quor_bench(raw_image SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/raw_image_bench.cpp
  LIBS quor_imaging quor_synth quor_platform_testing PkgConfig::MAGICKCORE)
