// The scan entry points: argument checks, the job's set-up, the connected
// family's capture, the statistics and the outputs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "api/include/quorapi.h"
#include "api/scan.h"
#include "api/scan_outputs.h"
#include "api/statistics.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/file_names.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/version.h"
#include "devices/rk200/rk200_backend.h"
#include "imaging/devmem.h"
#include "imaging/image_files.h"
#include "imaging/raw_pad.h"

namespace {

constexpr std::size_t kCodeLineOut = QUOR_CODE_LINE_CHARS;   // the caller's code line holds 97 characters and a NUL

// One call: the back end's request and whether it counts in the
// statistics (a second pass over a document already counted does not).
struct ScanCall : ScanRequest {
  bool count = true;
};

ScanCall NewCall(bool gray, bool memory, int job, int format) {
  ScanCall c;
  c.gray = gray;
  c.memory = memory;
  c.job = job;
  c.format = format;
  return c;
}
using ScanResult = ScanOutcome;

// A file call's output format the connected family writes for it.
bool WritesFormat(const ScannerBackEnd& backEnd, bool gray, int format) {
  const unsigned formats = gray ? backEnd.grayFileFormats : backEnd.fileFormats;
  return format >= 0 && format < 32 && (formats >> format & 1u) != 0;
}

// The job's set-up, then the connected back end's capture. A back end
// whose device scans as it is set up for black and white files gets that
// set-up whatever the call; the capture forms the outputs. A file call's
// names and format are checked first, before anything is set up or fed,
// and its images go to staging names until the call has succeeded.
int Capture(const ScanCall& c, ScanResult& r, ScanOutputs* outputs) {
  const ScannerBackEnd& backEnd = funcBackEnd();
  if (backEnd.scan == nullptr) return kStatusScannerMissing;
  const bool asked = backEnd.deviceFormsImage;
  ScanCall call = c;
  if (outputs != nullptr) {
    if (!WritesFormat(backEnd, c.gray, c.format)) return kStatusUnsupportedImage;
    if (const int refused = outputs->Prepare(c.job, c.frontFile, c.rearFile); refused != 0) return refused;
    call.frontFile = outputs->front();
    call.rearFile = outputs->rear();
  }
  const int grayLevels = funcGetParam(kParamGray256);
  const int setup = funcRK400ScanSetup(asked && c.gray ? 0 : 1, c.job, c.format, asked && c.memory ? 1 : 0, grayLevels);
  if (setup < 0) return setup;
  return backEnd.scan(call, r);
}

int GrayBits(int colourParam) {
  const int colour = funcGetParam(colourParam);
  if (colour == 1 || colour == 2) return 24;
  return funcGetParam(kParamGray256) != 0 ? 8 : 4;
}

void CountStatistics(const ScanCall& c, int result) {
  if (funcGetParam(kParamStatistics) == 0 || !c.count) return;
  if (result < 0) {
    funcStatisticsError(result);
    return;
  }
  const bool frontOnly = funcGetParam(kParamFrontOnly) != 0, frontRear = funcGetParam(kParamFrontRear) != 0;
  if (!c.gray) {
    if (frontOnly) funcStatisticsImage(1);
    if (frontRear) {
      funcStatisticsImage(1);
      funcStatisticsImage(1);
    }
    return;
  }
  if (frontOnly || frontRear) funcStatisticsImage(GrayBits(kParamFrontColor));
  if (frontRear) funcStatisticsImage(GrayBits(kParamRearColor));
}

// The code line as the caller receives it: whole up to 96 characters,
// else its first 97.
void CopyCodeLine(char* out, const char* line) {
  if (out == nullptr) return;
  std::size_t n = std::strlen(line);
  if (n > 96) n = kCodeLineOut;
  std::memcpy(out, line, n);
  out[n] = '\0';
}

// Whether a call hands its outputs back: on success, with a double feed
// kept while "Double feed det." is 2, and with a document the device
// scanned before the job's settings reached it (what it gave).
bool HandsBack(int result) {
  return result >= 0 || (result == kStatusDoubleFeed && funcGetParam(kParamDoubleFeed) == 2) ||
         result == kStatusPreviousJob;
}

// A capture that failed in writing its outputs once the document was fed
// (a writer has opened them): a write that failed or came back short, a
// file that could not be made or measured. The names were checked before
// the feed, so a file that cannot be made now (its folder removed
// meanwhile) is a write that failed: 0 for any other result.
int WriteFailure(bool touched, int result) {
  if (!touched) return 0;
  switch (result) {
    case kStatusFileOpen:
    case kStatusDiskWrite:
      return kStatusDiskWrite;
    case kStatusCompression:
      return kStatusCompression;
    default:
      return 0;
  }
}

// Steps shared by the four calls once the arguments are checked. A call
// that hands its outputs back puts its files in place, all of them or
// none; any other removes them. A document whose images could not be
// written or put in place keeps its code line: the caller learns which
// cheque went to the pocket without its images.
int Scan(const ScanCall& c, ScanResult& r) {
  ScanOutputs outputs;
  int result = Capture(c, r, c.memory ? nullptr : &outputs);
  if (c.memory && !c.gray) {
    for (ScanImageBuffer* side : {c.front, c.rear})
      if (side != nullptr && side->image != nullptr) side->image->bitsPerPixel = 1;
  }
  const bool handedBack = HandsBack(result);
  const bool touched = outputs.Touched();
  bool keepCodeLine = false;
  if (!outputs.Finish(handedBack) && handedBack) {
    if (result != kStatusDoubleFeed) result = kStatusDiskWrite;
    keepCodeLine = true;
  } else if (const int failure = WriteFailure(touched, result); failure != 0) {
    result = failure;
    keepCodeLine = true;
  }
  CountStatistics(c, result);
  if (keepCodeLine) {
    r.frontSize = r.rearSize = 0;
  } else if (!handedBack) {
    r.frontSize = r.rearSize = r.length = 0;
    r.codeLine[0] = '\0';
  }
  return result;
}

// The outputs a call that fails before anything is scanned hands out:
// sizes and length 0, the code line empty (only where the length goes).
void ClearFileOutputs(char* frontSizeText, char* rearSizeText, char* codeLine, char* codeLineLengthText) {
  for (char* text : {frontSizeText, rearSizeText, codeLineLengthText})
    if (text != nullptr) std::strcpy(text, "0");
  if (codeLineLengthText != nullptr && codeLine != nullptr) codeLine[0] = '\0';
}

int FileScan(const char* logName, bool gray, int job, const char* frontFile, char* frontSizeText,
             const char* rearFile, char* rearSizeText, char* codeLine, char* codeLineLengthText, int format,
             char (&frontName)[256], char (&rearName)[256]) {
  if (gray)
    funcTrace("%s", logName);
  else
    funcTrace("%s(%s)", logName, frontFile != nullptr ? frontFile : "(null)");
  ClearFileOutputs(frontSizeText, rearSizeText, codeLine, codeLineLengthText);
  if (!g_bInitialised) return kStatusNotInitialised;
  // A name longer than its buffer is refused, not cut to another name.
  if (frontFile != nullptr && funcCleanFileName(frontFile, frontName) == nullptr) return kStatusBadFileName;
  if (rearFile != nullptr && funcCleanFileName(rearFile, rearName) == nullptr) return kStatusBadFileName;
  if (job < 1 || job > 7) return kStatusBadJob;
  // The capture works on copies: a scan started from a message handler
  // while this one waits may change the name buffers.
  char front[256], rear[256];
  std::memcpy(front, frontName, sizeof front);
  std::memcpy(rear, rearName, sizeof rear);
  ScanCall c = NewCall(gray, false, job, format);
  c.frontFile = front;
  c.rearFile = rear;
  ScanResult r;
  const int result = Scan(c, r);
  if (frontSizeText != nullptr) std::sprintf(frontSizeText, "%d", r.frontSize);
  if (rearSizeText != nullptr) std::sprintf(rearSizeText, "%d", r.rearSize);
  if (codeLineLengthText != nullptr) {
    std::sprintf(codeLineLengthText, "%d", r.length);
    CopyCodeLine(codeLine, r.codeLine);
  }
  return result;
}

// The white rows of "Pad Top" and "Pad Bottom" below and above a gray
// image: the padded size, or -552 when the image cannot be padded or its
// buffer has not the room (a buffer that can grow is grown first).
int Pad(ScanImageBuffer* side) {
  RawImage* image = side->image;
  const long rows = static_cast<long>(std::max(0, funcGetParam(kParamPadTop))) +
                    std::max(0, funcGetParam(kParamPadBottom));
  const std::size_t bytes = funcRawImageSize(image) + RawRowBytes(image->width, image->bitsPerPixel) *
                                                          static_cast<std::size_t>(rows);
  if (!funcScanBufferRoom(side, bytes)) return kStatusInvalid;
  return funcPadImage(side->image, side->capacity);
}

int MemoryScan(bool gray, int job, ScanImageBuffer* front, int* frontSize, ScanImageBuffer* rear, int* rearSize,
               char* codeLine, int* codeLineLength, int format, bool count) {
  if (gray)
    funcTrace("RIVUZadaMemoryGray %d", kApiVersion);
  else
    funcTrace("RIVUZadaMemory");
  for (int* size : {frontSize, rearSize, codeLineLength})
    if (size != nullptr) *size = 0;
  if (codeLineLength != nullptr && codeLine != nullptr) codeLine[0] = '\0';
  if (!g_bInitialised) return kStatusNotInitialised;
  if (job < 1 || job > 7) return kStatusBadJob;
  for (ScanImageBuffer* side : {front, rear})
    if (side != nullptr && side->image != nullptr) side->image->width = side->image->height = 0;

  ScanCall c = NewCall(gray, true, job, format);
  c.front = front;
  c.rear = rear;
  c.count = count;
  ScanResult r;
  int result = Scan(c, r);
  // Gray captures into memory get the white rows of "Pad Top" and "Pad
  // Bottom"; the caller's records must have room for them. An image that
  // cannot be padded fails the call; the document was scanned, so its
  // code line is handed out.
  if (gray && result >= 0 && (funcGetParam(kParamPadBottom) > 0 || funcGetParam(kParamPadTop) > 0)) {
    for (auto [side, size] : {std::pair{front, &r.frontSize}, std::pair{rear, &r.rearSize}})
      if (side != nullptr && side->image != nullptr && *size > 0) *size = Pad(side);
    if (r.frontSize < 0 || r.rearSize < 0) {
      result = std::min(r.frontSize, r.rearSize);
      r.frontSize = r.rearSize = 0;
    }
  }
  if (frontSize != nullptr) *frontSize = r.frontSize;
  if (rearSize != nullptr) *rearSize = r.rearSize;
  if (codeLineLength != nullptr) {
    *codeLineLength = r.length;
    CopyCodeLine(codeLine, r.codeLine);
  }
  return result;
}

// A caller's own record: the room the public header tells the caller to
// give it, the largest image the connected family delivers (a colour
// image on the RK200 family when the side's colour parameter is on). An
// image that would need more is not delivered (-106), rather than written
// past a buffer the library cannot see.
ScanImageBuffer Vouched(RawImage* image, bool gray, int colourParam) {
  const ScannerBackEnd& backEnd = funcBackEnd();
  const int colour = gray ? funcGetParam(colourParam) : 0;
  const bool inColour = colour == QUOR_COLOUR_ON || colour == QUOR_COLOUR_FULL;
  return ScanImageBuffer{image, inColour ? backEnd.colourMemoryImageBytes : backEnd.memoryImageBytes, nullptr};
}

// The rooms the public header gives are the back ends' own.
static_assert(kRK200MemoryImageBytes == QUOR_MEMORY_IMAGE_BYTES_RK200 &&
              kRK200ColourMemoryImageBytes == QUOR_MEMORY_IMAGE_BYTES_RK200_COLOUR &&
              kDeviceMemoryImageBytes == QUOR_MEMORY_IMAGE_BYTES_RK400);
ScanImageBuffer* Side(ScanImageBuffer& b) { return b.image != nullptr ? &b : nullptr; }

char g_plainFront[256], g_plainRear[256];
char g_grayFront[256], g_grayRear[256];

}  // namespace

