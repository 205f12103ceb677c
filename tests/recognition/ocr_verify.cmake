# The OCR verification hooks: the gray strip, the optical read of every
# image form and its combination with magnetic lines.
find_package(TIFF REQUIRED)
quor_test(test_ocr_verify
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ocr_verify_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ocr/e13b_support.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ocr/e13b_degrade.cpp
  LIBS quor_recognition quor_synth quor_platform_testing TIFF::TIFF)
