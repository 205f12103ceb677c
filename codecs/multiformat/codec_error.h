// CodecLastError: the multi-format codec's one last-error code, and its
// texts. Entry operations clear it when they start; the failing step sets
// it; the entry operation then answers -1.
#pragma once

enum CodecErrorCode : int {
  kCodecOk = 0,
  kCodecBadHandle = 1,
  kCodecNoMemory = 2,
  kCodecSeekFailed = 3,
  kCodecReadFailed = 4,
  kCodecBadHeaderId = 5,
  kCodecBadPalette = 6,
  kCodecBadDataOffset = 7,
  kCodecBadDimensions = 8,
  kCodecUnexpectedEnd = 9,
  kCodecBadGifCode = 10,
  kCodecGifNoImage = 11,
  kCodecNullContext = 12,
  kCodecUnsupportedDepth = 13,
  kCodecCallbackFailed = 14,
  kCodecWriterDepth = 15,
  kCodecShortWrite = 19,
  kCodecNoFrame = 20,
  kCodecScanBeforeFrame = 21,
  kCodecJpegUnsupported = 22,
  kCodecTooFewColours = 31,
  kCodecQuantTable = 32,
  kCodecNoPalette = 38,
  kCodecProgressiveUnsupported = 53,
  kCodecBlockAllocate = 54,
  kCodecBlockGet = 55,
  kCodecBlockRelease = 56,
  kCodecTiffByteOrder = 65,
  kCodecTiffType = 66,
  kCodecTiffVersion = 67,
  kCodecTiffIfdOffset = 68,
  kCodecTiffNotInEntry = 69,
  kCodecTiffStripType = 70,
  kCodecTiffUnsupported = 71,
  kCodecColorAdd = 72,
  kCodecColorMultiply = 73,
  // Files of kinds the readers do not take, each by its own cause.
  kCodecBmpTopDown = 75,
  kCodecBmpCompressed = 76,
  kCodecTiffOldJpeg = 77,
};

// The current code.
int funcGetCodecError();
// The code's text; codes without one answer
// "Error code does not match known errors.".
const char* funcCodecErrorText(int code);

// For the codec's own modules: set or clear the code.
void funcSetCodecError(int code);
// Sets the code and answers -1, for "return funcCodecFail(code);".
int funcCodecFail(int code);
