# The statistics file of a scanner: opened and stored as initialisation and
# exit do, and read back by its text dump and its XML export.
quor_fuzzer(statistics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/statistics_fuzz.cpp LIBS quor_api quor_platform_testing)
