# The quality analysis on outside TIFF bytes: loaders (memory and file),
# geometry and streak passes, write-back.
quor_fuzzer(iqa
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/iqa_fuzz.cpp
  LIBS quor_recognition)
