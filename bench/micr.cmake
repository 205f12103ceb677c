# Both magnetic decoders on one typical document.
quor_bench(micr SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/micr_bench.cpp
           LIBS quor_micr quor_synth)
