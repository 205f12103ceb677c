# The OCR verification hooks on arbitrary captured images (1-, 4-, 8- and
# 24-bit RawImages, packed-bitmap rows) and magnetic lines.
quor_fuzzer(ocr_verify SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ocr_verify_fuzz.cpp LIBS quor_recognition)
