// The best-image scan's front: each candidate black-and-white image made
// from the front gray image, read for its E13B code line, combined with
// the magnetic line, graded by the quality analysis and scored; the best
// one is kept and written to the front file.
#include <algorithm>
#include <cstring>

#include "core/apilog.h"
#include "core/file_io.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "imaging/edge_detect.h"
#include "imaging/gray_area.h"
#include "imaging/gray_threshold.h"
#include "imaging/gray_writers.h"
#include "imaging/histogram.h"
#include "imaging/image_files.h"
#include "imaging/memory_image_size.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/ocr/e13b_read.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "api/zrnscan/zrnscan_call.h"
#include "core/zrnscan_expect.h"

namespace {

// Exception-row methods; any other is the adaptive area conversion.
constexpr int kMethodEdge = 1;
constexpr int kMethodLevel = 2;
// A level row's min in this range asks for the percentile search.
constexpr int kPercentileLow = 51;
constexpr int kPercentileHigh = 99;
// The contrast an area conversion reports.
constexpr int kAreaContrast = 128;
// funcCombineMICR's limit for the front candidates.
constexpr int kCombineLimit = 4;
// The percentile search stops at this bin.
constexpr int kDarkestBin = 2;
// The corner and size limits are given for 200 dpi.
constexpr int kLimitDpi = 200;
// A candidate with less black than this, in percent, is too light.
constexpr int kLightPercent = 3;

// The magnetic line combined with the optical read into the final line,
// from the document's reads as the scan left them.
void Combine(ZRNScanCall& c) {
  funcMICRDecodeResult() = c.reads;
  char magnetic[kZRNLine];
  funcCopyText(magnetic, c.magnetic);
  funcCopyText(c.finalLine, c.magnetic);   // a refused combination leaves the magnetic line
  funcCombineMICR(magnetic, c.text, c.confidences, c.finalLine, kCombineLimit, c.settings.micr);
}

// The optical read of a candidate, in the work image or else in the front
// file: its score starts at 0, or at kZRNScoreNoRead when the read fails
// (the final line is then the magnetic one). True when the line was read
// and combined.
bool Read(ZRNScanCall& c, const RawImage* work) {
  if (c.cmc7) {
    c.score = 0;
    return false;
  }
  const int hongKong = c.settings.hongKongRules;
  const int r = work != nullptr ? funcOCRE13BImage(work, c.text, c.confidences, hongKong)
                                : funcOCRE13BFile(c.frontName, 1, 0, c.text, c.confidences, hongKong);
  if (r != kOCRRead) {
    c.score = kZRNScoreNoRead;
    funcCopyText(c.finalLine, c.magnetic);
    c.text[0] = c.confidences[0] = '\0';
    return false;
  }
  c.score = 0;
  Combine(c);
  return true;
}

// The quality run of the candidate: its failure flags, or -103 when it
// could not load the candidate. The results of a run that failed are not
// this candidate's (the slots still hold an earlier run's, the rear's
// among them): they are cleared.
int Grade(ZRNScanCall& c, RawImage* work) {
  const ZRNScanSettings& s = c.settings;
  const int writeBack = c.writeBack ? 1 : 0;
  const int flags =
      work != nullptr
          ? funcIQAStatusMem(work, writeBack, s.iqaMask, s.maxSpeckles, s.minQuality, s.maxBentCorner, c.finalLine,
                         c.text, c.confidences, 0, 0, 0, 0, &c.results, s.iqa)
          : funcIQAStatusFile(c.frontName, 1, writeBack, c.frontName, s.iqaMask, s.maxSpeckles, s.minQuality,
                          s.maxBentCorner, c.finalLine, c.text, c.confidences, 0, 0, 0, 0, &c.results, s.iqa);
  c.frontGraded = flags >= 0;
  if (!c.frontGraded) c.results = IQAResults{};
  return flags;
}

int ReadAndGrade(ZRNScanCall& c, RawImage* work) {
  Read(c, work);
  return Grade(c, work);
}

// Scores the candidate and takes it as the best when it is: true then.
bool Score(ZRNScanCall& c, int flags, int rowOptions, int contrast) {
  funcZRNScanScore(c.results, flags, c.settings, rowOptions, c.colourFront, &c.score, &c.status);
  if (c.score == 0 || c.score < c.bestScore) {
    c.bestContrast = contrast;
    c.bestScore = c.score;
    c.bestStatus = c.status;
    return true;
  }
  return false;
}

// What the best gray candidate so far left behind once it was read and
// graded (its image stays in the kept work image): when later candidates
// were tried after it, it is handed on as it is instead of being made,
// read and graded again, which would give the same image, line and
// results. The optical read's character positions go back to the code-line
// combination, which is made again.
struct KeptCandidate {
  bool held = false;
  bool read = false;             // its optical read succeeded (and was combined)
  int readScore = 0;             // the score its read left
  int flagsGraded = 0;           // the combination's flags its grading saw
  bool graded = false;
  IQAResults results{};
  char text[kZRNLine] = "", confidences[kZRNLine] = "", finalLine[kZRNLine] = "";
  std::int32_t positions[kOpticalPositions] = {};
};

void Keep(const ZRNScanCall& c, bool read, int readScore, int flagsGraded, KeptCandidate& k) {
  k.held = true;
  k.read = read;
  k.readScore = readScore;
  k.flagsGraded = flagsGraded;
  k.graded = c.frontGraded;
  k.results = c.results;
  funcCopyText(k.text, c.text);
  funcCopyText(k.confidences, c.confidences);
  funcCopyText(k.finalLine, c.finalLine);
  std::memcpy(k.positions, funcOCRMICRPositions(), sizeof k.positions);
}

// The kept candidate as its remake would leave the call: false, with
// nothing changed, when its grading could come out otherwise now (a read
// that failed leaves the combination's flags of a later candidate, which
// the code-line grade reads). A read one is combined again from its own
// read, which gives its line and flags again.
bool Restore(ZRNScanCall& c, const KeptCandidate& k) {
  if (!k.held || (!k.read && funcMICRVerifyFlags() != k.flagsGraded)) return false;
  funcCopyText(c.text, k.text);
  funcCopyText(c.confidences, k.confidences);
  if (k.read) {
    std::memcpy(funcOCRMICRPositions(), k.positions, sizeof k.positions);
    Combine(c);
  }
  funcCopyText(c.finalLine, k.finalLine);
  c.score = k.readScore;
  c.results = k.results;
  c.frontGraded = k.graded;
  return true;
}

// The byte size of the front file or memory image.
long OutputSize(const char* name) {
  return plat::IsMemoryName(name) ? funcMemoryImageSize(name) : funcGetFileSize(name);
}

// The bin, from the light end, at which the dark share of the histogram
// reaches `percent`, 2 at the darkest.
int PercentileLevel(const RawImage* image, int percent) {
  int bins[kHistogramBins] = {};
  funcGetHistogram(image, kHistogramBelowDarkTop, bins);
  long long total = 0;
  for (int b : bins) total += b;
  if (funcLogLevel() == 2) {
    long long running = 0;
    for (int i = 0; i < kHistogramBins; ++i) {
      running += bins[i];
      funcApiLogf("%2d %8d  %8lld", i, bins[i], running);
    }
  }
  int k = kHistogramBins - 1;
  long long dark = bins[k];
  while (dark < total * percent / 100 && k > kDarkestBin) dark += bins[--k];
  return k;
}

}  // namespace

