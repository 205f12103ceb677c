// The second decoder's tables and signal filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "micr/mrv_decoder.h"
#include "tests/micr/mrv_fixtures.h"

namespace {

TEST(MRVTables, CoefficientsTapsAndCodeTables) {
  for (int cls = 0; cls < 14; ++cls) {
    int sum = 0;
    for (int s = 0; s < 8; ++s) sum += funcMRVCoefficients(cls)[s];
    EXPECT_EQ(sum, 0) << cls;
  }
  int taps = 0;
  for (int k = 0; k < 16; ++k) taps += 2 * funcMRVSmoothTaps()[k];
  EXPECT_EQ(taps, 174788);
  const char* fwd = funcMRVForwardTable();
  const char* rev = funcMRVReverseTable();
  int named = 0;
  for (int c = 0; c < 64; ++c) {
    int r = 0, bits = 0;
    for (int k = 0; k < 6; ++k) r |= ((c >> k) & 1) << (5 - k), bits += (c >> k) & 1;
    EXPECT_EQ(fwd[c], rev[r]) << c;
    EXPECT_EQ(fwd[c] != '@', bits == 2) << c;
    named += fwd[c] != '@';
  }
  EXPECT_EQ(named, 15);
}

TEST(MRVLowPass, UnitGainAtDcAndHalfAmplitudeAtCutoff) {
  funcMRVBuildLowPass();
  const double* h = funcMRVLowPassTaps();
  auto gain = [&](double f) {
    std::complex<double> H = 0;
    for (int n = 0; n < kMRVLowPassTaps; ++n) H += h[n] * std::polar(1.0, -2 * M_PI * f * n);
    return std::abs(H);
  };
  EXPECT_NEAR(gain(0.0), 1.0, 1e-12);
  EXPECT_NEAR(20 * std::log10(gain(0.13)), -6.0, 0.5);
  EXPECT_GT(gain(0.05), 0.98);
  EXPECT_LT(gain(0.25), 0.01);
}

// The filter is the plain convolution, tap by tap from the oldest input:
// whatever vector form the processor takes, the levels come out the same.
TEST(MRVLowPass, EqualsThePlainConvolutionAtEveryLength) {
  funcMRVBuildLowPass();
  const double* h = funcMRVLowPassTaps();
  for (int count : {1, 15, 16, 17, 99, 100, 101, 1000, 4099}) {
    std::vector<uint16_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = static_cast<uint16_t>((i * 7919 + 13) % 256);
    std::vector<int> want(v.size());
    for (int n = 0; n < count; ++n) {
      double sum = 0.0;
      for (int j = kMRVLowPassTaps - 1; j >= 0; --j)
        if (n - j >= 0) sum += h[j] * (v[static_cast<size_t>(n - j)] - 128.0);
      want[static_cast<size_t>(n)] = std::clamp(128 + static_cast<int>(sum), 0, 255);
    }
    funcMRVLowPass(v.data(), count, 128, 255, 0);
    for (int n = 0; n < count; ++n) ASSERT_EQ(v[static_cast<size_t>(n)], want[static_cast<size_t>(n)]) << count << "/" << n;
  }
}

TEST(MRVLowPass, FilterPassesSlowAndStopsFastSines) {
  funcMRVBuildLowPass();
  auto amplitude = [](double f) {
    std::vector<uint16_t> v(2000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>(128 + 100 * std::sin(2 * M_PI * f * i));
    funcMRVLowPass(v.data(), static_cast<int>(v.size()), 128, 255, 0);
    int lo = 255, hi = 0;
    for (size_t i = 500; i < v.size(); ++i) lo = std::min<int>(lo, v[i]), hi = std::max<int>(hi, v[i]);
    return (hi - lo) / 2.0;
  };
  EXPECT_NEAR(amplitude(0.02), 100, 3);
  EXPECT_LT(amplitude(0.3), 2);
  std::vector<uint16_t> rail(300, 250);
  funcMRVLowPass(rail.data(), 300, 128, 200, 60);
  EXPECT_EQ(rail[299], 200);
}

TEST(MRVStroke, LearnsFromAStrokeTrainAndNotFromFlatLevels) {
  funcMRVResetStroke();
  funcMRVBuildLowPass();
  std::vector<uint16_t> flat(5000, 128);
  EXPECT_FALSE(funcMRVLearnStroke(flat.data(), 5000, 128, 255, 0));
  std::vector<uint16_t> v = mrvfix::CMC7Line("0123456789:;<=>0123456789");
  funcMRVLowPass(v.data(), static_cast<int>(v.size()), 128, 255, 0);
  std::vector<int> d(v.size(), -1);
  funcMRVStrokeFilter(v.data(), d.data(), static_cast<int>(v.size()), 0, 128, 255, 0);
  const MRVStroke* st = funcMRVStroke();
  ASSERT_TRUE(st->learned);
  EXPECT_GE(st->length, 14);
  EXPECT_LE(st->length, 16);
  EXPECT_GT(st->meanDeviation, 0);
  // Every distance is written: the unmatched tail never passes for a stroke.
  const int n = static_cast<int>(v.size());
  for (int i = n - 100; i < n; ++i) EXPECT_GE(d[i], st->meanDeviation) << i;
  int below = 0;
  for (int i = 0; i < n - 100; ++i) below += d[i] < st->meanDeviation;
  EXPECT_GT(below, 100);
  funcMRVResetStroke();
}

TEST(MRVStretch, LevelsSpreadToTheRange) {
  std::vector<uint16_t> v;
  for (int i = 0; i < 40; ++i) v.push_back(178), v.push_back(78), v.push_back(128);
  funcMRVStretchLevels(v.data(), static_cast<int>(v.size()), 128, 255, 0);
  EXPECT_EQ(v[0], 255);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 128);
}

}  // namespace
