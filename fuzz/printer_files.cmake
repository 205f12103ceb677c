# The files of both ink-jet printing paths: the RK200 family's logo bitmap
# and ASCII font, the RK400 family's logo bitmap and printer font.
quor_fuzzer(printer_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/printer_files_fuzz.cpp
  LIBS quor_api zo2viv rk4dll wnaspi32 quor_platform_testing)
