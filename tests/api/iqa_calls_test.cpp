// The quality calls read the settings they hand down at the call: "MICR
// Gray Threshold" as the image calls follow it (the ini's default before
// the library is initialised, the current value after), "OCR MICR Verify
// Log" as stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/include/quorapi.h"
#include "api/library_reset.h"
#include "core/param_store.h"
#include "core/state.h"
#include "platform/testing/sandbox.h"
#include "recognition/iqa/iqa_results.h"

namespace {

constexpr int kHeader = 8;

// A RawImage of 200 dpi with its rows filled by pixel(x, y).
template <typename Pixel>
std::vector<std::uint8_t> Raw(int width, int height, int bits, Pixel pixel) {
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
  std::vector<std::uint8_t> v(kHeader + rowBytes * static_cast<std::size_t>(height));
  const std::int16_t header[4] = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                                  static_cast<std::int16_t>(bits), 200};
  std::memcpy(v.data(), header, sizeof header);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* row = v.data() + kHeader + rowBytes * static_cast<std::size_t>(y);
      if (bits == 8) row[x] = static_cast<std::uint8_t>(pixel(x, y));
      else if (pixel(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return v;
}

class IQACalls : public ::testing::Test {
 protected:
  void SetUp() override { funcResetLibraryState(); }
  void TearDown() override { funcResetLibraryState(); }
  int Mem(std::vector<std::uint8_t>& raw, std::uint32_t mask) {
    results_ = IQAResults{};
    return IQAStatusMem(reinterpret_cast<RawImage*>(raw.data()), 0, mask, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0,
                        0, &results_);
  }
  plat::testing::Sandbox sb_;
  IQAResults results_{};
};

// Gray 90 on the left half, 110 on the right: the black share of the
// bitmap tells the threshold the loader was handed.
TEST_F(IQACalls, TheGrayThresholdIsTheOneTheImageCallsFollow) {
  const struct {
    bool initialised;
    int stored, blackPercent;
  } cases[] = {
      {false, 0, 50},    // the ini's 96, not the 0 the store holds
      {false, 120, 50},  // still the ini's until initialised
      {true, 120, 100},
      {true, 80, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.initialised) + " " + std::to_string(c.stored));
    g_bInitialised = c.initialised;
    funcFindParamRow(118)->value = c.stored;
    std::vector<std::uint8_t> halves = Raw(400, 200, 8, [](int x, int) { return x < 200 ? 90 : 110; });
    ASSERT_EQ(Mem(halves, 0), 0);
    EXPECT_EQ(results_.slot[kIQASlotBlackPercent], c.blackPercent);
  }
}

// A second document on the first: the top edge 40 rows lower over the
// right third. The ragged edge goes to the debug log with bit 2 of the
// stored setting only.
TEST_F(IQACalls, TheVerifyLogIsTheStoredOne) {
  const int w = 1704, h = 700;
  for (int bits : {0, 2}) {
    SCOPED_TRACE(bits);
    funcFindParamRow(117)->value = bits;
    std::vector<std::uint8_t> page = Raw(w, h, 1, [](int x, int y) { return y < 30 || (y < 70 && x >= 2 * w / 3); });
    ASSERT_GE(Mem(page, QUOR_IQA_TEST_TOP_EDGE), 0);
    EXPECT_EQ(results_.slot[kIQASlotTopEdge], 2);
    const bool logged = sb_.exists("C:\\TEMP\\quorapi.log") &&
                        sb_.readFile("C:\\TEMP\\quorapi.log").find("IQADoubleTopEdge 30") != std::string::npos;
    EXPECT_EQ(logged, bits == 2);
  }
}

}  // namespace
