# The TIFF tools on arbitrary file bytes: the tag loader and reader, the
# border's loader, the byte swapper, the combiner's directory walks and the
# memory-image measure.
quor_fuzzer(tiff_tools
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tiff_tools_fuzz.cpp
  LIBS quor_imaging quor_platform_testing)
