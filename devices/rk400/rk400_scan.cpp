// The RK400-family scan: one document through RKScanDocToMem or RKScanDoc,
// with the session kept open between documents and reopened when the
// resolution, MICR or gray setting changes.
#include "devices/rk400/rk400_scan.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/file_io.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "core/waits.h"
#include "devices/rk400/rk400_config.h"
#include "devices/rk400/rk400_print.h"
#include "devices/rk400/rk4dll.h"
#include "devices/code_line_check_settings.h"
#include "devices/micr_verify_settings.h"
#include "imaging/devmem.h"
#include "imaging/image_files.h"
#include "micr/micr_format.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_shapes.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "recognition/ocr_verify.h"

namespace {

constexpr int kCodeLineSize = 70;
constexpr win::DWORD kManualFeedWait = 10000;

RK400ScanSession g_scan;

// Settings are read in the caller's terms (resolution code, gray flag).
int P(int id) { return funcQUORGetParam(id); }
bool On(int id) { return funcQUORGetParam(id) != 0; }

// The reload and second read of the status check.
int ReloadAndRead(std::uint32_t* status, std::uint32_t* errors, std::uint32_t wantSet, std::uint32_t wantClear) {
  funcRK400LoadConfig(nullptr, nullptr);
  const int r = funcRK400GetStatus(status, errors);
  if (r != 0) return r;
  if ((*status & wantSet) != wantSet || (*status & wantClear) != 0) return kStatusQuorNotInitialised;
  return 0;
}

void RecordSettings() {
  g_scan.resolution = P(kParamResolution);
  g_scan.micrEnable = P(kParamMicrEnable);
  g_scan.grayLevel = P(kParamGray256);
}

// Closes and reopens the session: 0 or the converted error (the session
// stays closed after a failure).
int Reopen() {
  g_scan.open = 0;
  int r = RKCloseScan();
  if (r != 0) return funcConvertStatus(r);
  r = RKOpenScan();
  if (r != 0) return funcConvertStatus(r);
  g_scan.open = 1;
  return 0;
}

bool BmpForm() {
  const int f = P(kParamImageFormat);
  return f == 1 || f == 2;
}

// The crop and resolution settings as stored (the resolution code, not
// the one QUORGetParam answers).
DeviceImageSettings ImageSettings() {
  return {funcGetParam(kParamCropEnable) != 0, funcGetParam(kParamRotate) != 0, funcGetParam(kParamResolution)};
}

// Converts one side in place within the room of its buffer: its status;
// *hint follows a TIFF crop.
int Convert(RawImage* image, int* size, int* hint, std::size_t room) {
  long bytes = 0, offset = 0;
  const DeviceImageSettings settings = ImageSettings();
  int r;
  if (BmpForm()) {
    r = funcAddMemHeaderToBMP(image, 1, &bytes, &offset, settings, room);
  } else {
    r = funcAddMemTIFFHeader(image, 1, &bytes, &offset, *hint, settings, room);
    if (r > *hint) *hint = r;
  }
  if (size != nullptr) *size = r < 0 ? 0 : static_cast<int>(bytes);
  return r;
}

bool OpticalCheck() { return P(kParamOcrMicrVerify) != 0 && P(kParamMicrFont) == 1; }

// The combined line goes into the code-line buffer the device fills.
void VerifyImage(const RawImage* image, char* codeLine) {
  const MICRVerifySettings micr = funcReadMICRVerifySettings();
  const CodeLineCheckSettings check = funcReadCodeLineCheckSettings();
  if (image->bitsPerPixel > 1) funcOCRMICRVerifyGray(image, codeLine, kCodeLineSize, check, micr);
  else funcOCRMICRVerifyBW(image, codeLine, kCodeLineSize, check, micr);
}

// The length of a written file, or -105 when it cannot be opened.
int FileSize(const char* name, int* size) {
  const long n = funcGetFileSize(name);
  if (size != nullptr) *size = n < 0 ? 0 : static_cast<int>(n);
  return n < 0 ? kStatusFileOpen : 0;
}

int RouteMemory(int* frontSize, int* rearSize, char* codeLine, RawImage* front, RawImage* rear, std::size_t room) {
  const bool rearOn = On(kParamFrontRear), frontOn = rearOn || On(kParamFrontOnly);
  if (front == nullptr || (rearOn && rear == nullptr)) return kStatusBadParameter;
  if (room == 0 || room > kDeviceMemoryImageBytes) room = kDeviceMemoryImageBytes;
  int status = RKScanDocToMem(front, rear, static_cast<win::DWORD>(room), codeLine, kCodeLineSize, 0);
  if (status != 0) return funcConvertStatus(status);
  int hint = 0;
  if (rearOn) {
    status = Convert(rear, rearSize, &hint, room);
    funcTraceDetail("ScanRead: iMemory, funcAddMemHeaderToTIFFBACK, iStatus = %d", status);
  }
  if (status >= 0 && frontOn) {
    status = Convert(front, frontSize, &hint, room);
    funcTraceDetail("ScanRead: iMemory, funcAddMemHeaderToTIFFFRONT, iStatus = %d", status);
    funcTraceDetail("iImageFormat = %d, iGray256Level = %d", P(kParamImageFormat), P(kParamGray256));
    if (status >= 0 && OpticalCheck()) VerifyImage(front, codeLine);
  }
  return status;
}

// The settings of the files a document's sides are written to.
ImageFileSettings FileSettings() {
  ImageFileSettings s;
  s.jpegQuality = funcGetParam(kParamJpegQuality);
  s.micrTag = funcGetParam(kParamTiffMicrTag) != 0;
  return s;
}

// Writes a converted side to its file: the writer's status.
int WriteSide(const char* file, const RawImage* image, int format, const ImageFileSettings& settings) {
  const int r = format == 1 ? funcWriteG4File(file, image, settings) : funcWriteGrayFile(file, image, format, settings);
  return r < 0 ? r : 0;
}

int RouteFiles(int* frontSize, int* rearSize, char* codeLine, const char* frontFile, const char* rearFile,
               int format, bool* early) {
  const bool rearOn = On(kParamFrontRear), frontOn = rearOn || On(kParamFrontOnly);
  int status = 0;
  funcTraceDetail("1ScanRead: iFile, iStatus = %d", status);
  funcTraceDetail("iImageFormat = %d, iGray256Level = %d", P(kParamImageFormat), P(kParamGray256));
  win::HGLOBAL frontBlock = frontOn ? win::GlobalAlloc(win::GMEM_FIXED, kDeviceMemoryImageBytes) : nullptr;
  win::HGLOBAL rearBlock = rearOn ? win::GlobalAlloc(win::GMEM_FIXED, kDeviceMemoryImageBytes) : nullptr;
  auto freeBlocks = [&] {
    if (frontBlock != nullptr) win::GlobalFree(frontBlock);
    if (rearBlock != nullptr) win::GlobalFree(rearBlock);
  };
  if ((frontOn && frontBlock == nullptr) || (rearOn && rearBlock == nullptr)) {
    freeBlocks();
    *early = true;
    return kStatusNoMemory;
  }
  // A fixed block's handle is its address.
  auto* frontImage = static_cast<RawImage*>(frontBlock != nullptr ? win::GlobalLock(frontBlock) : nullptr);
  auto* rearImage = static_cast<RawImage*>(rearBlock != nullptr ? win::GlobalLock(rearBlock) : nullptr);
  status = RKScanDocToMem(frontImage, rearImage, static_cast<int>(kDeviceMemoryImageBytes), codeLine, kCodeLineSize,
                          0);
  funcTraceDetail("ScanRead: iFile, iStatus = %d", status);
  if (status != 0) {
    freeBlocks();
    *early = true;
    return funcConvertStatus(status);
  }
  int hint = 0;
  const ImageFileSettings files = FileSettings();
  if (rearOn) {
    status = Convert(rearImage, rearSize, &hint, kDeviceMemoryImageBytes);
    if (status >= 0) status = WriteSide(rearFile, rearImage, format, files);
  }
  if (frontOn && status >= 0) {
    status = Convert(frontImage, frontSize, &hint, kDeviceMemoryImageBytes);
    if (BmpForm()) funcTraceDetail("funcAddMemHeaderToBMP, iStatus = %d, iScannerFormat %d", status, P(kParamImageFormat));
    else funcTraceDetail("funcAddMemHeaderToTIFF, iStatus = %d, iScannerFormat %d", status, P(kParamImageFormat));
    if (status >= 0) {
      status = WriteSide(frontFile, frontImage, format, files);
      funcTraceDetail("ScanRead: compression, iStatus = %d", status);
      if (status >= 0 && OpticalCheck() && (format == 1 || frontImage->bitsPerPixel > 1))
        VerifyImage(frontImage, codeLine);
    }
  }
  freeBlocks();
  // The sizes are those of the files as written.
  if (status >= 0 && rearOn && FileSize(rearFile, rearSize) != 0) status = kStatusFileOpen;
  if (status >= 0 && frontOn && FileSize(frontFile, frontSize) != 0) status = kStatusFileOpen;
  return status;
}

int RouteDirect(int* frontSize, int* rearSize, char* codeLine, const char* frontFile, const char* rearFile) {
  const bool rearOn = On(kParamFrontRear), frontOn = rearOn || On(kParamFrontOnly);
  int status = RKScanDoc(frontFile, rearFile, codeLine, kCodeLineSize, 0);
  if (status != 0) return funcConvertStatus(status);
  if (frontOn) {
    if (FileSize(frontFile, frontSize) != 0) status = kStatusFileOpen;
    else if (OpticalCheck())
      funcOCRMICRVerifyFile(frontFile, codeLine, kCodeLineSize, funcReadCodeLineCheckSettings(),
                            funcReadMICRVerifySettings());
  }
  if (rearOn && status >= 0 && FileSize(rearFile, rearSize) != 0) status = kStatusFileOpen;
  return status;
}

}  // namespace

