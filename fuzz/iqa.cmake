# The quality analysis on outside TIFF bytes: loaders (memory and file),
# geometry and streak passes, write-back.
quor_fuzzer(iqa
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/iqa_fuzz.cpp
  LIBS quor_recognition)
# The entry points' work on outside images: a device's packed bitmap (the
# double-feed confirmation and the driver with every test), a caller's gray
# RawImage and an image file of any format the codec reads.
quor_fuzzer(iqa_entry
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/iqa_entry_fuzz.cpp
  LIBS quor_recognition)
