// The double-feed confirmation on the front's packed bitmap as the capture
// hands it over (cut out of the track): a cheque alone is accepted, two
// overlapped sheets, a torn corner and a steep skew confirm the double
// feed; the caller's bitmap is never changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.h"
#include "imaging/gray_bw_shared.h"
#include "micr/verify.h"
#include "platform/paths.h"
#include "recognition/iqa/iqa_status.h"
#include "tests/imaging/imaging_support.h"
#include "tests/recognition/iqa/iqa_support.h"

using namespace iqa_test;

namespace {

constexpr int kConfirmed = 1, kAccepted = 0, kNoImage = 2, kUnread = 3;
constexpr const char* kTemporary = "C:\\TEMP\\DFNSMICR.tif";

class DoubleFeedTest : public IqaTest {
 protected:
  // The cheque's front as the device's packed bitmap, 8-bit gray.
  static std::vector<std::uint8_t> Front(synth::DocumentSpec doc, int bits = 8) {
    doc.front.bitsPerPixel = bits;
    return synth::RenderPackedDib(doc, false);
  }
  // The code line as the device decoded it, blanks and all; the
  // conversion's settings those of a fresh ini file (no optical check is
  // installed here).
  int Confirm(const std::vector<std::uint8_t>& dib, std::string line, int verifyLog = 0) {
    line_ = line;
    line_.resize(80, '\0');
    return funcIQAStatusCombTopEdge(dib.data(), line_.data(), Conversion(), GrayBWSettings{}, Micr(verifyLog));
  }
  static DibOutputSettings Conversion() {
    DibOutputSettings s;
    s.ocrMicrVerify = 3;
    s.micrFont = 1;
    s.check.grayThreshold = 96;
    return s;
  }
  static MICRVerifySettings Micr(int verifyLog) {
    MICRVerifySettings m;
    m.verifyLog = verifyLog;
    return m;
  }
  // The debug log's line of the image tests.
  std::string ImageTestsLine() {
    const std::string log = sb.readFile("C:\\TEMP\\quorapi.log");
    const std::size_t at = log.rfind("Skew ");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
  }
  std::string line_;
};

TEST_F(DoubleFeedTest, ChequeAloneIsAccepted) {
  const synth::DocumentSpec doc = Cheque(51, false);
  const std::vector<std::uint8_t> dib = Front(doc);
  // Without a code line, once the image tests found one document. The
  // store's "OCR MICR Verify Log" is not the caller's: nothing is logged.
  funcSetParam(117, 2);
  EXPECT_EQ(Confirm(dib, ""), kAccepted);
  EXPECT_EQ(ImageTestsLine(), "");
  EXPECT_FALSE(sb.exists(kTemporary));
  // With one, after its optical read from the temporary Group 4 image.
  EXPECT_EQ(Confirm(dib, doc.codeLine), kAccepted);
  const imaging_test::TiffInfo t = imaging_test::ReadTiff(sb.hostPath(kTemporary));
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.compression, 4);
  EXPECT_EQ(t.xres, 200.0f);
}

struct OverlapCase {
  const char* name;
  void (*make)(synth::DocumentSpec&);
  const char* logged;  // what the image tests saw
};

class ConfirmedTest : public DoubleFeedTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(ConfirmedTest, TwoDocumentsConfirmTheDoubleFeed) {
  // The caller's verify log writes the image tests' line (the store's is 0).
  synth::DocumentSpec doc = Cheque(52, false);
  GetParam().make(doc);
  EXPECT_EQ(Confirm(Front(doc), doc.codeLine, 2), kConfirmed);
  EXPECT_NE(ImageTestsLine().find(GetParam().logged), std::string::npos) << ImageTestsLine();
  // The image tests decided: no optical read was made.
  EXPECT_FALSE(sb.exists(kTemporary));
}

