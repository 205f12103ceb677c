# The scanner's identification as the library reads it: the RK200 family's
# identification buffer, an RK400-family SCSI inquiry record, and the
# version text of the RK200 device library's file.
quor_fuzzer(identity SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/identity_fuzz.cpp
  LIBS quor_api quor_platform_testing)
