# JPEG encoding, ours (plain and lane paths) beside libjpeg-turbo (SIMD
# and scalar), memory to memory; one of the images is a synthetic scan.
find_package(JPEG REQUIRED)
quor_bench(jpeg_enc SOURCES jpeg_enc_bench.cpp LIBS quor_multiformat quor_synth JPEG::JPEG ${CMAKE_DL_LIBS})
