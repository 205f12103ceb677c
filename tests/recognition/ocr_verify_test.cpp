// The OCR verification hooks: the strip they build of a gray image's
// bottom rows (its rows, width, doubling and thresholds), the line they
// hand back after the combination of a magnetic line with the optical
// read, the flags and counters, and the bounded copy of the combined line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/tiff/tiff_g4.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"
#include "recognition/ocr/e13b_read.h"
#include "recognition/ocr_verify.h"
#include "tests/micr/verify_support.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

// The combination's settings as a fresh ini file gives them: the generic
// rules with no option on.
const MICRVerifySettings kRules{};

constexpr const char* kTruth = "<0123456789< :012345678: 4567=89<    ;0000123456;";
// The check's settings as a fresh ini file gives them: gray below 96
// black, no Hong Kong rules.
constexpr CodeLineCheckSettings kCheck{96, 0};

// A clean cheque 8.5 x 4 in (1700 x 800 at 200 dpi), its code line on the
// usual baseline, 1-bit.
synth::DocumentSpec Cheque(int dpi = 200) {
  synth::DocumentSpec doc = CleanCheque(11, kTruth, dpi);
  doc.widthIn = 8.5;
  doc.heightIn = 4.0;
  return doc;
}

// A gray RawImage of the same pixels: black as `ink`, white as `paper`
// (8-bit levels; 4-bit images take their high nibble).
std::vector<std::uint8_t> Gray(const std::vector<std::uint8_t>& bw, int bits, int ink, int paper = 240) {
  const RawImage* src = reinterpret_cast<const RawImage*>(bw.data());
  const std::size_t rowBytes = RawRowBytes(src->width, bits);
  std::vector<std::uint8_t> out(kRawImageHeader + rowBytes * static_cast<std::size_t>(src->height), 0);
  RawImage* g = AsRaw(out);
  *g = *src;
  g->bitsPerPixel = static_cast<std::int16_t>(bits);
  const std::size_t srcBytes = RawRowBytes(src->width, 1);
  for (int y = 0; y < src->height; ++y)
    for (int x = 0; x < src->width; ++x) {
      const bool black = RawRows(src)[static_cast<std::size_t>(y) * srcBytes + static_cast<std::size_t>(x / 8)] &
                         (0x80 >> (x % 8));
      const int v = black ? ink : paper;
      std::uint8_t* row = RawRows(g) + static_cast<std::size_t>(y) * rowBytes;
      if (bits == 8) row[x] = static_cast<std::uint8_t>(v);
      else row[x / 2] |= static_cast<std::uint8_t>((x & 1) ? (v >> 4) : (v & 0xF0));
    }
  return out;
}

// A packed bitmap of an 8-bit gray image (gray palette, rows bottom-up,
// padded to 4 bytes), only its bottom `rows` rows kept.
struct Dib {
  std::vector<std::uint8_t> rows;  // exactly the stored rows
  int width, height, stride;
};
Dib DibOf(const std::vector<std::uint8_t>& gray8, int rows) {
  const RawImage* g = reinterpret_cast<const RawImage*>(gray8.data());
  Dib d{{}, g->width, rows, (g->width + 3) & ~3};
  d.rows.assign(static_cast<std::size_t>(d.stride) * static_cast<std::size_t>(rows), 0);
  for (int r = 0; r < rows; ++r)
    std::memcpy(d.rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(d.stride),
                RawRows(g) + static_cast<std::size_t>(g->height - 1 - r) * static_cast<std::size_t>(g->width),
                static_cast<std::size_t>(g->width));
  return d;
}

bool BlackAt(const RawImage* image, int x, int y) {
  return (RawRows(image)[static_cast<std::size_t>(y) * RawRowBytes(image->width, 1) + static_cast<std::size_t>(x / 8)] &
          (0x80 >> (x % 8))) != 0;
}

// The magnetic line with the characters at the given indices replaced.
std::string With(std::string line, std::initializer_list<std::pair<std::size_t, char>> changes) {
  for (const auto& [at, ch] : changes) line[at] = ch;
  return line;
}

using OCRVerify = E13BFixture;

struct LineCase {
  const char* name;
  std::string magnetic, handedBack;
  int flags, status;
  verifytest::Deltas deltas;
};

// The index of the n-th (from 0) occurrence of ch in the truth.
std::size_t At(char ch, int n = 0) {
  std::size_t at = std::string(kTruth).find(ch);
  while (n-- > 0) at = std::string(kTruth).find(ch, at + 1);
  return at;
}

