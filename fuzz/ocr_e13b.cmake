# The optical E13B reader on arbitrary TIFF bytes, from memory and from a
# file: the loads, speck removal, the box search, the classifiers and the
# gap search.
quor_fuzzer(ocr_e13b SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ocr_e13b_fuzz.cpp
            LIBS quor_recognition)
