// ZRNScan: one document scanned gray into memory, turned when it went
// through the wrong way round, its CMC7 line read optically, its images
// reduced, endorsed and copied, the rear made black and white, the front
// searched for its best black-and-white image (zrnscan_front.cpp), the
// results handed out and reported; on the ZE30 a second code-line pass.
#include <cstdio>
#include <cstring>
#include <utility>

#include "api/iqa_settings.h"
#include "api/report.h"
#include "api/scan.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/output_names.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "imaging/edge_detect.h"
#include "imaging/gray_area.h"
#include "imaging/image_files.h"
#include "imaging/raw_rotate.h"
#include "imaging/reduce.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/ocr/cmc7_ocr.h"
#include "recognition/ocr/e13b_read.h"
#include "api/zrnscan/zrnscan.h"
#include "api/zrnscan/zrnscan_blocks.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "api/zrnscan/zrnscan_call.h"
#include "api/zrnscan/zrnscan_endorse.h"
#include "core/zrnscan_expect.h"
#include "api/zrnscan/zrnscan_kept.h"
#include "devices/code_line_check_settings.h"
#include "devices/gray_bw_settings.h"
#include "devices/micr_verify_settings.h"

namespace {

// The font codes of parameter 2.
constexpr int kFontCMC7 = 0;
constexpr int kFontAutomatic = 2;

// Parameter 7 at 2 lets a double feed through.
constexpr int kDoubleFeedGoOn = 2;

// Scan modes (parameter 191) of the ZE30's second pass and the gains
// (parameter 193) of its two passes.
constexpr int kScanModeSingle = 1;
constexpr int kScanModeTwoPasses = 2;
constexpr int kGainNormal = 100;
constexpr int kGainSecondPass = 200;

// Additions to the quality status.
constexpr int kStatusDoubleFeedCarried = 256;
constexpr int kStatusShort = 256;
constexpr int kStatusRearDark = 1024;
constexpr int kStatusReversed = 256;
constexpr int kStatusWeakCMC7 = 512;
constexpr int kStatusSecondPassLifted = 256;
constexpr int kRearDarkPercent = 50;

// The reversed-document test.
constexpr int kReversedThreshold = 600;
constexpr int kMagneticGoodValid = 9;      // with at most kMagneticGoodRejects rejects: not tested
constexpr int kMagneticGoodRejects = 5;
constexpr int kMagneticSureValid = 20;     // never tested
constexpr int kTurnedValid = 10;           // an upside-down read this good turns the document
constexpr int kTurnedWeak = 3;

// The rear's quality run: endorsement marks and density.
constexpr std::uint32_t kRearMask = kIQATestEndorsement | kIQATestTooLight;
constexpr int kRearMaxSpeckles = 2000;
constexpr int kRearMaxCorner = 250;
constexpr int kRearFirstRow = 100;
constexpr int kRearBottomMargin = 200;
constexpr int kRearCharHeight = 21;
constexpr int kRearMinMarks = 8;

// funcCombineMICR's limit for the second pass.
constexpr int kSecondPassLimit = -1;

// "JPEGEndResolution" values.
constexpr int kCopyDpi300 = 300;
constexpr int kCopyDpi200 = 200;
constexpr int kCopyDpi120 = 120;
constexpr int kCopyDpi100 = 100;

bool Given(const char* name) { return name != nullptr && name[0] != '\0'; }
bool At300() { return funcGetParam(kParamResolution) == kResolutionCode300; }

// The CMC7 font is in use: parameter 2 says so, or it is automatic and the
// magnetic reader took the CMC7-first read.
bool CMC7InUse() {
  const int font = funcGetParam(kParamMicrFont);
  return font == kFontCMC7 || (font == kFontAutomatic && MICRAutoFontE13B == 0);
}

// The gray buffers grow, keeping what they hold, when a side needs more.
bool GrowGray(ScanImageBuffer& side, std::size_t bytes) {
  ZRNScanWorkBuffers& b = funcZRNScanBuffers();
  const bool front = reinterpret_cast<unsigned char*>(side.image) == b.frontGray;
  unsigned char*& p = front ? b.frontGray : b.rearGray;
  std::size_t& n = front ? b.frontGraySize : b.rearGraySize;
  if (!funcZRNScanReserve(p, n, bytes)) return false;
  side.image = reinterpret_cast<RawImage*>(p);
  side.capacity = n;
  return true;
}

// The scan mode of a call that armed the ZE30's second pass goes back to
// one pass however the call ends.
void EndSecondPassMode(const ZRNScanCall& c) {
  if (c.secondPassArmed) funcQUORSetParam(kParamScanMode, kScanModeSingle);
}

// The call's failures: reported (but for the work buffers, which are
// released instead), the scan mode restored.
int ErrorExit(ZRNScanCall& c, int status) {
  if (c.outOfMemory) {
    ZRNScanReleaseMemory();
  } else {
    KivelReportError(status, nullptr);
  }
  EndSecondPassMode(c);
  return status;
}

// One document into the gray buffers; the images' records afterwards.
int ScanGray(ZRNScanCall& c, bool count) {
  ZRNScanWorkBuffers& b = funcZRNScanBuffers();
  ScanImageBuffer front{reinterpret_cast<RawImage*>(b.frontGray), b.frontGraySize, GrowGray};
  ScanImageBuffer rear{reinterpret_cast<RawImage*>(b.rearGray), b.rearGraySize, GrowGray};
  const int r = funcScanMemoryGray(&front, &rear, c.magnetic, count);
  c.frontGray = front.image;
  c.rearGray = rear.image;
  return r;
}

// The reversed-document test: a magnetic line this poor, and a good read
// of the front's code line turned upside down, turn both images.
void TestReversed(ZRNScanCall& c) {
  int rejects = 0, valid = 0;
  for (const char* p = c.magnetic; *p; ++p) {
    if (*p == '@') ++rejects;
    else if (*p != ' ') ++valid;
  }
  if ((valid >= kMagneticGoodValid && rejects <= kMagneticGoodRejects) || valid >= kMagneticSureValid) return;
  std::size_t room = 0;
  RawImage* work = funcZRNScanWorkImage(c, c.frontGray, &room);
  if (work == nullptr) return;
  if (funcConvGrayImageEdgeDetectBW(c.frontGray, c.frontName, kReversedThreshold, kEdgeStandardOptions,
                                    c.settings.grayBW, work, room) < 0)
    return;
  if (funcOCRE13BImage180(work, c.text, c.confidences, c.settings.hongKongRules) != kOCRRead) return;
  int weak = 0;
  valid = 0;
  for (std::size_t i = 0; c.text[i]; ++i) {
    if (c.text[i] == '@' || c.confidences[i] <= '1') ++weak;
    else if (c.text[i] != ' ') ++valid;
  }
  if (valid >= kTurnedValid && weak < kTurnedWeak) {
    c.reversed = true;
    funcRotateImage180(c.frontGray);
    funcRotateImage180(c.rearGray);
  }
}

// The code-line step: a CMC7 line is read optically from a 300-dpi gray
// front and merged with the magnetic one, or else taken as it came. An
// E13B line is the magnetic one until a front candidate reads.
void CodeLineStep(ZRNScanCall& c) {
  c.text[0] = c.confidences[0] = '\0';
  if (c.cmc7 && !c.colourFront && At300()) {
    funcOCRCMC7(c.frontGray, c.text, c.confidences);
    if (!funcMergeCMC7MICR(c.magnetic, c.text, c.confidences, c.finalLine, c.settings.iqa.verifyLog))
      c.weakCMC7 = kStatusWeakCMC7;
    return;
  }
  funcCopyText(c.finalLine, c.magnetic);
}

// Option 0x80: the image copied whole into the caller's block, never past
// it. 1; -552 for a block too small (nothing copied).
int CopyToCaller(char* buffer, const RawImage* image) {
  std::uint8_t* p = nullptr;
  std::size_t room = 0;
  const std::size_t bytes = funcRawImageSize(image);
  if (funcZRNScanBlockAt(buffer, &p, &room) != 0 || bytes > room) return kStatusInvalid;
  std::memcpy(p, image, bytes);
  return 1;
}

// Every output the call is given, checked before the document is fed: 0,
// or the status that refuses the call (-103, -105, -552 as the file scan
// calls answer them; -103 also for two outputs that are one file, which
// would silently overwrite each other; -552 for a block of memory, an "MD:"
// name or an option 0x80 buffer, the library does not know or that has not
// the room of the side's largest image).
int CheckOutputs(int options, char* frontBW, char* rearBW, char* frontGray, char* rearGray) {
  const char* files[4];
  int count = 0;
  auto check = [&](const char* name, bool colour) {
    if (!Given(name)) return 0;
    if (const int r = funcCheckOutputName(name, OutputNameKind::FileOrMemory); r != 0) return r;
    files[count++] = name;
    return plat::IsMemoryName(name) ? funcZRNScanCheckBlock(name, colour) : 0;
  };
  if (const int r = check(frontBW, false); r != 0) return r;
  if (const int r = check(rearBW, false); r != 0) return r;
  for (auto [gray, colourParam] : {std::pair{frontGray, kParamFrontColor}, std::pair{rearGray, kParamRearColor}}) {
    const bool colour = funcGetParam(colourParam) >= 1;
    if (options & kZRNGrayToCaller) {
      if (gray != nullptr && funcZRNScanCheckBlock(gray, colour) != 0) return kStatusInvalid;
    } else if (const int r = check(gray, colour); r != 0) {
      return r;
    }
  }
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (funcSameOutputFile(files[i], files[j])) return kStatusBadFileName;
  return 0;
}

// The image at the resolution of the gray copies ("JPEGEndResolution"),
// reduced into the resampling buffer where it must be; NULL for a
// resolution the copies do not take (nothing is written then). A
// reduction that refuses the image leaves it as it is.
const RawImage* CopyImage(ZRNScanCall& c, const RawImage* image) {
  const int dpi = funcGetParam(kParamJpegEndResolution);
  int (*reduce)(const RawImage*, RawImage*) = nullptr;
  switch (dpi) {
    case kCopyDpi300:
      return image;
    case kCopyDpi200:
      if (!At300() || (c.settings.options & kZRNReduceTo200)) return image;
      reduce = funcImage300To200;
      break;
    case kCopyDpi120:
      reduce = !At300() ? funcImage200To120 : (c.settings.options & kZRNReduceTo240) ? funcImage200To100
                                                                                      : funcImage300To120;
      break;
    case kCopyDpi100:
      // A 300-dpi image by a third; any other (200 dpi, or 240 after the
      // reduction of option 0x200) halved.
      reduce = image->dpi == kCopyDpi300 ? funcImage300To100 : funcImage200To100;
      break;
    default:
      return nullptr;
  }
  ZRNScanWorkBuffers& b = funcZRNScanBuffers();
  // No reduction makes an image larger than its source and a row.
  const std::size_t bytes = funcRawImageSize(image) + RawRowBytes(image->width, image->bitsPerPixel);
  if (!funcZRNScanReserve(b.resample, b.resampleSize, bytes)) {
    c.outOfMemory = true;
    return nullptr;
  }
  auto* target = reinterpret_cast<RawImage*>(b.resample);
  return reduce(image, target) < 0 ? image : target;
}

// One side's gray copy: 0 or more, or a negative status.
int GrayCopy(ZRNScanCall& c, char* output, const RawImage* image, int colourParam) {
  const int options = c.settings.options;
  if (options & kZRNGrayToCaller) return output != nullptr ? CopyToCaller(output, image) : 0;
  if (!Given(output)) return 0;
  const bool colour = funcGetParam(colourParam) >= 1;
  if (options & kZRNGrayAsArea)
    return colour ? 0
                  : funcConvGrayArea(image, output, nullptr, (options & kZRNSmooth) ? kAreaSmooth : 0,
                                     c.settings.grayBW);
  const RawImage* copy = colour ? image : CopyImage(c, image);
  if (copy == nullptr) return c.outOfMemory ? kStatusNoMemory : 0;
  return funcWriteGrayFile(output, copy, (options & kZRNGrayAsBMP) ? kFormatBMP : kFormatJPEG, c.settings.files);
}

// The rear black-and-white image, and its quality run on request.
int RearBlackAndWhite(ZRNScanCall& c, const char* name) {
  if (!Given(name)) return 0;
  const ZRNScanSettings& s = c.settings;
  int r;
  if ((s.options & kZRNRearThreshold) && !c.colourFront) {
    r = funcZRNScanThresholdToG4(c, c.rearGray, funcZRNScanLevelThreshold(funcQUORGetParam(kParamRearThreshold)),
                                 name);
  } else {
    const int threshold = funcGetParam(kParamZrnRearThreshold) != 0 ? funcGetParam(kParamZrnRearThreshold)
                                                                    : (s.startContrast + s.endContrast) / 2;
    r = funcConvGrayImageEdgeDetectBWFile(c.rearGray, name, threshold,
                                          kZRNRearEdgeOptions | ((s.options & kZRNSmooth) ? kEdgeSmooth : 0), s.grayBW);
  }
  if (r < 0) return r;
  if (s.options & kZRNRearQuality) {
    c.text[0] = c.confidences[0] = '\0';
    const int flags = funcIQAStatusFile(name, 1, 0, "", kRearMask, kRearMaxSpeckles, 0, kRearMaxCorner, c.magnetic,
                                    c.text, c.confidences, kRearFirstRow, c.rearGray->height - kRearBottomMargin,
                                    kRearCharHeight, kRearMinMarks, &c.results, s.iqa);
    if (flags >= 0) {
      c.rearBlack = c.results.slot[kIQASlotBlackPercent];
      c.rearMarks = c.results.slot[kIQASlotEndorsement];
    }
  }
  return 0;
}

// The results of the front as the caller and the reports get them.
IQAResults DocumentStatus(const ZRNScanCall& c) {
  IQAResults r = c.results;
  r.slot[kIQASlotEndorsement] = c.rearMarks;
  r.slot[kIQASlotReversed] = c.reversed ? 1 : 0;
  r.slot[kIQASlotRearBlack] = c.rearBlack;
  return r;
}

// What the caller receives of one front result (the search's or a row's).
struct Outputs {
  char* codeLine;
  int* iqaStatus;
  int* contrast;
  IQAResults* documentStatus;
};

// A failure once the document was read (a write that failed, no memory):
// the code line is handed out all the same, so that the caller knows which
// cheque went to the pocket. A file that cannot be made now, its name
// checked before the feed (its folder removed since), is a write that
// failed (-233).
int ReadExit(ZRNScanCall& c, const Outputs& o, int status) {
  if (o.codeLine[0] == '\0') funcCopyText(o.codeLine, kZRNLine, c.finalLine[0] != '\0' ? c.finalLine : c.magnetic);
  return ErrorExit(c, status == kStatusFileOpen ? kStatusDiskWrite : status);
}

// The log texts of the three places that set the outputs.
struct OutputTexts {
  const char* quality;
  const char* micr;
  bool searched;   // after the contrast search: the reversed and weak-CMC7 additions
};
constexpr OutputTexts kAfterRow = {"Setting Final ImageQuality", "Setting MICR", false};
constexpr OutputTexts kAfterSearch = {"Setting Final Image Quality", "Setting Final MICR", true};
constexpr OutputTexts kAfterSearchRow = {"Setting Final ImageQuality", "Setting MICR", true};

void SetOutputs(const ZRNScanCall& c, const Outputs& o, const OutputTexts& texts) {
  const bool searched = texts.searched;
  funcTrace("%s", texts.quality);
  *o.iqaStatus = c.bestScore + c.bestStatus + (c.rearBlack >= kRearDarkPercent ? kStatusRearDark : 0);
  funcTrace("%s", texts.micr);
  funcCopyText(o.codeLine, kZRNLine, c.finalLine);
  funcTrace("Setting Final Contrast");
  *o.contrast = c.contrast;
  if (searched) {
    // The magnetic line of a document read backwards is worthless: its
    // optical line, read the right way round, is handed out.
    if (c.reversed) {
      if (c.text[0] != '\0') funcCopyText(o.codeLine, kZRNLine, c.text);
      *o.iqaStatus += kStatusReversed;
    }
    *o.iqaStatus += c.weakCMC7;
  }
  if (o.documentStatus != nullptr) {
    funcTrace("Setting DocStatus");
    *o.documentStatus = DocumentStatus(c);
  }
  funcZRNScanKeepOCR(c.text, c.confidences);
}

void Report(const ZRNScanCall& c, const Outputs& o) {
  const IQAResults r = DocumentStatus(c);
  KivelReportDocument(&r, *o.iqaStatus, *o.contrast, c.text, c.confidences, c.magnetic, c.finalLine);
  funcTrace("ZRNScan MICR %s, IQA %d, Contrast %d", o.codeLine, *o.iqaStatus, *o.contrast);
}

// The ZE30's second pass: the code line read again at double gain, and the
// better of the two passes handed out.
int SecondPass(ZRNScanCall& c, const Outputs& o, const char* mode) {
  funcTrace("%s", mode);
  EndSecondPassMode(c);
  funcQUORSetParam(kParamMicrGain, kGainSecondPass);
  const int r = ScanGray(c, false);
  funcQUORSetParam(kParamMicrGain, kGainNormal);
  if (r < 0) {
    KivelReportError(r, nullptr);
    return r;
  }
  char second[kZRNLine];
  funcCopyText(second, c.magnetic);
  if (!c.reversed && funcGetParam(kParamMicrFont) != kFontCMC7) {
    char magnetic[kZRNLine];
    funcCopyText(magnetic, c.magnetic);
    funcCombineMICR(magnetic, c.text, c.confidences, second, kSecondPassLimit, c.settings.micr);
  }
  if (c.reversed) return 0;
  const int choice = funcChooseMICRPass(c.finalLine, second, o.codeLine, c.settings.micr);
  // The grade is lifted only where the front was graded at all.
  if (choice != 0 && c.frontGraded && funcGetParam(kParamMicrFont) != kFontCMC7) {
    std::int32_t& grade = c.results.slot[kIQASlotCodeLineGrade];
    if (grade < c.settings.minQuality) {
      grade = VerifyMICRQuality(o.codeLine, c.text, c.confidences);
      if (grade >= c.settings.minQuality) {
        *o.iqaStatus -= kStatusSecondPassLifted;
        if (o.documentStatus != nullptr) o.documentStatus->slot[kIQASlotCodeLineGrade] = grade;
      }
    }
  }
  if (choice != 0) {
    funcTrace("%s", c.finalLine);
    funcTrace("%s", second);
    funcTrace("%s", o.codeLine);
  }
  return 0;
}

// The end of a call whose document was scanned: the double feed it
// carries, or the report and the second pass.
int Finish(ZRNScanCall& c, const Outputs& o, const char* mode) {
  if (c.doubleFeed) {
    KivelReportError(kStatusDoubleFeed, c.finalLine);
    EndSecondPassMode(c);
    return kStatusDoubleFeed;
  }
  Report(c, o);
  return c.secondPassArmed ? SecondPass(c, o, mode) : 0;
}

const ZRNScanException* Row(int index) {
  const ZRNScanExceptionTable& t = funcExceptionTable();
  return index >= 0 && index < t.count ? &t.rows[index] : nullptr;
}

}  // namespace

