// One best-image scan call: its settings, read at the start, and the state
// its steps share (the scan itself in zrnscan.cpp, the front search and
// score in zrnscan_front.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/exception_table.h"
#include "imaging/edge_detect.h"
#include "imaging/image_files.h"
#include "imaging/raw_image.h"
#include "micr/verify.h"
#include "micr/yd_decoder.h"
#include "recognition/iqa/iqa_results.h"
#include "recognition/iqa/iqa_status.h"

// ZRNScanOptions, parameter 156.
enum ZRNScanOption : int {
  kZRNFullSearch = 0x1,          // every contrast from StartContrast to EndContrast
  kZRNSimpleThreshold = 0x2,     // a fixed-threshold candidate after the search (gray fronts)
  kZRNWriteBack = 0x4,           // the kept front image is the quality test's cleaned one
  kZRNGrayAsBMP = 0x8,           // gray copies as BMP instead of JPEG
  kZRNSmooth = 0x10,             // edge option 0x200 for the conversions
  kZRNGrayAsArea = 0x20,         // gray copies made black and white by the adaptive area conversion
  kZRNRaiseBlack = 0x40,         // edge option 0x400 for the front conversions
  kZRNGrayToCaller = 0x80,       // gray copies copied into the caller's buffers
  kZRNRearQuality = 0x100,       // quality test of the rear black-and-white image
  kZRNReduceTo240 = 0x200,       // 300-dpi images reduced to 240 dpi after the code-line step
  kZRNReversedTest = 0x400,      // test for a document fed the wrong way round
  kZRNSecondPass = 0x800,        // second code-line pass on the ZE30
  kZRNReduceTo200 = 0x1000,      // 300-dpi images reduced to 200 dpi after the code-line step
  kZRNRearThreshold = 0x2000,    // the rear black-and-white image by a fixed threshold (gray fronts)
};

// The score's values.
constexpr int kZRNScoreNone = 32000;          // best score before the first candidate
constexpr int kZRNScoreNoRead = 8192;         // the optical read failed
constexpr int kZRNScoreNotGraded = 16384;     // the quality test could not load the candidate

// What each quality result costs a candidate: the competing score...
constexpr int kZRNPenaltyCropped = 256;        // the auto-crop removed something
constexpr int kZRNSpeckleDivisor = 20;         // speckles: their pixels / 20, from half the limit on
constexpr int kZRNPenaltyCodeLineGrade = 256;  // the code line graded below the minimum
constexpr int kZRNPenaltyTooDark = 512;        // black above "MaxRawDensity"
constexpr int kZRNPenaltyTooLight = 256;       // black below 3 %
constexpr int kZRNPenaltyTooLarge = 512;       // a colour front above "MaxTiffImageSize"
constexpr int kZRNPenaltyStreaks = 256;
// ...and the status, which does not compete.
constexpr int kZRNPenaltyNoStandardSize = 128;
constexpr int kZRNPenaltySkew = 256;
constexpr int kZRNPenaltyBentCorner = 256;
constexpr int kZRNPenaltySolidLine = 256;

// The edge detector's option word of every front conversion before the
// call's own bits is kEdgeStandardOptions; the rear's adds the gentle
// black level.
constexpr int kZRNRearEdgeOptions = kEdgeStandardOptions | kEdgeGentleBlack;

// A black-and-white level 0..15 (parameters 11 and 12 as the caller sets
// them, an exception row's level) as the gray threshold of the fixed-level
// conversions.
constexpr int funcZRNScanLevelThreshold(int level) { return (16 - level) * 16; }

// Room of the call's code-line texts: 255 characters and the NUL.
constexpr std::size_t kZRNLine = 256;

