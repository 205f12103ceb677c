// The endorsement calls: the check endorsement bitmap, its BMP writer and
// the virtual endorsement, over imaging/endorsement.
#include "api/include/quorapi.h"
#include "imaging/endorsement/endorse.h"
#include "imaging/endorsement/virtual_endorse.h"

extern "C" int CheckEndorsementStart(int scannerType, int width) {
  return funcCheckEndorsementStart(scannerType, width);
}

extern "C" int CheckEndorsementText(int scannerType, int fontHeight, int x, int y, int bold, int italic,
                                    const char* fontFace, const char* text) {
  return funcCheckEndorsementText(scannerType, fontHeight, x, y, bold, italic, fontFace, text);
}

extern "C" int CheckEndorsementDoubleWidth(int reserved) {
  return funcCheckEndorsementDoubleWidth(reserved);
}

extern "C" int CheckEndorsementInvert(int textOnly) {
  return funcCheckEndorsementInvert(textOnly);
}

extern "C" int CheckEndorsementEnd(int scannerType, const char* file) {
  return funcCheckEndorsementEnd(scannerType, file);
}

extern "C" win::HGLOBAL CheckEndorsementEndhDIB(int scannerType) {
  return funcCheckEndorsementEndhDIB(scannerType);
}

extern "C" int RawToBMP(const char* file, const unsigned char* pixels, int width, int rows, int bitsPerPixel, int xDpi,
                        int yDpi) {
  return funcRawToBMP(file, pixels, width, rows, bitsPerPixel, xDpi, yDpi);
}

extern "C" int ZRNVirtualEndorsement(RawImage* image, const char* text, int fontHeight, int x, int y, int bold,
                                     int italic, int rotation, int fillMode, int red, int green, int blue,
                                     const char* fontFace) {
  return funcZRNVirtualEndorsement(image, text, fontHeight, x, y, bold, italic, rotation, fillMode, red, green, blue,
                                   fontFace);
}
