# The optical E13B reader: loads, speck removal, boxes, the two classifiers
# and the gap search, against synthetic cheques and libtiff's files.
find_package(TIFF REQUIRED)
file(GLOB _ocr_e13b_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ocr/e13b_*_test.cpp)
quor_test(test_ocr_e13b
  SOURCES ${_ocr_e13b_tests} ${CMAKE_CURRENT_SOURCE_DIR}/ocr/e13b_support.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ocr/e13b_degrade.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ocr/e13b_score.cpp
  LIBS quor_recognition quor_synth quor_platform_testing TIFF::TIFF)
