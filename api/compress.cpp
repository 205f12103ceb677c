// The compression calls: an image the caller holds, written as a file or
// into memory.
#include "api/include/quorapi.h"
#include "imaging/image_files.h"

extern "C" int QUORCompressImage(const char* file, const RawImage* image) { return funcWriteG4File(file, image); }

extern "C" int QUORCompressImageGray(const char* file, const RawImage* image, int format) {
  return funcWriteGrayFile(file, image, format);
}