INSTANTIATE_TEST_SUITE_P(
    Overlaps, ConfirmedTest,
    ::testing::Values(
        // A taller second cheque trailing the first by 2.5 inches: the top
        // edge steps up where it shows.
        OverlapCase{"SecondSheet",
                    [](synth::DocumentSpec& d) {
                      d.secondSheet = synth::OverlappingSheet(d, 2.5, d.widthIn, d.heightIn + 0.3, 0.5);
                    },
                    "TopEdge 2"},
        // A shorter one: its top edge steps down.
        OverlapCase{"ShorterSecondSheet",
                    [](synth::DocumentSpec& d) {
                      d.secondSheet = synth::OverlappingSheet(d, 3.0, d.widthIn, d.heightIn - 0.4, -0.3);
                    },
                    "TopEdge 2"},
        OverlapCase{"TornCorner",
                    [](synth::DocumentSpec& d) {
                      d.tornCorners = {synth::TornCorner{synth::Corner::BottomLeft, 1.1, 0.9, 0.015}};
                    },
                    "Corners ("},
        // Turned by 4.5 degrees: the top edge falls 90 pixels across the
        // cheque, which the top-edge test finds ragged before the skew
        // passes its 3 degrees.
        OverlapCase{"SteepSkew", [](synth::DocumentSpec& d) { d.front.skewDeg = 4.5; }, "TopEdge 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A small tear or a slight skew is one document still.
TEST_F(DoubleFeedTest, SmallTearAndSlightSkewAreAccepted) {
  synth::DocumentSpec doc = Cheque(53, false);
  doc.tornCorners = {synth::TornCorner{synth::Corner::TopRight, 0.4, 0.3, 0.01}};
  EXPECT_EQ(Confirm(Front(doc), doc.codeLine), kAccepted);
  doc.tornCorners.clear();
  doc.front.skewDeg = 1.0;
  EXPECT_EQ(Confirm(Front(doc), doc.codeLine), kAccepted);
}

// The bitmap handed over stays as it was: the 24-bit conversion to the
// temporary image works on a copy (it would turn the rows round in place).
TEST_F(DoubleFeedTest, CallersBitmapUnchanged) {
  const synth::DocumentSpec doc = Cheque(54, false);
  for (int bits : {24, 8, 4}) {
    SCOPED_TRACE(bits);
    const std::vector<std::uint8_t> dib = Front(doc, bits);
    const std::vector<std::uint8_t> before = dib;
    EXPECT_EQ(Confirm(dib, doc.codeLine), kAccepted);
    EXPECT_TRUE(dib == before);
  }
}

TEST_F(DoubleFeedTest, ImagesThatCannotBeRead) {
  const synth::DocumentSpec doc = Cheque(55, false);
  // A 1-bit bitmap loads white; its copy is no gray image to convert.
  EXPECT_EQ(Confirm(Front(doc, 1), doc.codeLine), kNoImage);
  // Noise where the code line should be.
  std::vector<std::uint8_t> noise = imaging_test::MakeDib(1200, 560, 8, [](int x, int y) {
    std::uint32_t v = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
    return (v ^ (v >> 13)) * 2246822519u >> 24;
  });
  EXPECT_EQ(Confirm(noise, doc.codeLine), kUnread);
  EXPECT_EQ(funcIQAStatusCombTopEdge(nullptr, line_.data(), Conversion(), GrayBWSettings{}, MICRVerifySettings{}),
            kIQANotLoaded);
  std::vector<std::uint8_t> dib = Front(doc);
  const std::int32_t none = 0;
  std::memcpy(dib.data() + 8, &none, 4);
  EXPECT_EQ(Confirm(dib, doc.codeLine), kIQANotLoaded);
}

// Under the generic rules a combination counts no differences, so a code
// line that the optical read contradicts is still accepted: the answer 5
// (more than three differences) never comes.
TEST_F(DoubleFeedTest, ContradictedLineIsStillAccepted) {
  const synth::DocumentSpec doc = Cheque(56, false);
  std::string wrong = doc.codeLine;
  for (char& c : wrong)
    if (c >= '0' && c <= '9') c = c == '9' ? '0' : static_cast<char>(c + 1);
  EXPECT_EQ(Confirm(Front(doc), wrong), kAccepted);
  EXPECT_EQ(funcMICRDifferenceCount(), 0);
}

// Without a temporary directory the image goes to the current one.
TEST_F(DoubleFeedTest, WithoutATemporaryDirectory) {
  const synth::DocumentSpec doc = Cheque(57, false);
  plat::SetTempDir("");
  EXPECT_EQ(Confirm(Front(doc), doc.codeLine), kAccepted);
  EXPECT_TRUE(sb.exists("DFNSMICR.tif"));
}

}  // namespace
