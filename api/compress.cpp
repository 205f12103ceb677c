// The compression calls: an image the caller holds, written as a file or
// into memory (a MemoryImagePath, "MD:" and the decimal address of the
// buffer): the Group 4 TIFF writers (funcCompressImageTIFF into a file,
// funcCompressImageMemTIFF into memory) and the gray ones
// (funcCompressImageGray, funcCompressImageMemGray), through the staged
// outputs of imaging/image_files.h.
#include "api/include/quorapi.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/image_files.h"

namespace {

// The settings of the file written, read at the call.
ImageFileSettings FileSettings() {
  ImageFileSettings s;
  s.jpegQuality = funcGetParam(kParamJpegQuality);
  s.micrTag = funcGetParam(kParamTiffMicrTag) != 0;
  return s;
}

}  // namespace

extern "C" int QUORCompressImage(const char* file, const RawImage* image) {
  return funcWriteG4File(file, image, FileSettings());
}

extern "C" int QUORCompressImageGray(const char* file, const RawImage* image, int format) {
  return funcWriteGrayFile(file, image, format, FileSettings());
}
