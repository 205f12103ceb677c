// The formats behind the core's dispatch.
//
// Writers are found by CompStruct::formatTag in kCodecWriters, readers by
// DecompStruct::formatTag in kCodecReaders (both in codec_core.cpp);
// header readers by the source's magic (funcInitDecomp). Each format
// defines the functions declared here: BMP and PCX in bmp.cpp and pcx.cpp,
// GIF and LZW in gif_write.cpp, gif_read.cpp and lzw_decode.cpp, TIFF in
// tiff_read.cpp, the JPEG writer in jpeg_enc_*.cpp and the JPEG reader in
// jpeg_dec_*.cpp.
//
// Rules for every format: writers' starts refuse handle 0 (code 1), write
// through funcCompWrite/funcCompSeek and make their context the current
// CompStruct; header readers find the first window (up to 8192 bytes) in
// inputWindow (inputCapacity bytes behind it) with windowFill set and the
// source positioned right after those bytes (readPos too), read more
// through funcDecompRead/Seek or funcWindowEnsure, and leave inputWindow
// to funcInitDecomp, which frees it; decoders own
// every buffer they take and free it on success and failure alike, keeping
// the failing code in savedError.
#pragma once
#include "codecs/multiformat/comp_struct.h"
#include "codecs/multiformat/decomp_struct.h"

// One row of the writer table.
struct CodecWriterMethods {
  const char* tag;
  unsigned compareLength;   // characters compared, the NUL included where it tells tags apart
  unsigned char colorSpace; // nonzero: set CompStruct::colorSpace before start
  int (*start)(CompStruct*);
  int (*end)(CompStruct*);
};

// One row of the reader table.
struct CodecReaderMethods {
  const char* tag;
  unsigned compareLength;
  int (*decode)(DecompStruct*);
  int (*decodeProgressive)(DecompStruct*);   // NULL: decode serves both
};

// BMP and PCX (bmp.cpp, pcx.cpp).
int funcBmpStart(CompStruct* cs);
int funcBmpEnd(CompStruct* cs);
int funcBmpReadHeader(DecompStruct* ds);
int funcBmpDecode(DecompStruct* ds);
int funcPcxStart(CompStruct* cs);
int funcPcxEnd(CompStruct* cs);
int funcPcxReadHeader(DecompStruct* ds);
int funcPcxDecode(DecompStruct* ds);

// GIF and LZW (gif_write.cpp, gif_read.cpp, lzw_decode.cpp).
int funcGifStart(CompStruct* cs);
int funcGifEnd(CompStruct* cs);
int funcGifReadHeader(DecompStruct* ds);
int funcGifDecode(DecompStruct* ds);
int funcLzwDecode(DecompStruct* ds);

// TIFF (tiff_read.cpp).
int funcTIFFReadHeader(DecompStruct* ds);
int funcTIFFDecode(DecompStruct* ds);

// JPEG writer: sequential and progressive start (colorSpace already set
// to 1 for the gray tags) and end.
int funcStartJpeg(CompStruct* cs);
int funcStartProgressive(CompStruct* cs);
int funcEndJpeg(CompStruct* cs);
int funcEndProgressive(CompStruct* cs);

// JPEG reader: header reader (from funcInitDecomp and for TIFF JPEG
// strips, with the first window in inputWindow) and the two decoders.
int funcJPEGReadHeader(DecompStruct* ds);
int funcJPEGDecodeSequential(DecompStruct* ds);
int funcJPEGDecodeProgressive(DecompStruct* ds);
