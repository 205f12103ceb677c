// The optical E13B reader's entry points: whole reads of synthetic
// cheques through each form of input, the results of failed reads, the
// counters, the upside-down read, the character positions and the
// diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "imaging/tiff/tiff_g4.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"
#include "recognition/ocr/e13b_boxes.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_read.h"
#include "tests/recognition/ocr/e13b_support.h"

using namespace e13b_test;

namespace {

// Holds the ten digits and the four symbols '<', ':', ';' and '=', with runs of one and of four
// blanks between the fields.
constexpr const char* kLine = "<0123456789< :012345678: 4567=89<    ;0000123456;";

// Whole reads are compared without blanks, so these tests pin down the printed characters and
// their order but not how many blanks the reader puts in a gap.
std::string NoBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Takes k from 1 to 6, as the counters are numbered in the call, and answers c[k - 1]. The tests
// below show counter 1 rising with each whole read and counter 2 with each failed one. They expect
// exact totals, so the counters must stand at zero when a test starts.
int Counter(int k) {
  int c[6] = {}, flags = 0;
  funcGetMICRVerifyCounters(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &flags);
  return c[k - 1];
}

// The seed is fixed, so two calls with the same arguments describe the same cheque. At 200 dpi the
// page is 1460 by 560 pixels.
synth::DocumentSpec Cheque(int dpi, bool upsideDown = false) {
  synth::DocumentSpec doc = CleanCheque(7, kLine, dpi);
  doc.widthIn = 7.3;
  doc.heightIn = 2.8;
  doc.front.rotate180 = upsideDown;
  return doc;
}

// Output buffers filled with 'x', so that a test can tell a buffer the reader left alone (still
// 'x') from one it emptied (a zero first). The last byte is zero to keep an untouched buffer a
// valid string.
struct Texts {
  char text[256];
  char conf[256];
  Texts() {
    std::memset(text, 'x', sizeof text);
    std::memset(conf, 'x', sizeof conf);
    text[255] = conf[255] = 0;
  }
};

using E13BRead = E13BFixture;

// File and Memory share one entry point, which is given either a path or a memory buffer's name;
// Raw hands over the image itself.
enum class Form { Raw, File, Memory };

// All three forms are made from one rendering per resolution, so a difference between them comes
// from the way in and not from the print.
TEST_F(E13BRead, CleanChequeReadsExactlyThroughEveryForm) {
  plat::testing::Sandbox sb;
  for (int dpi : {200, 240, 300}) {
    std::vector<std::uint8_t> raw = RenderFront(Cheque(dpi));
    const RawImage* image = AsRaw(raw);
    WriteTiff(sb.hostPath("c:\\page.tif"), image);
    // The TIFF is written into this buffer through its registered name, so the buffer must stay
    // registered and keep its size until the Memory read is done.
    std::vector<std::uint8_t> memory(raw.size() + 4096);
    plat::RegisterBuffer(memory.data(), memory.size());
    char name[64];
    plat::FormatMemoryName(memory.data(), name, sizeof name);
    ASSERT_EQ(funcCompressImageMemTIFF(name, image, true), 1);
    for (Form form : {Form::Raw, Form::File, Form::Memory}) {
      Texts t;
      const int r = form == Form::Raw    ? funcOCRE13BImage(image, t.text, t.conf, 0)
                    : form == Form::File ? funcOCRE13BFile("c:\\page.tif", 1, 0, t.text, t.conf, 0)
                                         : funcOCRE13BFile(name, 1, 0, t.text, t.conf, 0);
      ASSERT_EQ(r, kOCRRead) << dpi << " dpi, form " << static_cast<int>(form);
      EXPECT_EQ(NoBlanks(t.text), NoBlanks(kLine)) << dpi << " dpi, form " << static_cast<int>(form);
      // Blanks have a confidence too: conf runs parallel to text, one digit per character.
      EXPECT_EQ(std::strlen(t.conf), std::strlen(t.text));
      for (const char* q = t.conf; *q; ++q) EXPECT_TRUE(*q >= '0' && *q <= '4') << t.conf;
      // Every read frees the working image.
      EXPECT_EQ(funcOCRWorkImage().bits, nullptr);
    }
    // Must come before the vector goes out of scope at the end of this pass, or the registration
    // would outlast its memory.
    plat::UnregisterBuffer(memory.data());
  }
  // Three resolutions by three forms make nine reads, none of them failed.
  EXPECT_EQ(Counter(1), 9);
  EXPECT_EQ(Counter(2), 0);
}

TEST_F(E13BRead, TransitFieldAtTheEndOfTheImageGetsNoSymbolFromBlankPaper) {
  // A real line cut off after the ninth digit of its transit field: the
  // reader reads what is printed and supplies no closing ':' from the
  // blank paper behind it.
  std::vector<std::uint8_t> raw = RealCutPage("transit_line_end");
  Texts t;
  ASSERT_EQ(funcOCRE13BImage(AsRaw(raw), t.text, t.conf, 0), kOCRRead);
  EXPECT_EQ(NoBlanks(t.text), ":091302788");
}

TEST_F(E13BRead, PositionsAreTheCharactersRightEdges) {
  const synth::DocumentSpec doc = Cheque(200);
  std::vector<std::uint8_t> raw = RenderFront(doc);
  std::int32_t* positions = funcOCRMICRPositions();
  // A value no right edge can have, so an entry the read did not write shows up, also in the check
  // for zeros past the text.
  std::fill(positions, positions + kOpticalPositions, -7);
  Texts t;
  ASSERT_EQ(funcOCRE13BImage(AsRaw(raw), t.text, t.conf, 0), kOCRRead);
  const std::vector<TruthBox> truth = TruthBoxes(doc);
  const std::string text = t.text;
  // Two indexes run here: positions has an entry for each character of the text, blanks included,
  // while truth lists printed characters only. So k moves on only past a non-blank.
  std::size_t k = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    ASSERT_LT(k, truth.size());
    EXPECT_EQ(text[i], truth[k].ch);
    EXPECT_NEAR(positions[i], truth[k].right, 2) << "character " << i;
    ++k;
  }
  for (std::size_t i = text.size(); i < kOpticalPositions; ++i) ASSERT_EQ(positions[i], 0) << i;
}

