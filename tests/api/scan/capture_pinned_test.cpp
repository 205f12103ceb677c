// The capture's two Group 4 files held to the bytes a recorded run of the
// library wrote, for cheques of 8, 4 and 1 bit, cropped or not, with and
// without the private code-line tag. Changes in how the images are coded
// and written must not change a byte of them. The figures come from the
// library itself; what the files must hold is tested elsewhere.
#include <string>

#include "api/include/quorapi.h"
#include "platform/clock.h"
#include "platform/synth/synth.h"
#include "tests/api/scan/capture_fixture.h"
#include "tests/support/byte_digest.h"

namespace capturetest {
namespace {

class CapturePinned : public CaptureTest {
 protected:
  void SetUp() override {
    plat::SetLocalTime(1700000000);
    CaptureTest::SetUp();
  }
  void TearDown() override {
    CaptureTest::TearDown();
    plat::ClearLocalTime();
  }
};

zo2viv::Document Synthetic(std::uint32_t seed, int bits) {
  synth::DocumentSpec spec;
  spec.seed = seed;
  spec.codeLine = "<021000021<123456789;0101";
  spec.front.bitsPerPixel = spec.rear.bitsPerPixel = bits;
  spec.front.threshold = spec.rear.threshold = 144;
  zo2viv::Document d;
  d.codeline = ":021000021: 123456789;0101";
  d.front = synth::RenderPackedDib(spec, false);
  d.rear = synth::RenderPackedDib(spec, true);
  return d;
}

TEST_F(CapturePinned, FilesStayAsRecorded) {
  struct Case {
    const char* name;
    std::function<zo2viv::Document()> doc;
    int crop, tag, gray256;
    const char* digest;
  } cases[] = {
      {"8-bit cheque", [] { return Synthetic(11, 8); }, 1, 1, 1, "55abed73709a93fc"},
      {"8-bit cheque, not cropped", [] { return Synthetic(12, 8); }, 0, 1, 1, "633d03615db6ce53"},
      {"8-bit cheque, no code-line tag", [] { return Synthetic(13, 8); }, 1, 0, 1, "f69ca82d29d89c10"},
      {"4-bit cheque", [] { return Synthetic(14, 4); }, 1, 1, 0, "6c988e55bb7ee7f5"},
      {"1-bit cheque", [] { return Synthetic(15, 1); }, 1, 1, 1, "7ddfbe25673949c6"},
      {"8-bit noise", [] { return Doc(":123456789: 1234;", 7, 1203, 560); }, 0, 1, 1, "2e23409d433cc7dc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QUORSetParam(36, c.crop);
    QUORSetParam(105, c.tag);
    QUORSetParam(45, c.gray256);
    zo2viv::LoadDeck({c.doc()});
    char frontSize[16] = "", rearSize[16] = "", line[128] = "", length[16] = "";
    const int r =
        RIVUZada(7, ".\\images\\f0000000.tif", frontSize, ".\\images\\b0000000.tif", rearSize, line, length);
    EXPECT_EQ(r, 0);
    testsupport::ByteDigest d;
    d.Add(r).Add(frontSize).Add("|").Add(rearSize).Add("|").Add(line).Add("|").Add(length).Add("|");
    for (const char* n : {".\\images\\f0000000.tif", ".\\images\\b0000000.tif"})
      d.Add(imaging_test::ReadHostFile(Host(n))).Add("|");
    EXPECT_EQ(d.Hex(), c.digest);
  }
}

}  // namespace
}  // namespace capturetest