RK400ScanSession& funcRK400Session() { return g_scan; }
void funcResetRK400Scan() { g_scan = RK400ScanSession{}; }

int funcRK400CloseScanSession() {
  if (g_scan.open == 0) return 0;
  g_scan.open = 0;
  const int r = RKCloseScan();
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcRK400GetStatus(std::uint32_t* status, std::uint32_t* errors) {
  *status = *errors = 0;
  const int r = RKGetStatus(status, errors);
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcRK400StatusCheck() {
  std::uint32_t status = 0, errors = 0;
  // A failed read leaves what the device wrote; the words start at zero.
  RKGetStatus(&status, &errors);
  const bool doubleFeed = funcGetParam(kParamDoubleFeed) != 0;
  const bool inkJet = funcGetParam(kParamInkJet) != 0;
  if (status & kRK4StConfigRequest) {
    if (const int r = ReloadAndRead(&status, &errors, 0, kRK4StConfigRequest); r != 0) return r;
  }
  if ((status & kRK4StOnline) == 0) {
    if (const int r = ReloadAndRead(&status, &errors, kRK4StOnline, 0); r != 0) return r;
  }
  struct Condition { bool hit; int result; } conditions[] = {
      {(errors & kRK4ErDoubleFeed) && doubleFeed, kStatusDoubleFeed},
      {(status & kRK4StNoPrintHead) && inkJet, kStatusNoInkJetHead},
      {(errors & kRK4ErFeeding) != 0, kStatusMisfeed},
      {(errors & kRK4ErInTrack) != 0, kStatusDocumentInTrack},
      {(errors & kRK4ErMicr) != 0, kStatusMicrRead},
      {(errors & kRK4ErDevice) != 0, kStatusRK400DeviceError},
      {(errors & kRK4ErPocketTimeout) != 0, kStatusPocketTimeout},
  };
  for (const auto& c : conditions) {
    if (c.hit) {
      RKClearErrors();
      return c.result;
    }
  }
  return (status & kRK4StDocumentReady) ? 1 : 0;
}

int funcRK400ScanReadInit() {
  funcTrace("funcRK400ScanReadInit");
  int status = 0;
  if (g_scan.open == 0) {
    status = funcRK400StatusCheck();
    if (status < 0) return status;
    funcTraceDetail("funcRK400ScanReadInit - RKOpenScan");
    const int r = RKOpenScan();
    if (r != 0) return funcConvertStatus(r);
    g_scan.open = 1;
    RecordSettings();
    funcWaitTicks(1000);
    funcWaitTicks(1000);
  } else if (g_scan.resolution == P(kParamResolution) && g_scan.micrEnable == P(kParamMicrEnable) &&
             g_scan.grayLevel == P(kParamGray256)) {
    if (On(kParamInkJet)) {
      status = funcRK400StatusCheck();
      if (status < 0) return status;
      if (funcRK400PrintPending() || P(kParamBmpLoadOnce) == 0) {
        funcTraceDetail("funcRK400ScanReadInit Before PRINTBMP");
        if (On(kParamPrintBmp)) {
          funcRK400ClearPrintPending();
          if (const int r = Reopen(); r != 0) return r;
        }
      }
    } else {
      status = funcRK400StatusCheck();
      if (status < 0) return status;
      if (status != 1) return kStatusFeederEmpty;
    }
  } else {
    funcTrace("funcRK400ScanReadInit -- Updating Res or GrayLevel");
    status = funcRK400StatusCheck();
    if (status < 0) return status;
    RecordSettings();
    if (const int r = Reopen(); r != 0) return r;
    funcWaitTicks(1000);
    funcWaitTicks(1000);
  }
  if (status >= 0 && On(kParamInkJet)) {
    status = funcRK400StatusCheck();
    if (status < 0) return status;
    const int r = funcRK400PreparePrinter();
    if (r < 0) return r;
  }
  funcTraceDetail("funcRK400ScanReadInit - Exiting");
  return status;
}

int funcRK400ScanRead(int, int* frontSize, int* rearSize, char* codeLine, int* codeLineLength, const char* frontFile,
                      const char* rearFile, RawImage* front, RawImage* rear, int memory, int format,
                      std::size_t memoryRoom) {
  funcTrace("funcRK400ScanRead");
  char scratch[kCodeLineSize + 1] = "";
  if (codeLine == nullptr) codeLine = scratch;
  codeLine[0] = '\0';
  int status;
  bool early = false;
  if (memory != 0) status = RouteMemory(frontSize, rearSize, codeLine, front, rear, memoryRoom);
  else if (format == 0) status = RouteDirect(frontSize, rearSize, codeLine, frontFile, rearFile);
  else status = RouteFiles(frontSize, rearSize, codeLine, frontFile, rearFile, format, &early);
  if (early) return status;
  codeLine[kCodeLineSize - 1] = '\0';
  funcFormatMICR(codeLine, kCodeLineSize, {funcGetParam(kParamMicrFormat), funcGetParamString(kParamMicrMethod)});
  if (codeLineLength != nullptr) *codeLineLength = static_cast<int>(std::strlen(codeLine));
  g_scan.failedRead = status < 0 && status != kStatusFeederEmpty ? 1 : 0;
  if (status < 0 && On(kParamSorter) && On(kParamSorterInput))
    RKSetDestinationPocket(P(kParamEjectPocket) != 0 ? 1 : 0);
  funcPumpMessages();
  return status;
}

int funcRK400ScanOne(int job, int* frontSize, int* rearSize, char* codeLine, int* codeLineLength,
                     const char* frontFile, const char* rearFile, RawImage* front, RawImage* rear, int memory,
                     int format, std::size_t memoryRoom) {
  funcTrace("funcRK400ScanOne");
  int r = funcRK400ScanReadInit();
  if (r < 0) return r;
  r = funcRK400ScanRead(job, frontSize, rearSize, codeLine, codeLineLength, frontFile, rearFile, front, rear, memory,
                        format, memoryRoom);
  return r < 0 ? r : 0;
}

int funcRK400WaitAndScanOne(int job, int* frontSize, int* rearSize, char* codeLine, int* codeLineLength,
                            const char* frontFile, const char* rearFile, RawImage* front, RawImage* rear, int memory,
                            int format, std::size_t memoryRoom) {
  const win::DWORD begin = win::GetTickCount();
  for (;;) {
    const int r = funcRK400StatusCheck();
    if (r < 0) return r;
    if (r == 1) break;
    if (!On(kParamManualFeed) || win::GetTickCount() - begin > kManualFeedWait) return kStatusFeederEmpty;
    win::Sleep(1);
  }
  if (frontSize != nullptr) *frontSize = 0;
  if (rearSize != nullptr) *rearSize = 0;
  if (codeLineLength != nullptr) *codeLineLength = 0;
  if (g_iScannerType <= 0) return 1;
  return funcRK400ScanOne(job, frontSize, rearSize, codeLine, codeLineLength, frontFile, rearFile, front, rear, memory,
                          format, memoryRoom);
}

int funcRK400CloseAndEject() {
  if (g_scan.failedRead == 0) return 0;
  g_scan.open = 0;
  RKCloseScan();
  const int r = RKEject(0, static_cast<std::int16_t>(P(kParamEjectPocket)));
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcCheckCodeLine(const char* text, std::int16_t length) {
  if (text == nullptr || length <= 1) return kStatusBadMicr;
  for (int i = 0; i < length && text[i] != '\0'; ++i)
    if (text[i] == '@') return kStatusBadMicr;
  return 0;
}

int funcWriteMagneticLine(const char* first, const char* second) {
  int fd = win::_open("MAGNMICR.mcr", win::oWrOnly | win::oAppend | win::oCreat | win::oText);
  if (fd < 0) return kStatusFileOpen;
  char line[600];
  const int n = std::snprintf(line, sizeof line, "%s => %s\n", first ? first : "", second ? second : "");
  win::_write(fd, line, static_cast<unsigned>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
  win::_close(fd);
  return 0;
}
