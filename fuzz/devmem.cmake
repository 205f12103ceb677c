# Device memory images: a TIFF or BMP file image as an RK400-family scanner
# writes it into its scan buffer, turned into a RawImage in place.
quor_fuzzer(devmem SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/devmem_fuzz.cpp LIBS quor_imaging quor_platform_testing)
