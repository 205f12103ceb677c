# The optical CMC7 reader on a 300-dpi gray cheque.
quor_bench(ocr_cmc7 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ocr_cmc7_bench.cpp
           LIBS quor_recognition quor_synth)
