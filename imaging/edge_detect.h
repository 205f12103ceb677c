// Edge-detecting gray to black-and-white conversion: a pixel is black when
// it is darker than a black level taken from the image's histogram, or
// when it lies on the dark side of a strong local gradient; black runs an
// edge started are carried a few pixels through flat areas so that the
// insides of thin strokes stay black.
//
// The result drops the top two, the bottom two and the last two source
// rows and columns and is shifted two pixels to the right: result row i is
// source row i + 2, result bit b stands for source column b - 2 (counted
// from the left crop edge), bits 0 to 3 are white but for what the
// post-processing passes set. It goes to a Group 4 TIFF file, a Group 4
// memory image at a "MD:" name, or a 1-bit raw image in a caller buffer.
#pragma once
#include <cstddef>
#include <memory>

#include "imaging/gray_bw_shared.h"
#include "imaging/raw_image.h"

// The options word (EdgeDetectOptions). Other bits are ignored.
enum EdgeDetectOption : int {
  kEdgeHistogramLevels = 0x2,    // black and white levels from the histogram (every caller)
  kEdgeGentleBlack = 0x4,        // lower the black level more gently
  kEdgeBlackBelowMedian = 0x8,   // keep the black level two bins below the median bin
  kEdgeLowerBlack = 0x10,        // one bin lower when above bin 2
  kEdgeDespeckle = 0x40,
  kEdgeDensity = 0x80,           // count the density of the middle rows after the output
  kEdgeCropMargins = 0x100,      // crop dark left and right margins (the settings' crop threshold)
  kEdgeSmooth = 0x200,
  kEdgeRaiseBlack = 0x400,       // raise the black level of a too light result (8-bit)
};
// The word the library's own callers start from (the best-image scan, the
// double-feed test): histogram levels, one bin lower, despeckle, and bit
// 0x1, which the converter ignores.
constexpr int kEdgeStandardOptions = 0x1 | kEdgeHistogramLevels | kEdgeLowerBlack | kEdgeDespeckle;
static_assert(kEdgeStandardOptions == 0x53);
// The top byte, with its sign: a percentage 11 to 94 puts the white level
// at that share of the histogram counted from the light end.
constexpr int EdgeWhitePercent(int options) { return options >> 24; }

// Bytes a raw image result of an image of the size takes at most:
// 8 + (h - 4) x ((w + 7) / 8); 0 for a size that leaves no result row.
std::size_t funcEdgeDetectResultBytes(int width, int height);

// Converts the 4-, 8- or 24-bit image with the edge threshold T (larger
// values demand stronger edges), following the settings. With result NULL the output goes to the
// target (a file name or a "MD:" memory name) and the answer is 1, or
// -233 when a write of the strip or the header failed (no file is left
// then; a memory image is left without its header); with a result buffer
// (funcEdgeDetectResultBytes of the image's size) the target is not used
// and the answer is 0. Errors: -552 a missing image or target, a depth
// other than 4, 8 and 24, a size funcGrayConvertSizeAccepted refuses at
// the settings' resolution,
// margin cropping of an image under 200 pixels wide or one that would
// leave no pixel, a "MD:" name with no live memory behind it (all before
// any work); -106 no memory; -105 the file cannot be created (found when
// the rows are done: the file is written under a name of its own beside
// the target and renamed over it once complete).
int funcConvGrayImageEdgeDetectBW(const RawImage* image, const char* target, int threshold, int options,
                                  const GrayBWSettings& settings, RawImage* result);
// The same with the result buffer's size: -552, with nothing written, when
// the result does not fit.
int funcConvGrayImageEdgeDetectBW(const RawImage* image, const char* target, int threshold, int options,
                                  const GrayBWSettings& settings, RawImage* result, std::size_t resultCapacity);
// funcConvGrayImageEdgeDetectBW to the target, without a raw image result.
int funcConvGrayImageEdgeDetectBWFile(const RawImage* image, const char* target, int threshold, int options,
                                      const GrayBWSettings& settings);

// A gray image prepared for conversions at any number of thresholds: what
// the threshold does not change (the gray copy of a colour image, the
// margins, the levels from the histogram, and for each pixel the marks the
// decision takes from the levels, the Laplacian and the 3 x 3 gradient
// sum) is worked out once. The image must stay as it was while the plan
// is used (the black-level raise reads it). A plan is reused: the next
// preparation takes its storage.
class EdgeDetectPlan {
 public:
  EdgeDetectPlan();
  ~EdgeDetectPlan();
  EdgeDetectPlan(const EdgeDetectPlan&) = delete;
  EdgeDetectPlan& operator=(const EdgeDetectPlan&) = delete;
  struct Prepared;
  std::unique_ptr<Prepared> prepared;
};

// Prepares the image for conversions with the options and the settings
// (which the plan keeps for its conversions): 0, or what the
// conversion would answer before any work (-552 the image, its size or
// its margins; -106 no memory), with the plan then empty.
int funcPrepareEdgeDetect(const RawImage* image, int options, const GrayBWSettings& settings, EdgeDetectPlan* plan);
// funcConvGrayImageEdgeDetectBW(image, target, threshold, options,
// settings, result, resultCapacity) for the prepared image, options and
// settings, to the byte, and
// logged as it logs (but for the histogram's line: it is not taken again);
// -552 for an empty plan.
int funcConvPreparedEdgeDetectBW(EdgeDetectPlan& plan, const char* target, int threshold, RawImage* result,
                                 std::size_t resultCapacity);
// Gives the plan's storage back.
void funcReleaseEdgeDetectPlan(EdgeDetectPlan* plan);