TEST_F(OCRVerify, MagneticLinesAgainstTheOpticalRead) {
  const std::string truth = kTruth;
  const std::string shifted = truth.substr(3);
  const LineCase cases[] = {
      {"Clean", truth, truth, kVerifyIdentical, 3, {}},
      {"RejectsFilled", With(truth, {{At('3'), '@'}, {At('7', 1), '@'}, {At('0', 4), '@'}}), truth,
       kVerifyRejectFilled, 2, {1, 0, 3, 0}},
      {"ConfusionPairCorrected", With(truth, {{At('5'), '2'}}), truth, kVerifyPairCorrected, 2, {1, 1, 0, 0}},
      // Not a confusion pair: the confidently read optical character
      // disputes the magnetic one, which becomes a reject (an event too).
      {"SubstitutionBecomesAReject", With(truth, {{At('3'), '8'}}), With(truth, {{At('3'), '@'}}),
       kVerifyEvent | kVerifyNotVerified, 0, {0, 0, 0, 1}},
      // The magnetic read missed the first three characters.
      {"ShiftedLine", With(shifted, {{4, '@'}}), shifted, kVerifyRejectFilled, 2, {1, 0, 1, 0}},
      {"ShorterLine", With(truth.substr(0, 30), {{20, '@'}}), truth.substr(0, 30), kVerifyRejectFilled, 2,
       {1, 0, 1, 0}},
      {"TooManyRejects", With(truth, {{1, '@'}, {2, '@'}, {3, '@'}, {4, '@'}, {5, '@'}}),
       With(truth, {{1, '@'}, {2, '@'}, {3, '@'}, {4, '@'}, {5, '@'}}), kVerifyNotVerified, 0, {0, 0, 0, 1}},
  };
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  for (const LineCase& c : cases) {
    for (int kind = 0; kind < 2; ++kind) {
      std::vector<std::uint8_t> image = kind == 0 ? bw : Gray(bw, 8, 30);
      char line[kOCRCodeLineSize];
      std::snprintf(line, sizeof line, "%s", c.magnetic.c_str());
      const verifytest::Counters before = verifytest::Counters::Now();
      const int r = kind == 0 ? funcOCRMICRVerifyBW(AsRaw(image), line, kCheck, kRules)
                              : funcOCRMICRVerifyGray(AsRaw(image), line, kCheck, kRules);
      const verifytest::Counters after = verifytest::Counters::Now();
      const char* form = kind == 0 ? "1-bit" : "gray";
      EXPECT_EQ(r, 0) << c.name << ", " << form;
      EXPECT_EQ(line, c.handedBack) << c.name << ", " << form;
      EXPECT_EQ(funcMICRVerifyFlags(), c.flags) << c.name << ", " << form;
      EXPECT_EQ(funcGetMICRVerifyStatus(), c.status) << c.name << ", " << form;
      EXPECT_EQ(verifytest::Between(before, after), c.deltas) << c.name << ", " << form;
      EXPECT_EQ(after.c[0] - before.c[0], 1) << "one optical read";
      EXPECT_EQ(after.c[1], before.c[1]) << "the read succeeded";
    }
  }
}

TEST_F(OCRVerify, FailedReadKeepsTheMagneticLine) {
  const std::string magnetic = With(kTruth, {{At('3'), '@'}});
  char line[kOCRCodeLineSize];
  // Nothing in the band (result 6).
  std::vector<std::uint8_t> blank = BlankRaw(1700, 800, 200);
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyBW(AsRaw(blank), line, kCheck, kRules), kOCRTooFewCharacters);
  EXPECT_EQ(line, magnetic);
  // A 1-bit image at 100 dpi fails its load (3).
  std::vector<std::uint8_t> at100 = BlankRaw(850, 400, 100);
  EXPECT_EQ(funcOCRMICRVerifyBW(AsRaw(at100), line, kCheck, kRules), kOCRLoadResolution);
  EXPECT_EQ(line, magnetic);
  // A missing file (1).
  plat::testing::Sandbox sb;
  EXPECT_EQ(funcOCRMICRVerifyFile("c:\\none.tif", line, kCheck, kRules), kOCRLoadOpenFailed);
  EXPECT_EQ(line, magnetic);
  const verifytest::Counters k = verifytest::Counters::Now();
  EXPECT_EQ(k.c[0], 3);
  EXPECT_EQ(k.c[1], 3);
}

