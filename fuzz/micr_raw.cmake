# The raw code-line event of the RK200 family: a waveform read by both of
# the library's decoders and their lines merged.
quor_fuzzer(micr_raw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/micr_raw_fuzz.cpp LIBS quor_rk200 quor_platform_testing)
