# rivuzada.ini read into the parameter store, for a file of many lines.
quor_bench(ini SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_bench.cpp LIBS quor_api quor_platform_testing)