ZRNScanSettings funcZRNScanReadSettings() {
  ZRNScanSettings s;
  s.options = funcGetParam(kParamZrnScanOptions);
  // The contrasts in the ranges the search keeps (the parameter list's).
  s.startContrast = funcGetParamInRange(kParamStartContrast);
  s.endContrast = funcGetParamInRange(kParamEndContrast);
  // Each kept in its range alone, the two may cross: the search still
  // makes its first candidate, at StartContrast.
  if (s.endContrast < s.startContrast) s.endContrast = s.startContrast;
  s.incrementContrast = funcGetParamInRange(kParamIncrementContrast);
  s.iqaMask = static_cast<std::uint32_t>(funcGetParam(kParamIqaTests));
  s.maxSpeckles = funcGetParam(kParamMaxSpeckles);
  s.minQuality = funcGetParam(kParamMinMicrQuality);
  s.maxBentCorner = funcGetParam(kParamMaxBentCorner);
  s.maxRawDensity = funcGetParam(kParamMaxRawDensity);
  s.maxTiffImageSize = funcGetParam(kParamMaxTiffImageSize);
  s.grayBW = funcReadGrayBWSettings();
  s.redFilter = funcGetParam(kParamThresholdRedFilter);
  s.files.micrTag = s.grayBW.micrTag;
  s.files.jpegQuality = funcGetParam(kParamJpegQuality);
  s.iqa = funcIQAReadSettings();
  s.hongKongRules = funcReadCodeLineCheckSettings().hongKongRules;
  s.micr = funcReadMICRVerifySettings();
  return s;
}

