// An endorsement set through the public print calls is on the rear the
// scan calls write, where the simulated scanner's ink-jet head put it: a
// text or a bitmap the library rendered, on each family, in black and
// white, gray and colour files. tesseract reads the rear files. The
// cheques scanned with the printer off before and after come out alike,
// to the byte.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "platform/clock.h"
#include "platform/devices/rk4dll/rk4dll_synth.h"
#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "tests/api/scan/capture_fixture.h"
#include "tests/platform/synth/ocr_reader.h"

namespace capturetest {
namespace {

enum class Output { kGroup4, kGrayJpeg, kColourJpeg };

struct Row {
  const char* name;
  int family;                       // 200 (an RK230) or 400
  Output output;
  std::function<int()> set;         // the print calls; answers the status
  const char* text;                 // what the rear shows
  int position;                     // thousandths of an inch behind the leading edge, as the device takes it
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// An endorsement bitmap of the text as the demonstration makes one for
// the scanner type: 600 wide, Arial of height 16 at (0, 1), bold.
int Bitmap(int type, const char* text, const char* file) {
  int r = CheckEndorsementStart(type, 600);
  if (r >= 0) r = CheckEndorsementText(type, 16, 0, 1, 1, 0, "Arial", text);
  if (r >= 0) r = CheckEndorsementEnd(type, file);
  return r;
}

const Row kRows[] = {
    // The RK200 family's single text and logo get 200 added to their
    // position; batch texts keep theirs.
    {"Rk200PrintString", 200, Output::kGroup4,
     [] { return funcRK400SetPrint(QUOR_PARAM_PRINT_STRING, 800, "PAID 4417 HARBOR"); },
     "PAID 4417 HARBOR", 1000},
    {"Rk200BatchText", 200, Output::kGrayJpeg, [] { return ZRNBatchPrint("DEPOSITED No %d", 1200, 0, 37, 1); },
     "DEPOSITED No 37", 1200},
    {"Rk200BatchBitmap", 200, Output::kGroup4,
     [] { return ZRNBatchPrintBMP("ENDORSED No %d", 2000, 0, 40, 1, 16, 0, 1, 1, 0, "Arial"); },
     "ENDORSED No 40", 2000},
    {"Rk200Logo", 200, Output::kColourJpeg,
     [] {
       const int r = Bitmap(QUOR_TYPE_RK200, "LOGO 1931 PAID", "endorse.bmp");
       return r < 0 ? r : funcRK400SetPrint(QUOR_PARAM_LOGO_FILE, 1500, "endorse.bmp");
     },
     "LOGO 1931 PAID", 1700},
    {"Rk400PrintString", 400, Output::kGroup4,
     [] { return funcRK400SetPrint(QUOR_PARAM_PRINT_STRING, 900, "PAID 5150 HARBOR"); },
     "PAID 5150 HARBOR", 900},
    {"Rk400Logo", 400, Output::kGrayJpeg,
     [] {
       const int r = Bitmap(QUOR_TYPE_RK400, "LOGO 2718 PAID", "endorse.bmp");
       return r < 0 ? r : funcRK400SetPrint(QUOR_PARAM_LOGO_FILE, 1800, "endorse.bmp");
     },
     "LOGO 2718 PAID", 1800},
};

class PrintedRear : public StartedScannerTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override { plat::SetLocalTime(1700000000); }
  void TearDown() override {
    StartedScannerTest::TearDown();
    plat::ClearLocalTime();
  }
};

INSTANTIATE_TEST_SUITE_P(Table, PrintedRear, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PrintedRear, TheTextReadsOffTheRearAtItsPlace) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  const Row& r = GetParam();
  const synth::DocumentSpec cheque = synth::DefaultDeck(17, 1).docs.at(0);
  if (r.family == 400) {
    // Its images as the document lies, not turned.
    SetUpScsiScanner(sandbox_, rk4dll::Model::Rk400Pvn, 400, "[ACQ. SETUP]\r\nImage: Rotate=0\r\n");
    rk4dll::LoadDeck({rk4dll::FromSpec(cheque), rk4dll::FromSpec(cheque), rk4dll::FromSpec(cheque)});
  } else {
    // Each call arms the scanner for its own cheque.
    SetUpUsbScanner(sandbox_, {}, 200, "[ACQ. SETUP]\r\nEnable Scan=0\r\n");
    zo2viv::LoadDeck({zo2viv::FromSpec(cheque), zo2viv::FromSpec(cheque), zo2viv::FromSpec(cheque)});
  }
  ASSERT_EQ(QUORInit(), QUOR_STATUS_DONE);
  QUORSetParam(QUOR_PARAM_RESOLUTION, 1);  // 200 dpi
  if (r.output == Output::kColourJpeg) {
    QUORSetParam(QUOR_PARAM_FRONT_COLOUR, 1);
    QUORSetParam(QUOR_PARAM_REAR_COLOUR, 1);
  }

  auto scan = [&](int n) {
    const std::string front = ".\\images\\f" + std::to_string(n) + ".tif";
    const std::string rear = ".\\images\\b" + std::to_string(n) + ".tif";
    char frontSize[QUOR_SIZE_TEXT_BYTES] = "", rearSize[QUOR_SIZE_TEXT_BYTES] = "", line[QUOR_CODE_LINE_CHARS + 1] = "",
         length[QUOR_SIZE_TEXT_BYTES] = "";
    const int result =
        r.output == Output::kGroup4
            ? RIVUZada(QUOR_JOB_ALL, front.c_str(), frontSize, rear.c_str(), rearSize, line, length)
            : RIVUZadaGray(QUOR_JOB_ALL, front.c_str(), frontSize, rear.c_str(), rearSize, line, length, QUOR_FORMAT_JPEG);
    EXPECT_EQ(result, 0) << "cheque " << n;
    return rear;
  };
  // The printer off, on with the print set, off again.
  const std::string before = scan(0);
  QUORSetParam(QUOR_PARAM_INK_JET, 1);
  ASSERT_GE(r.set(), 0);
  const std::string printed = scan(1);
  QUORSetParam(QUOR_PARAM_INK_JET, 0);
  const std::string after = scan(2);

  std::size_t distance = 0;
  const ocr_test::Text read = ocr_test::Closest(ocr_test::ReadLines(sandbox_.hostPath(printed)), r.text, &distance);
  EXPECT_LE(distance, 1u) << "\"" << r.text << "\" read as \"" << read.text << "\"";
  EXPECT_NEAR(read.left, r.position * 0.2, 8) << "200 dpi";
  EXPECT_TRUE(sandbox_.readFile(printed) != sandbox_.readFile(before));
  EXPECT_TRUE(sandbox_.readFile(after) == sandbox_.readFile(before)) << "cheques not printed on";
}

}  // namespace
}  // namespace capturetest