TEST_F(E13BRead, UpsideDownDocumentReadsAsTheUprightOne) {
  // Widths that are and are not a multiple of 8 (the turn moves a row's
  // padding bits to its start).
  for (double widthIn : {7.3, 7.32}) {
    // At 200 dpi 7.3 inches is 1460 pixels, 4 more than a multiple of 8, and 7.32 inches is 1464,
    // exactly 183 bytes.
    synth::DocumentSpec doc = Cheque(200);
    doc.widthIn = widthIn;
    std::vector<std::uint8_t> upright = RenderFront(doc);
    doc.front.rotate180 = true;
    std::vector<std::uint8_t> turned = RenderFront(doc);
    Texts a, b, c;
    ASSERT_EQ(funcOCRE13BImage(AsRaw(upright), a.text, a.conf, 0), kOCRRead);
    ASSERT_EQ(funcOCRE13BImage180(AsRaw(turned), b.text, b.conf, 0), kOCRRead) << AsRaw(turned)->width;
    // Compared with the blanks left in, unlike the other whole reads: the turned page must give
    // the same spacing and confidences, not just the same characters.
    EXPECT_STREQ(b.text, a.text);
    EXPECT_STREQ(b.conf, a.conf);
    // Read the right way up, the turned page has no code line along the bottom.
    EXPECT_EQ(funcOCRE13BImage(AsRaw(turned), c.text, c.conf, 0), kOCRTooFewCharacters);
  }
}

