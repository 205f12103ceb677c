# Files created one after another in one folder through the path translator,
# beside the same files created with plain POSIX calls.
quor_bench(paths SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/paths_bench.cpp LIBS quor_platform quor_platform_testing)