RawImage* funcZRNScanWorkImage(ZRNScanCall& c, const RawImage* source, std::size_t* capacity) {
  ZRNScanWorkBuffers& b = funcZRNScanBuffers();
  const std::size_t bytes =
      std::max<std::size_t>(funcConvGrayAreaResultBytes(source->width, source->height), kRawImageHeader);
  if (!funcZRNScanReserve(b.bwWork, b.bwWorkSize, bytes)) {
    c.outOfMemory = true;
    return nullptr;
  }
  *capacity = b.bwWorkSize;
  return reinterpret_cast<RawImage*>(b.bwWork);
}

int funcZRNScanThresholdToG4(ZRNScanCall& c, const RawImage* image, int threshold, const char* name) {
  if (!plat::IsMemoryName(name))
    return funcConvImageToFile(image, threshold, kConvFullSize, 1, kFormatG4Tiff, name, c.settings.files);
  // The file converter takes file names only: a memory image is made in
  // the work image and written by the memory writer.
  std::size_t room = 0;
  RawImage* work = funcZRNScanWorkImage(c, image, &room);
  if (work == nullptr) return kStatusNoMemory;
  const int r = funcConvImageToBW(image, threshold, work, room);
  return r < 0 ? r : funcWriteG4File(name, work, c.settings.files);
}

