# The optical CMC7 reader on arbitrary gray pages, and its merge on
# arbitrary lines.
quor_fuzzer(ocr_cmc7 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ocr_cmc7_fuzz.cpp
            LIBS quor_recognition)