TEST_F(OCRVerify, FileAndMemoryTiffAreChecked) {
  plat::testing::Sandbox sb;
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  WriteTiff(sb.hostPath("c:\\front.tif"), AsRaw(bw));
  std::vector<std::uint8_t> memory(bw.size() + 4096);
  plat::RegisterBuffer(memory.data(), memory.size());
  char name[64];
  plat::FormatMemoryName(memory.data(), name, sizeof name);
  ASSERT_EQ(funcCompressImageMemTIFF(name, AsRaw(bw), true), 1);
  const std::string magnetic = With(kTruth, {{At('9'), '@'}, {At('4', 1), '@'}});
  for (const char* file : {"c:\\front.tif", static_cast<const char*>(name)}) {
    char line[kOCRCodeLineSize];
    std::snprintf(line, sizeof line, "%s", magnetic.c_str());
    EXPECT_EQ(funcOCRMICRVerifyFile(file, line, kCheck, kRules), 0) << file;
    EXPECT_STREQ(line, kTruth) << file;
  }
  plat::UnregisterBuffer(memory.data());
}

TEST_F(OCRVerify, GrayStripIsTheBottom160Rows) {
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  ASSERT_EQ(AsRaw(bw)->width, 1700);
  ASSERT_EQ(AsRaw(bw)->height, 800);
  const std::string magnetic = With(kTruth, {{At('6'), '@'}});
  // The line on the usual baseline lies in rows 640 to 799: read.
  std::vector<std::uint8_t> gray = Gray(bw, 8, 30);
  char line[kOCRCodeLineSize];
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  funcOCRMICRVerifyGray(AsRaw(gray), line, kCheck, kRules);
  EXPECT_STREQ(line, kTruth);
  // Raised to 0.9 in above the bottom it lies above row 640: not read.
  synth::DocumentSpec high = Cheque();
  high.baselineIn = 0.9;
  std::vector<std::uint8_t> raised = Gray(RenderFront(high), 8, 30);
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyGray(AsRaw(raised), line, kCheck, kRules), kOCRTooFewCharacters);
  EXPECT_EQ(line, magnetic);
  // A page only 120 rows high: the rows above it are white.
  std::vector<std::uint8_t> shortPage = Gray(bw, 8, 30);
  RawImage* s = AsRaw(shortPage);
  const std::size_t keep = static_cast<std::size_t>(s->width) * 120;
  std::memmove(RawRows(s), RawRows(s) + static_cast<std::size_t>(s->width) * 680, keep);
  s->height = 120;
  shortPage.resize(kRawImageHeader + keep);
  shortPage.shrink_to_fit();
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyGray(AsRaw(shortPage), line, kCheck, kRules), 0);
  EXPECT_STREQ(line, kTruth);
}

TEST_F(OCRVerify, ThresholdEdges) {
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  const std::string magnetic = With(kTruth, {{At('2'), '@'}});
  struct Case {
    int bits, ink, threshold;
    bool read;
  } cases[] = {
      // Black below the threshold; in 4-bit images the low nibble
      // compares with 96 / 16 = 6 and the high one with 96.
      {8, 95, 96, true}, {8, 96, 96, false}, {4, 0x50, 96, true}, {4, 0x60, 96, false},
      // No level lies below 0; every level lies below 256.
      {8, 0, 1, true}, {8, 0, 0, false}, {8, 0, -5, false}, {8, 255, 256, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> gray = Gray(bw, c.bits, c.ink);
    char line[kOCRCodeLineSize], text[256] = "x", conf[256] = "x", combined[256] = "x";
    std::snprintf(line, sizeof line, "%s", magnetic.c_str());
    int flag = -1;
    const int r = funcOCRMICRVerifyGrayThreshold(AsRaw(gray), line, text, conf, combined, c.threshold, &flag, 0, kRules);
    EXPECT_EQ(flag, 0);
    if (c.read) {
      EXPECT_EQ(r, 0) << c.bits << " bits, ink " << c.ink << ", threshold " << c.threshold;
      EXPECT_STREQ(line, kTruth);
      EXPECT_STREQ(combined, kTruth);
      // The optical read itself, as the 1-bit image reads.
      char bwText[256], bwConf[256];
      ASSERT_EQ(funcOCRE13BImage(AsRaw(bw), bwText, bwConf, 0), kOCRRead);
      EXPECT_STREQ(text, bwText);
      EXPECT_STREQ(conf, bwConf);
    } else {
      EXPECT_EQ(r, kOCRTooFewCharacters) << c.bits << " bits, ink " << c.ink << ", threshold " << c.threshold;
      EXPECT_EQ(line, magnetic);
      EXPECT_STREQ(text, "");
      EXPECT_STREQ(combined, "x");
    }
  }
}

TEST_F(OCRVerify, TheThresholdIsTheCallers) {
  // Before initialisation parameter 118 holds 0, which would make every
  // pixel white: the 96 handed in reads the ink of 80.
  ASSERT_EQ(funcGetParam(kParamMicrGrayThreshold), 0);
  std::vector<std::uint8_t> gray = Gray(RenderFront(Cheque()), 8, 80);
  const std::string magnetic = With(kTruth, {{At('8'), '@'}});
  char line[kOCRCodeLineSize];
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyGray(AsRaw(gray), line, kCheck, kRules), 0);
  EXPECT_STREQ(line, kTruth);
  // A threshold of 80 handed in leaves the page white, whatever the store
  // says.
  funcFindParamRow(kParamMicrGrayThreshold)->saved = 96;
  funcFindParamRow(kParamMicrGrayThreshold)->value = 96;
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyGray(AsRaw(gray), line, CodeLineCheckSettings{80, 0}, kRules), kOCRTooFewCharacters);
  EXPECT_EQ(line, magnetic);
}

