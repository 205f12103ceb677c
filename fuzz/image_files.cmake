# Image files as the library opens them: TIFF page directories and page
# counts, the codec's header reader on a descriptor, and a page shown in
# an image window (the band decoder or the codec reading the file).
quor_fuzzer(image_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_files_fuzz.cpp
  LIBS quor_imaging quor_platform_testing)