extern "C" int RIVUZada(int job, const char* frontFile, char* frontSizeText, const char* rearFile,
                        char* rearSizeText, char* codeLine, char* codeLineLengthText) {
  return FileScan("RIVUZada", false, job, frontFile, frontSizeText, rearFile, rearSizeText, codeLine,
                  codeLineLengthText, 1, g_plainFront, g_plainRear);
}

extern "C" int RIVUZadaGray(int job, const char* frontFile, char* frontSizeText, const char* rearFile,
                            char* rearSizeText, char* codeLine, char* codeLineLengthText, int format) {
  return FileScan("RIVUZadaGray", true, job, frontFile, frontSizeText, rearFile, rearSizeText, codeLine,
                  codeLineLengthText, format, g_grayFront, g_grayRear);
}

extern "C" int RIVUZadaMemory(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize,
                              char* codeLine, int* codeLineLength) {
  ScanImageBuffer f = Vouched(front, false, kParamFrontColor), b = Vouched(rear, false, kParamRearColor);
  return MemoryScan(false, job, Side(f), frontSize, Side(b), rearSize, codeLine, codeLineLength, 1, true);
}

extern "C" int RIVUZadaMemoryGray(int job, RawImage* front, int* frontSize, RawImage* rear, int* rearSize,
                                  char* codeLine, int* codeLineLength, int format) {
  ScanImageBuffer f = Vouched(front, true, kParamFrontColor), b = Vouched(rear, true, kParamRearColor);
  return MemoryScan(true, job, Side(f), frontSize, Side(b), rearSize, codeLine, codeLineLength, format, true);
}

int funcScanMemoryGray(ScanImageBuffer* front, ScanImageBuffer* rear, char* codeLine, bool count) {
  int length = 0;
  return MemoryScan(true, kScanAll, front, nullptr, rear, nullptr, codeLine, &length, kFormatBMP, count);
}
