// A TIFF file turned between little-endian ("II") and big-endian ("MM"):
// the header, every directory of the chain and every value of more than
// one byte per item; the image data stay as they are.
#pragma once

// 0 done; 1 the file cannot be opened for reading and writing, or its
// name is a symbolic link (never written through); 2 no memory; 3 not a
// TIFF (neither "II" nor "MM", or a version below 42); 4 the file cannot
// be converted: a directory that cannot be read (fewer
// than 48 bytes, an entry count outside 4 to 128), a chain that loops, a
// value outside the file or overlapping another structure, an unknown field
// type, a pointer to a further directory, or samples of more than 8 bits
// (whose data would need turning too); 5 the rewrite failed. The whole
// chain is checked before anything is written, and the file is rewritten
// whole and put in place only when complete, so a failure leaves it as it
// was.
int funcSwapTIFFByteOrder(const char* file);
