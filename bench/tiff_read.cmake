# The multi-format codec's TIFF reader beside libtiff, on the same files.
find_package(TIFF REQUIRED)
quor_bench(tiff_read SOURCES tiff_read_bench.cpp LIBS quor_multiformat TIFF::TIFF)
