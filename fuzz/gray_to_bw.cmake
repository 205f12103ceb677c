# The gray-to-black-and-white converters and the red-ink filter on images
# of any content and small size, into raw results and a memory image.
quor_fuzzer(gray_to_bw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gray_to_bw_fuzz.cpp
            LIBS quor_imaging)
