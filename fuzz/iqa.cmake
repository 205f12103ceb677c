# The quality analysis on outside TIFF bytes: loaders (memory and file),
# geometry and streak passes, write-back; with the recording stand-ins for
# the device calls.
quor_fuzzer(iqa
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/iqa_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/tests/api/config_fakes.cpp
          ${PROJECT_SOURCE_DIR}/tests/api/device_fakes.cpp
  LIBS quor_recognition)
