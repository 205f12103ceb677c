# Both magnetic decoders on arbitrary device samples.
quor_fuzzer(micr_decoders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/micr_decoders_fuzz.cpp
            LIBS quor_micr)