void funcZRNScanScore(const IQAResults& results, int flags, const ZRNScanSettings& s, int rowOptions,
                      bool colourFront, int* score, int* status) {
  // A candidate the quality analysis could not load has no results of its
  // own: the slots still hold another image's.
  if (flags < 0) {
    *score += kZRNScoreNotGraded;
    return;
  }
  const std::int32_t* r = results.slot;
  const long long dpi = r[kIQASlotResolution];
  const bool atLimitDpi = dpi < 1 || dpi == kLimitDpi;
  if (r[kIQASlotCropped] > 0) *score += kZRNPenaltyCropped;
  if (!(rowOptions & kExpectNoSpecklePenalty) && r[kIQASlotSpeckles] >= s.maxSpeckles / 2)
    *score += r[kIQASlotSpeckles] / kZRNSpeckleDivisor;
  if (r[kIQASlotStandardSize] < 0) *status += kZRNPenaltyNoStandardSize;
  if (r[kIQASlotSkew] > 0) *status += kZRNPenaltySkew;
  if (!(rowOptions & kExpectNoBentCornerPenalty)) {
    const long long limit = atLimitDpi ? s.maxBentCorner : s.maxBentCorner * dpi / kLimitDpi;
    if (std::any_of(r + kIQASlotCornerTopLeft, r + kIQASlotCornerTopLeft + 4,
                    [limit](std::int32_t corner) { return corner >= limit; }))
      *status += kZRNPenaltyBentCorner;
  }
  if (r[kIQASlotSolidLine] != 0) *status += kZRNPenaltySolidLine;
  if (r[kIQASlotCodeLineGrade] < s.minQuality && (s.iqaMask & kIQATestCodeLine)) *score += kZRNPenaltyCodeLineGrade;
  if (!(rowOptions & kExpectNoDensityPenalty)) {
    if (r[kIQASlotBlackPercent] > s.maxRawDensity)
      *score += kZRNPenaltyTooDark;
    else if (r[kIQASlotBlackPercent] < kLightPercent && (s.iqaMask & kIQATestTooLight))
      *score += kZRNPenaltyTooLight;
    if (colourFront) {
      const long long kb = static_cast<long long>(s.maxTiffImageSize) * 1024;
      const long long limit = atLimitDpi ? kb : kb * dpi / kLimitDpi;
      if (r[kIQASlotCompressedSize] > limit) *score += kZRNPenaltyTooLarge;
    }
  }
  if (!(rowOptions & kExpectNoStreakPenalty) && r[kIQASlotStreaks] > 0) *score += kZRNPenaltyStreaks;
}

int funcZRNScanFrontByRow(ZRNScanCall& c, const ZRNScanException& row) {
  c.bestScore = c.score = kZRNScoreNone;
  if (row.options & kExpectEdgeOption) c.edgeOptions |= kEdgeSmooth;
  if (row.options & kExpectWriteBack) c.writeBack = true;
  int r, contrast;
  if (row.method == kMethodEdge) {
    // The row's min is the edge detector's top byte (a percentage 11 to 94
    // sets its white level).
    const int options = c.edgeOptions + static_cast<int>(static_cast<unsigned>(row.min) << 24);
    r = funcConvGrayImageEdgeDetectBWFile(c.frontGray, c.frontName, row.contrast, options, c.settings.grayBW);
    contrast = row.contrast;
  } else if (row.method == kMethodLevel) {
    contrast = row.min >= kPercentileLow && row.min <= kPercentileHigh ? PercentileLevel(c.frontGray, row.min)
                                                                      : row.contrast;
    r = funcZRNScanThresholdToG4(c, c.frontGray, funcZRNScanLevelThreshold(contrast), c.frontName);
  } else {
    r = funcConvGrayArea(c.frontGray, c.frontName, nullptr, (c.edgeOptions & kEdgeSmooth) ? kAreaSmooth : 0,
                         c.settings.grayBW);
    contrast = kAreaContrast;
  }
  if (r < 0) return r;
  Score(c, ReadAndGrade(c, nullptr), row.options, contrast);
  // The row's candidate is the only one.
  c.bestScore = c.score;
  c.bestStatus = c.status;
  c.bestContrast = c.contrast = contrast;
  funcTrace("ZRNScanFront ContrastEdge %d, iImageQuality %d", contrast, c.score);
  return 0;
}

