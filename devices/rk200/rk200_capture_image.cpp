// RK200 capture: the hand-over of the code line and of each side's packed
// bitmap to the compression services.
#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/status_codes.h"
#include "devices/code_line_check_settings.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_session.h"
#include "imaging/dib_crop.h"
#include "imaging/dib_output.h"
#include "imaging/gray_writers.h"
#include "platform/clock.h"

namespace {

// Hands over what the device events left in the RK200 session: the code line as text, and each
// side's packed bitmap as a compressed file or a RawImage. Both side functions mark the bitmap's
// header, derive a threshold from their side's parameter, crop in place and then go through
// Deliver, which picks the file or the buffer and returns a size or a negative status. They split
// that result into their own return value and the caller's size. A side whose bitmap pointer is
// still NULL answers 0 and leaves the caller's size untouched.
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 132;

// The resolution a side's pixels have: the one of the configuration the
// device took (a setting changed since reaches it only before a later
// document), else the one parameter 6 names.
int Dpi(bool rear) {
  // Both sources give dpi: the loaded value was already converted when the configuration was
  // written, and 0 means no load is known. Parameter 6 is then mapped here the same way, for
  // example 4 to 300.
  if (const int loaded = funcRK200LoadedDpi(rear); loaded > 0) return loaded;
  switch (funcGetParam(kParamResolution)) {
    case 0: return 100;
    case 4: return 300;
    default: return 200;
  }
}

// Copied with memcpy because the header is a plain byte buffer: no alignment is assumed and no
// pointer of another type is used.
std::int32_t Field32(const win::BYTE* p, int offset) {
  std::int32_t v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}
std::int16_t Field16(const win::BYTE* p, int offset) {
  std::int16_t v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// The two marks the device library reads back from its own header.
void MarkHeader(win::BYTE* dib) {
  // Written straight into the session's bitmap, so this has to come before the crop and the
  // compression that read the header.
  dib[16] = 1;
  dib[18] = funcGetParam(kParamGray256) == 1 ? 8 : 4;
}

// Compression into the file, or conversion into the RawImage; the size or
// a negative status.
int Deliver(win::BYTE* dib, bool rear, const char* file, ScanImageBuffer* buffer, int format, int threshold,
            char* codeLine) {
  const int crop = funcGetParam(kParamCropEnable);
  const int cropThreshold = funcGetParam(kParamCropThreshold);
  const int dpi = Dpi(rear);
  const DibOutputSettings settings = funcRK200OutputSettings();
  // A file name wins over a buffer when both are given.
  if (file != nullptr)
    return KZ_CompressDIB(dib, file, format, crop, cropThreshold, threshold, dpi, codeLine, settings);
  // Without a buffer for the side the image is only taken and counted.
  if (buffer == nullptr || buffer->image == nullptr) return 0;
  // The room is checked before the conversion writes anything, so a buffer that is too small stays
  // unwritten and the side answers kStatusNoMemory.
  if (!funcScanBufferRoom(buffer, funcDIBToRawImageBytes(dib, format))) return kStatusNoMemory;
  return funcDIBToRawImage(dib, buffer->image, format, crop, cropThreshold, threshold, dpi, codeLine, settings);
}

}  // namespace

// Read from the store at each call, so a parameter changed between two sides already applies to
// the second one.
DibOutputSettings funcRK200OutputSettings() {
  return {funcGetParam(kParamOcrMicrVerify), funcGetParam(kParamMicrFont), funcGetParam(kParamJpegQuality),
          funcPelvoJPEG(), funcReadCodeLineCheckSettings(), funcGetParam(kParamTiffMicrTag) != 0};
}

int funcRK200CopyMICR(char* buffer, int size) {
  RK200Session& s = funcRK200Session();
  if (buffer != nullptr && size >= 1) {
    // The search for the NUL stops one short of the array, so an unterminated code line cannot run
    // past it. With size 5 and a code line of 8 characters, 4 are copied and the NUL goes to
    // buffer[4].
    std::size_t n = ::strnlen(s.RK200CodeLine, sizeof s.RK200CodeLine - 1);
    if (n > static_cast<std::size_t>(size) - 1) n = static_cast<std::size_t>(size) - 1;
    std::memcpy(buffer, s.RK200CodeLine, n);
    buffer[n] = '\0';
  }
  funcTrace("End funcRK200GetMICR: iStatus = %d, psMICR = %s", 0, buffer != nullptr ? buffer : "");
  return 0;
}

int funcRK200GetFrontImage(const char* frontFile, ScanImageBuffer* front, int* size, int format, char* codeLine) {
  funcTrace("Start funcRK200GetFrontImage:");
  RK200Session& s = funcRK200Session();
  if (s.pDIBPtrFront == nullptr) return 0;
  auto* dib = const_cast<win::BYTE*>(s.pDIBPtrFront);
  MarkHeader(dib);
  // A higher parameter gives a lower threshold: 8 gives 128, 12 gives 64, and 0 gives 256.
  const int threshold = (16 - funcGetParam(kParamFrontThreshold)) * 16;
  funcTrace("pDIBPtrFront = %ld", static_cast<long>(reinterpret_cast<std::uintptr_t>(dib)));
  const std::int32_t width = Field32(dib, 4), height = Field32(dib, 8);
  funcTraceDetail("pDIBPtrFront:  %ld %ld %ld %d %d %ld %ld", static_cast<long>(Field32(dib, 0)),
               static_cast<long>(width), static_cast<long>(height), Field16(dib, 12), Field16(dib, 14),
               static_cast<long>(Field32(dib, 16)), static_cast<long>(Field32(dib, 20)));
  int status = 0;
  // Measured before the crop, on the size the device delivered. One short dimension is enough: 199
  // by 500 is refused with size 0, and nothing is compressed.
  if (width < kMinWidth || height < kMinHeight) {
    if (size != nullptr) *size = 0;
    status = kStatusDocumentTooLong;
  } else {
    DIBCrop(funcGetParam(kParamCropEnable), funcGetParam(kParamCropThreshold), dib, 1);
    int n = Deliver(dib, false, frontFile, front, format, threshold, codeLine);
    // A negative result is a status, not a length, so the caller's size becomes 0.
    if (n < 0) {
      status = n;
      n = 0;
    }
    if (size != nullptr) *size = n;
  }
  funcTrace("End funcRK200GetFrontImage: iStatus = %d, *plFileSize = %ld", status,
            static_cast<long>(size != nullptr ? *size : 0));
  return status;
}

int funcRK200GetBackImage(const char* rearFile, ScanImageBuffer* rear, int* size, int format) {
  funcTrace("Start funcRK200GetBackImage#1:");
  RK200Session& s = funcRK200Session();
  // The rear bitmap may arrive a little after the front one, so it gets one more chance after 10
  // ms before the side counts as absent.
  if (s.pDIBPtrBack == nullptr) {
    funcTrace("Back Image WAITING not NULL");
    win::Sleep(10);
    if (s.pDIBPtrBack == nullptr) return 0;
  }
  auto* dib = const_cast<win::BYTE*>(s.pDIBPtrBack);
  MarkHeader(dib);
  const int threshold = (16 - funcGetParam(kParamRearThreshold)) * 16;
  DIBCrop(funcGetParam(kParamCropEnable), funcGetParam(kParamCropThreshold), dib, 0);
  funcTrace("BACK: Starting compression");
  funcTrace("BACK: Start compression");
  int status = 0;
  // No code line goes with the rear side, hence the null pointer.
  int n = Deliver(dib, true, rearFile, rear, format, threshold, nullptr);
  funcTrace("BACK:  Done compression");
  if (n < 0) {
    status = n;
    n = 0;
  }
  if (size != nullptr) *size = n;
  funcTrace("End funcRK200GetBackImage#2: iStatus = %d, *plFileSize = %ld", status, static_cast<long>(n));
  return status;
}
