# The optical CMC7 reader and its merge with the magnetic read.
set(_cmc7_dir ${CMAKE_CURRENT_SOURCE_DIR}/ocr)
quor_test(test_ocr_cmc7
  SOURCES ${_cmc7_dir}/cmc7_reader_test.cpp ${_cmc7_dir}/cmc7_merge_test.cpp
  LIBS quor_recognition quor_micr quor_synth quor_platform_testing)

# Accuracy over synthetic cheques, frozen as floors.
quor_test(test_ocr_cmc7_corpus
  SOURCES ${_cmc7_dir}/cmc7_corpus_test.cpp
  LIBS quor_recognition quor_synth)
