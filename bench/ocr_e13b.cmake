# The optical E13B reader's load beside libtiff's decoding of the same
# page, its segmentation and classification, and whole code-line reads per
# document.
find_package(TIFF REQUIRED)
quor_bench(ocr_e13b
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ocr_e13b_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/codecs/bilevel/bw_fixtures.cpp
    ${PROJECT_SOURCE_DIR}/tests/codecs/bilevel/bw_libtiff.cpp
    ${PROJECT_SOURCE_DIR}/tests/recognition/ocr/e13b_degrade.cpp
  LIBS quor_recognition quor_synth TIFF::TIFF)