int funcZRNScanFrontSearch(ZRNScanCall& c) {
  const ZRNScanSettings& s = c.settings;
  c.bestContrast = c.contrast = s.startContrast;
  c.score = c.bestScore = kZRNScoreNone;
  // Gray fronts keep their candidates in the work image; colour ones are
  // made into the front file.
  std::size_t room = 0;
  RawImage* work = nullptr;
  if (!c.colourFront && (work = funcZRNScanWorkImage(c, c.frontGray, &room)) == nullptr) return kStatusNoMemory;
  // What the work images hold from an earlier call is never written as
  // this document's front: without a candidate they hold no image.
  if (work != nullptr) *work = RawImage{0, 0, 1, 0};
  // The best candidate so far waits in the second work image while later
  // ones are made in the first (without the room for it, the best is made
  // again at the end).
  ZRNScanWorkBuffers& buffers = funcZRNScanBuffers();
  RawImage* kept = nullptr;
  if (work != nullptr && funcZRNScanReserve(buffers.bwKept, buffers.bwKeptSize, room)) {
    kept = reinterpret_cast<RawImage*>(buffers.bwKept);
    *kept = RawImage{0, 0, 1, 0};
  }
  KeptCandidate best;
  // The front is prepared once for the edge candidates; a front the
  // preparation refuses is converted candidate by candidate, which refuses
  // it in the same terms.
  EdgeDetectPlan& plan = buffers.frontPlan;
  const GrayBWSettings& gray = s.grayBW;
  const bool prepared = work != nullptr && funcPrepareEdgeDetect(c.frontGray, c.edgeOptions, gray, &plan) == 0;

  auto make = [&](int contrast, const char* failure, bool fromPlan) {
    if (work == nullptr)
      return funcConvGrayImageEdgeDetectBWFile(c.frontGray, c.frontName, contrast, c.edgeOptions, gray);
    const int r = fromPlan ? funcConvPreparedEdgeDetectBW(plan, c.frontName, contrast, work, room)
                           : funcConvGrayImageEdgeDetectBW(c.frontGray, c.frontName, contrast, c.edgeOptions, gray,
                                                           work, room);
    if (r < 0) funcTrace("%s %d", failure, r);
    return r;
  };
  // Reads, grades and scores the candidate in the work image (or the
  // file); a best gray one is kept.
  RawImage* last = work;   // where the last candidate made is
  auto judge = [&](int contrast, const char* scoredLine) {
    const bool read = Read(c, work);
    const int readScore = c.score;
    const int flagsGraded = funcMICRVerifyFlags();
    const int flags = Grade(c, work);
    if (scoredLine != nullptr) funcTrace(scoredLine, contrast, static_cast<unsigned>(flags));
    last = work;
    if (Score(c, flags, 0, contrast) && kept != nullptr) {
      Keep(c, read, readScore, flagsGraded, best);
      std::swap(work, kept);
      last = kept;
    }
  };

  for (long long contrast = s.startContrast; contrast <= s.endContrast && c.score > 0;) {
    const int t = static_cast<int>(contrast);
    funcTrace("ZRNScanFront ContrastEdge %d, (%d) MVer %d", t, s.incrementContrast, kCombineLimit);
    if (const int r = make(t, "1Abnormal Termination from EdgeDetectBWEx", prepared); r < 0) return r;
    judge(t, "ZRNScanFront ContrastEdge %d, iIQAStatus %x");
    funcTrace("ZRNScanFront ContrastEdge %d, iImageQuality %d", t, c.score);
    c.contrast = t;
    if (!(s.options & kZRNFullSearch)) contrast = s.endContrast + 1LL;
    contrast += s.incrementContrast;
  }

  // The fixed threshold may mark the front gray image itself (its red-ink
  // filter): an edge candidate made after it is made from the image as it
  // is then.
  bool grayChanged = false;
  if ((s.options & kZRNSimpleThreshold) && c.score != 0 && work != nullptr) {
    const int level = funcQUORGetParam(kParamFrontThreshold);
    funcTrace("ZRNScanFront SimpleThresholding");
    const int r =
        funcConvGrayImageThresholdBW(c.frontGray, funcZRNScanLevelThreshold(level), s.redFilter, work, room);
    if (r < 0) return r;
    grayChanged = true;
    judge(level, nullptr);
    funcTrace("ZRNScanFront SimpleThresholding -- ImageQuality %d\n", c.score);
    c.contrast = level;
  }

  // The last candidate made is not the best: the best is handed on as it
  // was kept, or made again (an edge candidate: the threshold try is never
  // remade, being the last).
  if (c.contrast != c.bestContrast) {
    funcTrace("ZRNScan Best Image iBestContrast %d", c.bestContrast);
    c.contrast = c.bestContrast;
    if (Restore(c, best)) {
      last = kept;
    } else {
      if (const int r = make(c.bestContrast, "2Abnormal Termination from EdgeDetectBWEx", prepared && !grayChanged);
          r < 0)
        return r;
      ReadAndGrade(c, work);
      last = work;
    }
  }

  if (last != nullptr) {
    if (const int r = funcWriteG4File(c.frontName, last, c.settings.files); r < 0) return r;
    if (s.iqaMask & kIQATestCompressedSize)
      c.results.slot[kIQASlotCompressedSize] = static_cast<std::int32_t>(OutputSize(c.frontName));
  }
  return 0;
}
