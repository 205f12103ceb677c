// Image files by name, or into memory for an "MD:" name.
#include "imaging/image_files.h"

#include "core/apilog.h"
#include "core/file_names.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/gray_writers.h"
#include "imaging/tiff_g4.h"
#include "platform/files.h"

namespace {

bool IsMemoryPath(const char* file) { return file[0] == 'M' && file[1] == 'D' && file[2] == ':'; }

int CreateFile(const char* name) {
  return win::_open(name, win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary,
                    win::sIRead | win::sIWrite | win::sIOwnerOnly);
}

}  // namespace

int funcWriteG4File(const char* file, const RawImage* image) {
  funcTrace("QUORCompressImage(%s)", file != nullptr ? file : "(null)");
  if (file == nullptr) return kStatusBadFileName;
  if (IsMemoryPath(file)) return funcCompressImageMemTIFF(file, image);

  char name[256];
  funcCleanFileName(file, name);
  const int fd = CreateFile(name);
  if (fd < 0) {
    funcTrace("Unable to Open File %s", name);
    return kStatusFileOpen;
  }
  int result = funcCompressImageTIFF(fd, 0, image);
  if (result < 0) result = kStatusCompression;
  win::_close(fd);
  funcTrace("Leaving QUORCompressImage(%s)", file);
  return result;
}

int funcWriteGrayFile(const char* file, const RawImage* image, int format) {
  funcTrace("QUORCompressImageGray(%s,%d)", file ? file : "(null)", format);
  if (!file) return kStatusBadFileName;
  if (IsMemoryPath(file)) return funcCompressImageMemGray(file, image, format);
  const int fd = CreateFile(funcCleanFileName(file));
  if (fd < 0) return kStatusFileOpen;
  if (!image || image->width <= 0 || image->height <= 0 ||
      (image->bitsPerPixel != 8 && image->bitsPerPixel != 4 && image->bitsPerPixel != 24)) {
    win::_close(fd);
    return kStatusUnsupportedImage;
  }
  const int r = funcCompressImageGray(fd, format, image);
  win::_close(fd);
  return r;
}