struct ZRNScanSettings {
  int options = 0;
  int startContrast = 0, endContrast = 0, incrementContrast = 0;
  std::uint32_t iqaMask = 0;
  int maxSpeckles = 0, minQuality = 0, maxBentCorner = 0, maxRawDensity = 0, maxTiffImageSize = 0;
  GrayBWSettings grayBW;   // of every black-and-white conversion of the call
  int redFilter = 0;       // "Threshold Red Filter" of the fixed-threshold candidate
  ImageFileSettings files;  // of every image file the call writes
  IQAEntrySettings iqa;      // the quality runs' (its verify log also the CMC7 merge's)
  int hongKongRules = 0;     // "MICR HongKong Rules" of the optical E13B reads
  MICRVerifySettings micr;   // the code-line combinations and the choice of pass
};

// The settings of parameters 146 to 156, the contrasts clamped: a start
// outside 200..1000 becomes 450, an end outside it 1000, an increment
// below 50 becomes 150; and those of the quality runs, the optical reads,
// the code-line combination and the conversions and files.
ZRNScanSettings funcZRNScanReadSettings();

struct ZRNScanCall {
  ZRNScanSettings settings;
  int edgeOptions = kEdgeStandardOptions;  // the front conversions' option word
  bool writeBack = false;             // the quality test's cleaned image is kept
  bool colourFront = false;           // parameter 119: a 24-bit front
  bool cmc7 = false;                  // the code line is CMC7: no optical E13B read

  RawImage* frontGray = nullptr;
  RawImage* rearGray = nullptr;
  const char* frontName = nullptr;    // the front black-and-white file or "MD:" name

  char magnetic[kZRNLine] = "";       // the magnetic line from the scan
  char finalLine[kZRNLine] = "";      // the line handed out
  char text[kZRNLine] = "";           // the optical read and its confidences
  char confidences[kZRNLine] = "";
  // The magnetic reads of the document as the scan left them; each
  // candidate's combination starts from them again (the YD rules change
  // the reads and the magnetic line in place).
  MICRDecodeResult reads{};

  IQAResults results{};               // the last quality run's results
  bool frontGraded = false;           // the last front candidate's run loaded it
  bool reversed = false;
  bool doubleFeed = false;            // a double feed parameter 7 lets through
  bool secondPassArmed = false;
  int weakCMC7 = 0;                   // 512 for a weak CMC7 read
  int rearBlack = 0, rearMarks = 0;   // from the rear's quality run

  // The front search (score S, status T and the best candidate's).
  int score = kZRNScoreNone;
  int status = 0;
  int bestScore = kZRNScoreNone;
  int bestStatus = 0;
  int contrast = 0;                   // the contrast handed out
  int bestContrast = 0;

  // One of the work buffers could not be had (the call ends with -106).
  bool outOfMemory = false;
};

// The black-and-white work image for a candidate of the source's size (the
// largest result of the converters: 8 + h x ((w + 7) / 8) bytes), grown
// as the source needs, and its room. NULL (c.outOfMemory set) when the
// memory cannot be had.
RawImage* funcZRNScanWorkImage(ZRNScanCall& c, const RawImage* source, std::size_t* capacity);

// A 4- or 8-bit image made black where its level is at or below the
// threshold, written as a Group 4 TIFF file by the file converter, or
// into the memory of a "MD:" name through the work image. 1, or a
// negative status.
int funcZRNScanThresholdToG4(ZRNScanCall& c, const RawImage* image, int threshold, const char* name);

// The front image by the method of an expected document's row: converted
// once into the front file, read, graded and scored; it becomes the best
// candidate. 0, or the conversion's negative status.
int funcZRNScanFrontByRow(ZRNScanCall& c, const ZRNScanException& row);
// The contrast search, the simple threshold try and the kept candidate
// written to the front file. 0, or the negative status of a conversion or
// of the write.
int funcZRNScanFrontSearch(ZRNScanCall& c);

// The score's penalties of one graded candidate (flags: the quality run's
// result, negative when it could not load the candidate): the competing
// ones are added to *score, those that do not compete to *status.
// rowOptions: the options of the row that made the candidate, 0 for a
// search candidate.
void funcZRNScanScore(const IQAResults& results, int flags, const ZRNScanSettings& settings, int rowOptions,
                      bool colourFront, int* score, int* status);