TEST_F(OCRVerify, HalfResolutionStripDoublesPixelsAndRows) {
  // A 100-dpi page made of every other pixel of every other row of the
  // 200-dpi page: doubled back, it reads.
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  const RawImage* full = AsRaw(bw);
  std::vector<std::uint8_t> half = BlankRaw(full->width / 2, full->height / 2, 100);
  for (int y = 0; y < full->height / 2; ++y)
    for (int x = 0; x < full->width / 2; ++x)
      if (BlackAt(full, 2 * x, 2 * y) || BlackAt(full, 2 * x + 1, 2 * y) ||
          BlackAt(full, 2 * x, 2 * y + 1) || BlackAt(full, 2 * x + 1, 2 * y + 1))
        SetPixel(half, x, y);
  ASSERT_EQ(AsRaw(half)->width, 850);
  const std::string magnetic = With(kTruth, {{At('1', 1), '@'}});
  for (int bits : {4, 8}) {
    std::vector<std::uint8_t> gray = Gray(half, bits, 16);
    char line[kOCRCodeLineSize];
    std::snprintf(line, sizeof line, "%s", magnetic.c_str());
    EXPECT_EQ(funcOCRMICRVerifyGray(AsRaw(gray), line, kCheck, kRules), 0) << bits;
    EXPECT_STREQ(line, kTruth) << bits;
  }
}

TEST_F(OCRVerify, ImagesTheHooksDoNotTake) {
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  std::vector<std::uint8_t> gray = Gray(bw, 8, 30);
  const std::string magnetic = With(kTruth, {{At('5'), '@'}});
  char line[kOCRCodeLineSize];
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  AsRaw(gray)->bitsPerPixel = 2;
  EXPECT_LT(funcOCRMICRVerifyGray(AsRaw(gray), line, kCheck, kRules), 0);
  AsRaw(gray)->bitsPerPixel = 8;
  AsRaw(gray)->dpi = 300;
  EXPECT_LT(funcOCRMICRVerifyGray(AsRaw(gray), line, kCheck, kRules), 0);
  EXPECT_LT(funcOCRMICRVerifyGray(nullptr, line, kCheck, kRules), 0);
  EXPECT_LT(funcOCRMICRVerifyBW(AsRaw(bw), nullptr, kCheck, kRules), 0);
  EXPECT_EQ(line, magnetic);
  // No optical read was made.
  EXPECT_EQ(verifytest::Counters::Now().c[0], 0);
}

TEST_F(OCRVerify, PackedBitmapRowsAndAShortBitmap) {
  std::vector<std::uint8_t> gray = Gray(RenderFront(Cheque()), 8, 30);
  const std::string magnetic = With(kTruth, {{At('4'), '@'}, {At('9', 1), '@'}});
  for (int rows : {800, 160, 120}) {
    // Exactly the stored rows, so that a read past them shows.
    Dib d = DibOf(gray, rows);
    auto exact = std::make_unique<std::uint8_t[]>(d.rows.size());
    std::memcpy(exact.get(), d.rows.data(), d.rows.size());
    char line[kOCRCodeLineSize];
    std::snprintf(line, sizeof line, "%s", magnetic.c_str());
    EXPECT_EQ(funcOCRMICRVerifyDIBBits(exact.get(), d.width, d.height, d.stride, 8, 200, line, kCheck, kRules), 0) << rows;
    EXPECT_STREQ(line, kTruth) << rows;
  }
  Dib d = DibOf(gray, 160);
  char line[kOCRCodeLineSize];
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_LT(funcOCRMICRVerifyDIBBits(d.rows.data(), d.width, d.height, d.stride, 2, 200, line, kCheck, kRules), 0);
  EXPECT_LT(funcOCRMICRVerifyDIBBits(d.rows.data(), d.width, d.height, d.stride, 8, 240, line, kCheck, kRules), 0);
  EXPECT_EQ(line, magnetic);
}

