# Code lines as the readers deliver them: the formatter of every "MICR:
# Format", the combination with an optical read under the generic and the
# YD rules, and the choice between two passes.
quor_fuzzer(codeline SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/codeline_fuzz.cpp LIBS quor_micr quor_platform_testing)
