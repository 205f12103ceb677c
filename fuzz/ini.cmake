# The rivuzada.ini reader and writer on arbitrary file contents, with the
# RK200 back end selected and no device connected.
quor_fuzzer(ini_reader
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_reader_fuzz.cpp
  LIBS quor_api quor_platform_testing)
