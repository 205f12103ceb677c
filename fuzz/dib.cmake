# Packed bitmaps as an RK200-family scanner hands them over: the auto-crop,
# the conversion into a RawImage and the writers of every output mode.
quor_fuzzer(dib SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dib_fuzz.cpp LIBS quor_imaging quor_platform_testing)
