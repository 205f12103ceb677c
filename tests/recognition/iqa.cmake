# Tests of the image-quality analysis. libtiff writes the canvases and reads
# what the write-back wrote; ImageMagick counts black as an oracle.
find_package(TIFF REQUIRED)
file(GLOB _iqa_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/iqa/*_test.cpp)
quor_test(test_iqa
  SOURCES ${_iqa_tests} ${CMAKE_CURRENT_LIST_DIR}/iqa/iqa_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/imaging/imaging_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/codecs/bilevel/bw_fixtures.cpp
  LIBS quor_recognition quor_synth quor_platform_testing TIFF::TIFF)
