// The own decoder's driver: input preparation, model detection, the line
// assembly and the merge of its two reads, end to end on device samples.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "micr/yd_decoder.h"
#include "core/param_store.h"
#include "platform/paths.h"
#include "platform/testing/sandbox.h"
#include "tests/micr/wave_fixtures.h"

namespace {

std::string g_product, g_serial;
int ReadProduct(char* text, size_t cap) {
  if (g_product.empty()) return -1;
  std::snprintf(text, cap, "%s", g_product.c_str());
  return 0;
}
int ReadSerial(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", g_serial.c_str());
  return 0;
}

class YDDriver : public ::testing::Test {
 protected:
  plat::testing::Sandbox sandbox_;   // the parameter store writes the device settings file
  void SetUp() override {
    funcResetParamStore();
    funcYDResetDriver();
    g_product.clear();
    g_serial.clear();
    funcYDSetIdentityReaders(ReadProduct, ReadSerial);
  }
  YDDecodeSettings settings_;   // what the back end would read from the store
  std::string Decode(std::vector<uint16_t> raw, int byteCount = -1) {
    char text[100], conf[100];
    if (byteCount < 0) byteCount = static_cast<int>(raw.size() - 512) * 2;
    const int n = funcYDDecodeMICR(raw.data(), byteCount, text, conf, settings_);
    EXPECT_EQ(n, static_cast<int>(std::strlen(text)));
    EXPECT_EQ(std::strlen(conf), std::strlen(text));
    return text;
  }
};

TEST_F(YDDriver, ReadsALineOfDeviceSamples) {
  // Record order is time order in the prepared waveform; the line reads
  // the other way round. A wide gap becomes a field blank.
  const std::string drawn = "<0123456789< ;0021:";
  const auto raw = fixtures::RawFromPrepared(fixtures::PreparedLine(fixtures::Reversed(drawn)));
  EXPECT_EQ(Decode(raw), drawn);
  char peak[100], peakConf[100], wave[100], waveConf[100];
  int offsets[100];
  EXPECT_EQ(funcYDGetMICRReads(peak, peakConf, offsets, wave, waveConf), static_cast<int>(drawn.size()));
  EXPECT_EQ(std::string(peak), drawn);
  EXPECT_EQ(std::string(wave), drawn);
  EXPECT_EQ(std::string(peakConf).find_first_not_of('9'), std::string::npos);
  for (size_t i = 1; i < drawn.size(); ++i) EXPECT_LT(offsets[i], offsets[i - 1]) << i;
}

TEST_F(YDDriver, NothingFoundClearsTheReadsOfTheLastDocument) {
  const auto raw = fixtures::RawFromPrepared(fixtures::PreparedLine("0123"));
  ASSERT_EQ(Decode(raw), "3210");
  std::vector<uint16_t> flat(5000, 32768);
  EXPECT_EQ(Decode(flat), "");
  char peak[100] = "x";
  EXPECT_EQ(funcYDGetMICRReads(peak, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(peak[0], 0);
  char text[100] = "junk", conf[100] = "junk";
  EXPECT_EQ(funcYDDecodeMICR(nullptr, 100, text, conf, settings_), 0);
  EXPECT_EQ(text[0], 0);
}

TEST_F(YDDriver, LongInputIsCutToTheSampleLimit) {
  // 40000 samples: only the first 32758 are read, whatever follows.
  const auto prepared = fixtures::PreparedLine("12", 200, 39000, 600);
  auto raw = fixtures::RawFromPrepared(prepared);
  // A character in the device's samples beyond the limit is not read.
  const auto extra = fixtures::RawFromPrepared(fixtures::PreparedLine("8", 200, 0, 0));
  std::copy(extra.begin(), extra.end() - 512, raw.begin() + 36000);
  EXPECT_EQ(Decode(raw), "21");
}

TEST_F(YDDriver, ModelDetectionFollowsTheProductAndIsRedoneAfterInitialisation) {
  struct Case { const char* product; const char* serial; int model, kind; } cases[] = {
      {"RK200", "", 2, 2},      {"RK205", "", 4, 2},       {"RK220", "AB1223", 3, 3},
      {"RK220", "AB1222", 5, 3}, {"RK230", "", 6, 3},      {"RK240", "", 9, 3},
      {"RK440", "", 7, 3},      {"CZE30", "", 8, 8},       {"CZE31", "", 3, 8},
      // The devices' own product texts.
      {"Vantor Scanner LQ 30", "ZE301044", 8, 8}, {"Vantor Scanner Lq 30", "", 8, 8},
      {"Vantor Scanner LQ 31", "", 3, 3},         {"Vantor Scanner Rk230", "23011456", 6, 3},
      {"Vantor Scanner Rk440", "44010763", 7, 3}, {"Vantor Scanner Rk205", "", 4, 2},
  };
  std::vector<uint16_t> flat(3000, 32768);
  for (const Case& c : cases) {
    g_product = c.product;
    g_serial = c.serial;
    funcYDSetIdentityReaders(ReadProduct, ReadSerial);
    Decode(flat);
    EXPECT_EQ(funcYDModelCode(), c.model) << c.product;
    EXPECT_EQ(funcYDSampleKind(), c.kind) << c.product;
  }
  g_product.clear();
  funcYDSetIdentityReaders(ReadProduct, ReadSerial);
  Decode(flat);
  EXPECT_EQ(funcYDSampleKind(), 3);
}

TEST_F(YDDriver, ColourModeStretchesTheWaveformByModel) {
  struct Case { const char* product; int front, rear, num, den; } cases[] = {
      {"RK220", 0, 0, 1, 1}, {"RK220", 1, 0, 4, 3}, {"RK230", 1, 0, 1, 1},
      {"RK230", 0, 2, 2, 3}, {"RK200", 0, 0, 5, 4}, {"RK240", 1, 1, 1, 1},
  };
  std::vector<uint16_t> flat(3000, 32768);
  for (const Case& c : cases) {
    g_product = c.product;
    funcYDSetIdentityReaders(ReadProduct, ReadSerial);
    settings_.frontColor = c.front;
    settings_.rearColor = c.rear;
    Decode(flat);
    int num = 0, den = 0;
    funcYDRateFix(&num, &den);
    EXPECT_EQ(num * c.den, den * c.num) << c.product << " " << c.front << c.rear;
  }
}

YDCharRead Read(int offset, char c, int conf = 9, char waveDigit = '9') {
  return {offset, conf, c, static_cast<char>('0' + conf), c, waveDigit};
}

std::string Assemble(const std::vector<YDCharRead>& reads) {
  YDLine line;
  funcYDAssembleLine(reads.data(), static_cast<int>(reads.size()), &line);
  return std::string(line.peakText, line.length);
}

TEST(YDLineAssembly, BlanksAndStrayMarks) {
  // Record order runs from the line's end to its start.
  struct Case { std::vector<YDCharRead> reads; const char* line; } cases[] = {
      {{Read(1000, '1'), Read(1350, '2'), Read(1550, '3')}, "321"},    // exactly 350: no blank
      {{Read(1000, '1'), Read(1351, '2'), Read(1551, '3')}, "32 1"},   // 351: a blank
      {{Read(1000, '1'), Read(1200, '2'), Read(1551, '3')}, "321"},    // never after the last
      {{Read(100, '7', 3, '2'), Read(700, '1'), Read(900, '2')}, "21"},  // weak lone first mark
      {{Read(100, '7', 9), Read(700, '1'), Read(900, '2')}, "21 7"},     // a confident one stays
      {{Read(1000, '1'), Read(1200, '2'), Read(1800, '9')}, "21"},     // stray last mark
  };
  for (const Case& c : cases) EXPECT_EQ(Assemble(c.reads), c.line);
  std::vector<YDCharRead> many;
  for (int i = 0; i < 90; ++i) many.push_back(Read(1000 + 200 * i, '5'));
  EXPECT_EQ(Assemble(many).size(), 80u);
}

TEST(YDLineAssembly, WaveformScoreOfTheBestTwoSymbols) {
  struct Case { int best, second, score; } cases[] = {
      {80, 70, 40}, {80, 60, 80}, {80, 64, 80}, {80, 65, 40}, {80, 80, 40}, {49, 0, 0}, {50, 0, 50},
  };
  for (const Case& c : cases) EXPECT_EQ(funcYDWaveformScore(c.best, c.second), c.score) << c.best << "/" << c.second;
}

TEST(YDLineAssembly, MergeOfTheTwoReads) {
  YDLine line{};
  std::strcpy(line.peakText, "1234567");
  std::strcpy(line.peakConf, "9495432");
  std::strcpy(line.waveText, "1834@67");
  std::strcpy(line.waveConf, "9934024");
  line.length = 7;
  char text[100], conf[100];
  EXPECT_EQ(funcYDMergeReads(line, text, conf), 7);
  EXPECT_STREQ(text, "1834@@7");
  EXPECT_STREQ(conf, "9495432");
}

TEST(YDLineAssembly, TransitSymbolAtTheStart) {
  struct Case { const char* peak; const char* peakConf; const char* wave; const char* waveConf; const char* out; } cases[] = {
      {"4123456789:1", "999999999999", "4123456789:1", "999999999999", ":123456789:1"},
      {"5123456789:1", "799999999999", "5123456789:1", "799999999999", ":123456789:1"},
      {"5123456789:1", "899999999999", "5123456789:1", "899999999999", "5123456789:1"},
      {"4123456789:", "99999999999", "4123456789:", "99999999999", "4123456789:"},
  };
  for (const Case& c : cases) {
    YDLine line{};
    std::strcpy(line.peakText, c.peak);
    std::strcpy(line.peakConf, c.peakConf);
    std::strcpy(line.waveText, c.wave);
    std::strcpy(line.waveConf, c.waveConf);
    line.length = static_cast<int>(std::strlen(c.peak));
    char text[100], conf[100];
    funcYDMergeReads(line, text, conf);
    EXPECT_STREQ(text, c.out);
  }
}

}  // namespace

namespace {

TEST_F(YDDriver, DebugFilesFollowTheVerifyLogSetting) {
  plat::testing::Sandbox box;   // drive C: and the current directory of this test alone
  // Bits 4 and 8: test and result logs, the raw dump, and the temp log once
  // a doubtful character has been met.
  // The store's own setting is not the decoder's: it asks for every file.
  funcSetParam(117, 12);
  const auto clean = fixtures::RawFromPrepared(fixtures::PreparedLine("0123"));
  Decode(clean);
  EXPECT_FALSE(box.exists("c:\\test0000.log")) << "the settings ask for no log";
  EXPECT_FALSE(box.exists("micr0000.raw"));
  funcSetParam(117, 0);
  settings_.verifyLog = 12;
  funcYDResetDriver();   // from document 0 again
  funcYDSetIdentityReaders(ReadProduct, ReadSerial);
  Decode(clean);
  EXPECT_TRUE(box.exists("c:\\test0000.log")) << "test log of the first document";
  EXPECT_FALSE(box.exists("c:\\temp0000.log")) << "temp log before any doubtful character";
  // A character with its last lobes missing is doubtful: from then on
  // the temp log writes.
  auto prepared = fixtures::PreparedLine("0123");
  for (size_t i = 655; i < 700; ++i) prepared[i] = 127;
  Decode(fixtures::RawFromPrepared(prepared));
  Decode(clean);
  EXPECT_TRUE(box.exists("c:\\temp0002.log"));
  // The prepared waveform of the first document was dumped: 16-bit levels.
  EXPECT_GT(box.readFile("micr0000.raw").size(), 2000u);
}

}  // namespace

namespace {

// The plot of a sample run is an 8-bit BMP that netpbm reads back: one
// 256-pixel row per sample, the sample's level marked white.
TEST(YDDebugPlot, WaveformPlotIsAReadableBmp) {
  plat::testing::Sandbox box;
  std::vector<uint16_t> s(12);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint16_t>(20 + 10 * i);
  ASSERT_EQ(funcYDPlotWaveform(s.data(), static_cast<int>(s.size()), "c:\\plot.bmp", 0), 0);
  const std::string host = plat::TranslatePath("c:\\plot.bmp");
  const std::string cmd = "bmptopnm '" + host + "' 2>/dev/null | pnmtoplainpnm";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char magic[3] = {};
  int w = 0, h = 0, maxval = 0;
  ASSERT_EQ(std::fscanf(p, "%2s %d %d %d", magic, &w, &h, &maxval), 4);
  EXPECT_STREQ(magic, "P2");
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 12);
  std::vector<int> px(static_cast<size_t>(w) * h);
  for (int& v : px) ASSERT_EQ(std::fscanf(p, "%d", &v), 1);
  pclose(p);
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(px[y * 256 + s[y]], 255) << y;      // the level
    EXPECT_EQ(px[y * 256 + 64], 255) << y;        // a grid mark
    EXPECT_EQ(px[y * 256 + 101], 0) << y;         // nothing else
  }
  EXPECT_EQ(px[0 * 256 + 121], 255);  // the long tick on row 0
  EXPECT_EQ(px[10 * 256 + 124], 255); // the dashed tick on row 10
  EXPECT_EQ(px[10 * 256 + 125], 0);
  EXPECT_EQ(px[5 * 256 + 124], 0);
}

}  // namespace