TEST_F(E13BRead, FailedReadsAnswerTheirResultAndCount) {
  plat::testing::Sandbox sb;
  synth::DocumentSpec doc = Cheque(200);
  doc.front.dpi = 100;
  std::vector<std::uint8_t> at100 = RenderFront(doc);
  std::vector<std::uint8_t> blank = BlankRaw(1400, 500, 200);
  std::vector<std::uint8_t> colour = RenderFront(Cheque(200));
  // Only the depth in the header changes, and that alone makes the load refuse the image.
  AsRaw(colour)->bitsPerPixel = 24;

  // A failed load leaves the outputs as they were.
  Texts t;
  // The same buffers serve all five failed loads, so the 'x' checks after the last one cover every
  // load before it.
  EXPECT_EQ(funcOCRE13BImage(AsRaw(at100), t.text, t.conf, 0), kOCRLoadResolution);
  EXPECT_EQ(t.text[0], 'x');
  EXPECT_EQ(funcOCRE13BImage(AsRaw(colour), t.text, t.conf, 0), kOCRLoadPageFailed);
  EXPECT_EQ(funcOCRE13BImage180(nullptr, t.text, t.conf, 0), kOCRLoadPageFailed);
  EXPECT_EQ(funcOCRE13BFile("c:\\missing.tif", 1, 0, t.text, t.conf, 0), kOCRLoadOpenFailed);
  EXPECT_EQ(funcOCRE13BFile("MD:12", 1, 0, t.text, t.conf, 0), kOCRLoadOpenFailed);
  EXPECT_EQ(t.text[0], 'x');
  EXPECT_EQ(t.conf[0], 'x');
  // A read that fails after loading leaves them empty.
  EXPECT_EQ(funcOCRE13BImage(AsRaw(blank), t.text, t.conf, 0), kOCRTooFewCharacters);
  EXPECT_EQ(t.text[0], '\0');
  EXPECT_EQ(t.conf[0], '\0');
  EXPECT_EQ(funcOCRWorkImage().bits, nullptr);
  // Missing buffers are refused, counted and leave nothing loaded.
  EXPECT_LT(funcOCRE13BImage(AsRaw(blank), nullptr, t.conf, 0), 0);
  EXPECT_EQ(funcOCRWorkImage().bits, nullptr);
  // Five failed loads, the blank page and the missing buffer make seven reads, each counted once
  // as a read and once as a failure.
  EXPECT_EQ(Counter(1), 7);
  EXPECT_EQ(Counter(2), 7);
}

// The whole-read entry points count the read, while this inner step counts its own failure and
// frees the working image, even though the caller loaded it.
TEST_F(E13BRead, ReadBoxesAloneCountsOnlyItsFailure) {
  std::vector<std::uint8_t> blank = BlankRaw(1400, 500, 200);
  ASSERT_EQ(funcOCRLoadRawImage(AsRaw(blank)), kOCRLoaded);
  Texts t;
  EXPECT_EQ(funcOCRReadBoxes(t.text, t.conf, 0), kOCRTooFewCharacters);
  EXPECT_EQ(funcOCRWorkImage().bits, nullptr);
  EXPECT_EQ(Counter(1), 0);
  EXPECT_EQ(Counter(2), 1);
}

TEST_F(E13BRead, DiagnosticsWriteTheBoxesAndTheLine) {
  plat::testing::Sandbox sb;
  plat::testing::DebugCapture capture;
  funcSetLogLevel(0);  // the diagnostics write whatever the level
  OCRCharBoxList& list = funcOCRBoxList();
  // The box list is shared state, so it is emptied first; boxes left in it would appear in the log
  // too.
  list = OCRCharBoxList{};
  funcOCRAppendBox({'5', 100, 90, 113, 114, 4});
  funcOCRAppendBox({0, 150, 91, 165, 115, 0});
  funcOCRAppendBox({':', 200, 90, 219, 114, 2});
  EXPECT_EQ(funcOCRLogBoxes(), 0);
  EXPECT_EQ(funcOCRLogCodeLine(), 0);
  funcSetLogLevel(2);
  std::vector<std::string> lines = capture.lines();
  for (std::string& l : lines)
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
  // The number in brackets is the character's code in hex, 35 for '5', and a box with no character
  // shows as '?' with code 0. The last two strings are the code line and its confidences: five
  // characters for three boxes, with '@' at confidence 0 for the three between '5' and ':'.
  const std::vector<std::string> expected = {
      "5 (35) Confidence 4, Area 100, 90,113,114", "? ( 0) Confidence 0, Area 150, 91,165,115",
      ": (3a) Confidence 2, Area 200, 90,219,114", "5@@@:", "40002"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