extern "C" int ZRNScan(char* frontBlackWhite, char* rearBlackWhite, char* frontGray, char* rearGray,
                       char* codeLine, int* iqaStatus, int* contrast, IQAResults* documentStatus) {
  // The outputs the caller left out go to scratch.
  char lineScratch[kZRNLine];
  int iqaScratch = 0, contrastScratch = 0;
  const Outputs o{codeLine != nullptr ? codeLine : lineScratch, iqaStatus != nullptr ? iqaStatus : &iqaScratch,
                  contrast != nullptr ? contrast : &contrastScratch, documentStatus};

  ZRNScanCall c;
  funcZRNScanClearOCR();
  o.codeLine[0] = '\0';
  c.settings = funcZRNScanReadSettings();
  const int options = c.settings.options;
  c.writeBack = (options & kZRNWriteBack) != 0;
  if (options & kZRNSmooth) c.edgeOptions |= kEdgeSmooth;
  if (options & kZRNRaiseBlack) c.edgeOptions |= kEdgeRaiseBlack;
  if ((options & kZRNGrayAsBMP) && funcGetParam(kParamGray256) == 0) funcQUORSetParam(kParamGray256, 1);
  c.frontName = frontBlackWhite;
  c.colourFront = funcGetParam(kParamFrontColor) >= 1;
  funcTrace("ZRNScan(%s) Opt %d, MICRVerify %d\n", Given(frontBlackWhite) ? frontBlackWhite : "NO FRONT TIFF IMAGE",
            options, 4);

  *o.iqaStatus = -1;
  // A caller's mistake is answered while the cheque is still in the
  // feeder; no document was scanned, so none is reported.
  if (const int r = CheckOutputs(options, frontBlackWhite, rearBlackWhite, frontGray, rearGray); r != 0) return r;
  if (const int r = funcZRNScanAllocateBuffers(g_iScannerModel); r < 0) return r;

  if ((options & kZRNSecondPass) && g_iScannerModel == kModelZE30 &&
      funcGetParam(kParamScanMode) < kScanModeTwoPasses && !c.colourFront) {
    c.secondPassArmed = true;
    funcQUORSetParam(kParamScanMode, kScanModeTwoPasses);
    funcQUORSetParam(kParamMicrGain, kGainNormal);
    funcQUORSetParam(kParamMicrAgc, 0);
  }

  const int scanned = ScanGray(c, true);
  if (scanned < 0) {
    if (scanned != kStatusDoubleFeed || funcGetParam(kParamDoubleFeed) != kDoubleFeedGoOn)
      return ErrorExit(c, scanned);
    c.doubleFeed = true;
  }
  c.reads = funcMICRDecodeResult();
  c.cmc7 = CMC7InUse();

  if ((options & kZRNReversedTest) && funcGetParam(kParamMicrFont) != kFontCMC7) {
    TestReversed(c);
    if (c.outOfMemory) return ReadExit(c, o, kStatusNoMemory);
  }
  CodeLineStep(c);

  if (At300()) {
    if (options & kZRNReduceTo240) {
      funcImage300To240(c.frontGray, c.frontGray);
      funcImage300To240(c.rearGray, c.rearGray);
    }
    if (options & kZRNReduceTo200) {
      funcImage300To200(c.frontGray, c.frontGray);
      funcImage300To200(c.rearGray, c.rearGray);
    }
  }
  funcZRNScanEndorse(c.frontGray, c.rearGray);

  if (const int r = GrayCopy(c, frontGray, c.frontGray, kParamFrontColor); r < 0) return ReadExit(c, o, r);
  if (const int r = GrayCopy(c, rearGray, c.rearGray, kParamRearColor); r < 0) return ReadExit(c, o, r);
  if (const int r = RearBlackAndWhite(c, rearBlackWhite); r < 0) return ReadExit(c, o, r);

  if (!Given(frontBlackWhite)) {
    // No front image is made: nothing is graded (the record holds the
    // rear's run at most, which is not the front's), and the magnetic line
    // is the line handed out.
    funcCopyText(c.finalLine, c.magnetic);
    c.results = IQAResults{};
    c.bestScore = c.bestStatus = c.contrast = 0;
    if (c.doubleFeed) c.bestStatus += kStatusDoubleFeedCarried;
    c.text[0] = c.confidences[0] = '\0';
    SetOutputs(c, o, kAfterSearch);
    return Finish(c, o, "Two MICR Mode--3");
  }

  const RawImage* rear = c.rearGray;
  c.status = rear->dpi == 0 || rear->width * 10 / rear->dpi < funcGetParam(kParamMinLength) ? kStatusShort : 0;
  const ZRNScanException* row = c.colourFront ? nullptr : Row(ZRNScanExpectFind(c.magnetic));
  if (row != nullptr) {
    if (const int r = funcZRNScanFrontByRow(c, *row); r < 0) return ReadExit(c, o, r);
    if (c.doubleFeed) c.bestStatus += kStatusDoubleFeedCarried;
    SetOutputs(c, o, kAfterRow);
    return Finish(c, o, "Two MICR Mode--1");
  }

  if (const int r = funcZRNScanFrontSearch(c); r < 0) return ReadExit(c, o, r);
  if (c.doubleFeed) c.bestStatus += kStatusDoubleFeedCarried;
  SetOutputs(c, o, kAfterSearch);
  if (c.doubleFeed) return Finish(c, o, "");

  row = c.colourFront ? nullptr : Row(ZRNScanExpectFind(o.codeLine));
  if (row == nullptr) return Finish(c, o, "Two MICR Mode--3");
  if (const int r = funcZRNScanFrontByRow(c, *row); r < 0) return ReadExit(c, o, r);
  SetOutputs(c, o, kAfterSearchRow);
  return Finish(c, o, "Two MICR Mode--2");
}
