// Image files by name, or into memory for an "MD:" name.
#include "imaging/image_files.h"

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/gray_writers.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

constexpr int kOwnerOnly = win::sIRead | win::sIWrite | win::sIOwnerOnly;

// An image a Group 4 file can hold: 1 bit, at least one pixel each way.
bool TakesBWImage(const RawImage* image) {
  return image != nullptr && image->bitsPerPixel == 1 && image->width > 0 && image->height > 0;
}

bool TakesGrayImage(const RawImage* image) {
  return image != nullptr && image->width > 0 && image->height > 0 &&
         (image->bitsPerPixel == 8 || image->bitsPerPixel == 4 || image->bitsPerPixel == 24);
}

}  // namespace

int funcWriteG4File(const char* file, const RawImage* image, const ImageFileSettings& settings) {
  funcTrace("QUORCompressImage(%s)", file != nullptr ? file : "(null)");
  if (file == nullptr) return kStatusBadFileName;
  // An image without rows would make a file no reader takes (RowsPerStrip
  // 0); like any image the writer refuses, it is refused before anything
  // is written.
  if (plat::IsMemoryName(file))
    return TakesBWImage(image) ? funcCompressImageMemTIFF(file, image, settings.micrTag) : kStatusInvalid;
  if (!TakesBWImage(image)) return kStatusCompression;
  const char* name = funcCleanFileName(file);
  if (name[0] == '\0') return kStatusBadFileName;
  const int result = plat::WriteOutputFile(name, kOwnerOnly, false, kStatusFileOpen, kStatusCompression, [&](int fd) {
    // A short write keeps its own status; any other failure of the writer
    // is the compression's.
    const int r = funcCompressImageTIFF(fd, 0, image, settings.micrTag);
    return r < 0 && r != kStatusDiskWrite ? kStatusCompression : r;
  });
  if (result == kStatusFileOpen) funcTrace("Unable to Open File %s", name);
  else funcTrace("Leaving QUORCompressImage(%s)", file);
  return result;
}

int funcWriteGrayFile(const char* file, const RawImage* image, int format, const ImageFileSettings& settings) {
  funcTrace("QUORCompressImageGray(%s,%d)", file ? file : "(null)", format);
  if (!file) return kStatusBadFileName;
  if (plat::IsMemoryName(file)) return funcCompressImageMemGray(file, image, format, settings.jpegQuality);
  if (!TakesGrayImage(image) || (format != kFormatBMP && format != kFormatJPEG)) return kStatusUnsupportedImage;
  const char* name = funcCleanFileName(file);
  if (name[0] == '\0') return kStatusBadFileName;
  return plat::WriteOutputFile(name, kOwnerOnly, false, kStatusFileOpen, kStatusCompression,
                               [&](int fd) { return funcCompressImageGray(fd, format, image, settings.jpegQuality); });
}