// A colour scan is checked by its gray: the synthesiser's 24-bit front
// on tinted paper, as a RawImage (R, G, B) and as the device's packed
// bitmap (B, G, R, rows bottom-up).
TEST_F(OCRVerify, ColourPagesAreCheckedByTheirGray) {
  synth::DocumentSpec doc = Cheque();
  doc.front.bitsPerPixel = 24;
  doc.front.tintR = 1.0, doc.front.tintG = 0.9, doc.front.tintB = 0.7;
  const std::string magnetic = With(kTruth, {{At('2'), '@'}, {At('6', 1), '@'}});
  std::vector<std::uint8_t> raw = synth::RenderRawImage(doc, false);
  char line[kOCRCodeLineSize];
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyGray(AsRaw(raw), line, kCheck, kRules), 0);
  EXPECT_STREQ(line, kTruth);
  const std::vector<std::uint8_t> dib = synth::RenderPackedDib(doc, false);
  std::int32_t width, height;
  std::memcpy(&width, dib.data() + 4, 4);
  std::memcpy(&height, dib.data() + 8, 4);
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyDIBBits(dib.data() + 40, width, height, (3 * width + 3) & ~3, 24, 200, line, kCheck, kRules),
            0);
  EXPECT_STREQ(line, kTruth);
}

TEST_F(OCRVerify, CombinedLineIsCopiedWithinTheCallersBuffer) {
  // The magnetic line lacks the leading transit symbol and the last
  // amount symbol, which the optical read supplies: the combined line is
  // two characters longer than the magnetic one.
  const std::string truth = ":012345678: 4567=89<    ;0000123456;";
  synth::DocumentSpec doc = Cheque();
  doc.codeLine = truth;
  std::vector<std::uint8_t> bw = RenderFront(doc);
  const std::string magnetic = truth.substr(1, truth.size() - 2);
  // A buffer as large as the magnetic line, on the heap so that a write
  // past it shows.
  const std::size_t size = magnetic.size() + 1;
  auto line = std::make_unique<char[]>(size);
  std::memcpy(line.get(), magnetic.c_str(), size);
  EXPECT_EQ(funcOCRMICRVerifyBW(AsRaw(bw), line.get(), size, kCheck, kRules), 0);
  EXPECT_EQ(std::string(line.get()), truth.substr(0, size - 1));
  // With room, the whole combined line.
  char full[kOCRCodeLineSize];
  std::snprintf(full, sizeof full, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyBW(AsRaw(bw), full, kCheck, kRules), 0);
  EXPECT_STREQ(full, truth.c_str());
}

// The hooks combine under the settings their caller passes, whatever the
// parameter store holds: a confident optical character against another
// magnetic one, between agreeing neighbours, is corrected as a pair under
// the Hong Kong rules only (a reject otherwise), and the debug log has the
// combination's inputs with bit value 2 of the verify log given.
TEST_F(OCRVerify, CombinationFollowsTheSettingsPassed) {
  plat::testing::Sandbox sandbox;
  const std::string truth = kTruth;
  const std::string magnetic = With(truth, {{At('3'), '8'}});
  std::vector<std::uint8_t> bw = RenderFront(Cheque());
  char line[kOCRCodeLineSize];

  MICRVerifySettings hongKong = kRules;
  hongKong.hongKong = 1;
  hongKong.verifyLog = 2;
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyBW(AsRaw(bw), line, kCheck, hongKong), 0);
  EXPECT_EQ(std::string(line), truth);
  EXPECT_EQ(funcMICRVerifyFlags(), kVerifyPairCorrected);
  const std::string log = sandbox.readFile("C:\\TEMP\\quorapi.log");
  EXPECT_NE(log.find("Combine MagMICR => " + magnetic), std::string::npos) << log;

  funcSetParam(kParamMicrHongKongRules, 1);
  funcSetParam(kParamOcrMicrVerifyLog, 2);
  std::snprintf(line, sizeof line, "%s", magnetic.c_str());
  EXPECT_EQ(funcOCRMICRVerifyBW(AsRaw(bw), line, kCheck, kRules), 0);
  EXPECT_EQ(std::string(line), With(truth, {{At('3'), '@'}}));
  EXPECT_EQ(funcMICRVerifyFlags(), kVerifyEvent | kVerifyNotVerified);
  EXPECT_EQ(sandbox.readFile("C:\\TEMP\\quorapi.log").find("Combine MagMICR", log.size()), std::string::npos);
}

}  // namespace
