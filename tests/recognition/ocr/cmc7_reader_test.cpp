// The optical CMC7 reader on painted pages: its classification, band,
// profiles, output rules and repairs, and the guards of its walks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "micr/cmc7_codes.h"
#include "tests/recognition/ocr/cmc7_fixtures.h"

namespace {

using cmc7fix::OCR;
using cmc7fix::Page;

constexpr int kPitch = 40;

// The gap table the two readers share names each character the
// synthesiser prints at the synthesiser's own code, and nothing else.
TEST(CMC7Codes, NameTheFontsCharactersAtTheirGapCodes) {
  int named = 0;
  for (int code = 0; code < kCMC7Codes; ++code) named += funcCMC7CodeChar(code) != kCMC7Unread;
  EXPECT_EQ(named, 15);
  for (const char* c = synth::glyphs::Alphabet(synth::Font::CMC7); *c; ++c)
    EXPECT_EQ(funcCMC7CodeChar(synth::glyphs::Cmc7Code(*c)), *c) << *c;
  EXPECT_EQ(funcCMC7CodeChar(-1), kCMC7Unread);
  EXPECT_EQ(funcCMC7CodeChar(64), kCMC7Unread);
}

struct ClassifyCase {
  const char* what;
  std::vector<int> distances, runs;
  char byDistances, byRuns;
};

TEST(CMC7Classify, LongGapsOfBothMeasures) {
  const ClassifyCase cases[] = {
      {"long gaps 3 and 4", {4, 4, 6, 6, 4, 4}, {2, 2, 4, 4, 2, 2}, '0', '0'},
      {"a distance of 7 is long", {4, 4, 7, 7, 4, 4}, {}, '0', '@'},
      {"a distance of 8 is unreadable", {4, 4, 8, 6, 4, 4}, {}, '@', '@'},
      {"one long at 5..7, two at 4..7", {3, 3, 4, 5, 3, 3}, {}, '0', '@'},
      {"three long gaps", {6, 6, 6, 4, 4, 4}, {}, '@', '@'},
      {"a white run of 7 is short", {}, {2, 7, 4, 4, 2, 2}, '@', '0'},
      {"a white run of 8 is unreadable", {}, {2, 8, 4, 4, 2, 2}, '@', '@'},
      {"one long at 4..6, two at 3..6", {}, {2, 2, 3, 4, 2, 2}, '@', '0'},
      {"long gaps 1 and 2", {6, 6, 4, 4, 4, 4}, {4, 4, 2, 2, 2, 2}, '7', '7'},
      {"long gaps 5 and 6", {4, 4, 4, 4, 6, 6}, {2, 2, 2, 2, 5, 5}, '>', '>'},
  };
  for (const ClassifyCase& c : cases) {
    CMC7CharRecord r;
    funcCMC7ClearRecord(&r);
    for (std::size_t k = 0; k < c.distances.size(); ++k) r.barMeasure[k] = c.distances[k];
    for (std::size_t k = 0; k < c.runs.size(); ++k) r.whiteRuns[k] = c.runs[k];
    EXPECT_EQ(funcCMC7Classify(&r), c.byDistances != '@' || c.byRuns != '@') << c.what;
    EXPECT_EQ(r.character, c.byDistances) << c.what;
    EXPECT_EQ(r.secondCharacter, c.byRuns) << c.what;
  }
}

TEST(CMC7Read, PaintedLineReadsWithFullConfidence) {
  Page page(900, 300);
  page.Line(60, "<1234567>890:;=<");
  const cmc7fix::Read r = OCR(page.image());
  EXPECT_EQ(r.text, "<1234567>890:;=<");
  EXPECT_EQ(r.confidences, std::string(16, '4'));
}

// A blank goes between two characters whose start columns are more than
// 68 apart.
TEST(CMC7Read, BlankBetweenCharactersMoreThan68Apart) {
  for (int apart : {68, 69}) {
    Page page(600, 300);
    page.Line(100, "12");
    page.Char(100 + 2 * kPitch + apart - kPitch, '3');
    page.Line(100 + 2 * kPitch + apart, "45");
    const cmc7fix::Read r = OCR(page.image());
    EXPECT_EQ(r.text, apart > 68 ? "12 345" : "12345") << apart;
    EXPECT_EQ(r.confidences, apart > 68 ? "443444" : "44444") << apart;
  }
}

// What the reader does not take gives empty outputs, both cleared.
TEST(CMC7Read, ImagesItDoesNotTakeGiveEmptyOutputs) {
  struct Case {
    const char* what;
    int width, height, dpi, bits;
    bool line;
  } cases[] = {
      {"white page", 900, 300, 300, 8, false},
      {"225 rows", 900, 225, 300, 8, true},
      {"225 columns", 225, 300, 300, 8, true},
      {"200 dpi", 900, 300, 200, 8, true},
      {"4 bits", 900, 300, 300, 4, false},
      {"24 bits", 900, 300, 300, 24, false},
  };
  for (const Case& c : cases) {
    Page page(c.width, c.height, c.dpi, c.bits);
    if (c.line) page.Line(10, "1234");
    const cmc7fix::Read r = OCR(page.image());
    EXPECT_EQ(r.text, "") << c.what;
    EXPECT_EQ(r.confidences, "") << c.what;
  }
  char text[kCMC7OcrBuffer], conf[kCMC7OcrBuffer];
  std::memset(text, 'x', sizeof text);
  std::memset(conf, 'x', sizeof conf);
  EXPECT_EQ(funcOCRCMC7(nullptr, text, conf), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(conf[79], 0);
}

// 79 records at most, each but the first behind a blank: 157 characters
// and the terminator fill the 158 bytes exactly.
TEST(CMC7Read, SeventyNineRecordsFillTheBuffers) {
  Page page(81 * 70 + 60, 300);
  for (int i = 0; i < 81; ++i) page.Char(30 + 70 * i, "0123456789"[i % 10]);
  auto heapText = std::make_unique<char[]>(kCMC7OcrBuffer), heapConf = std::make_unique<char[]>(kCMC7OcrBuffer);
  funcOCRCMC7(page.image(), heapText.get(), heapConf.get());
  const std::string t = heapText.get();
  ASSERT_EQ(t.size(), 157u);
  EXPECT_EQ(std::strlen(heapConf.get()), 157u);
  std::string expected;
  for (int i = 0; i < 79; ++i) expected += std::string(i ? " " : "") + "0123456789"[i % 10];
  EXPECT_EQ(t, expected);
  EXPECT_EQ(funcCMC7FindCharacters(page.image()), 81);
}

// The band: the rows of the painted characters, at the bottom of the page
// and high up among the 226 rows looked at (where the window search
// passes its usual range and the walks reach the top of those rows).
TEST(CMC7Band, FoundWhereTheLineLies) {
  for (int up : {cmc7fix::kBaselineUp, 150, 190}) {
    Page page(900, 400);
    page.baselineUp = up;
    page.Line(60, std::string(16, '0'));
    int top = 0, bottom = 0;
    ASSERT_TRUE(funcCMC7FindBand(page.pixels(), page.width(), page.height(), &top, &bottom)) << up;
    EXPECT_EQ(top, page.baseline() - cmc7fix::kCharHeight + 1) << up;
    EXPECT_EQ(bottom, page.baseline() + 1) << up;  // one row of paper below the ink
    EXPECT_EQ(OCR(page.image()).text, std::string(16, '0')) << up;
  }
}

TEST(CMC7Profile, CountsDarkPixelsAtAnyThresholdUpTo255) {
  Page page(300, 300);
  page.Fill(10, 11, 100, 149, 100);  // 50 rows at 100
  page.Fill(11, 12, 100, 119, 20);   // 20 rows at 20
  int profile[4] = {-1, -1, -1, -1};
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 90, 9, 159, 13, 96, profile), 20);
  EXPECT_EQ(profile[1], 0);
  EXPECT_EQ(profile[2], 20);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 90, 9, 159, 13, 128, profile), 70);
  EXPECT_EQ(profile[1], 50);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 0, 0, 299, 300, 255, nullptr), 0);
  std::vector<int> all(300);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 0, 0, 299, 300, 255, all.data()), 300 * 300);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 0, 0, 299, 300, 256, all.data()), 0);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 0, 0, 299, 300, -1, all.data()), 0);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 0, 5, 299, 5, 96, all.data()), 0);
  EXPECT_EQ(funcCMC7ColumnProfile(page.pixels(), 300, 300, 0, 0, 300, 300, 96, all.data()), 0);
  EXPECT_EQ(funcCMC7RowProfile(page.pixels(), 300, 300, 100, 0, 119, 300, 96, all.data()), 20);
  EXPECT_EQ(funcCMC7RowProfile(page.pixels(), 300, 300, 100, 0, 149, 300, 128, all.data()), 70);
  EXPECT_EQ(all[0], 2);
  EXPECT_EQ(all[49], 1);
}

// A character whose bars are too light for the usual threshold in part
// is read by the second gap repair at the raised one.
TEST(CMC7Repair, LightBarsReadAtTheRaisedThreshold) {
  Page page(700, 300);
  page.Line(60, "12");
  const std::uint8_t levels[7] = {cmc7fix::kInk, cmc7fix::kLightInk, cmc7fix::kInk, cmc7fix::kLightInk,
                                  cmc7fix::kInk, cmc7fix::kLightInk, cmc7fix::kInk};
  page.Char(60 + 2 * kPitch, '3', levels);
  page.Line(60 + 3 * kPitch, "45");
  const cmc7fix::Read r = OCR(page.image());
  EXPECT_EQ(r.text, "12345");
  EXPECT_EQ(r.confidences.substr(0, 2), "44");
  EXPECT_EQ(r.confidences.substr(3), "44");
  EXPECT_EQ(funcCMC7Threshold(), kCMC7Threshold);
}

// A re-read gets its character, seven bars, margins and height; the width
// bit wants 31 to 45 columns between the start and the end it finds, which
// a character of standard width does not span.
TEST(CMC7ReadAt, RereadsOneCharacter) {
  Page page(400, 300);
  page.Line(100, "858");
  CMC7Page p = page.page();
  p.average = 5;
  CMC7CharRecord r;
  funcCMC7ClearRecord(&r);
  const int quality = funcCMC7ReadAt(p, &r, 100 + kPitch - 4, page.baseline() - 40, page.baseline() + 3);
  EXPECT_EQ(quality, kCMC7SevenBars | kCMC7LeftMargin | kCMC7RightMargin | kCMC7Height);
  EXPECT_EQ(r.character, '5');
  EXPECT_EQ(r.startColumn, 100 + kPitch + 1);
  EXPECT_EQ(r.topRow, page.baseline() - cmc7fix::kCharHeight + 1);
  EXPECT_EQ(r.bottomRow, page.baseline());
  // Nothing happens without room for a character.
  CMC7CharRecord before = r;
  EXPECT_EQ(funcCMC7ReadAt(p, &r, 0, 0, 299), 0);
  EXPECT_EQ(funcCMC7ReadAt(p, &r, 400 - 37, 0, 299), 0);
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

// Records as the repairs get them, on a page with characters at known
// columns; each array is exactly as long as the records it holds.
struct RepairPage : ::testing::Test {
  Page page{700, 300};
  std::vector<int> profile = std::vector<int>(700 + 1024);
  CMC7Band band{};

  CMC7Band& Band() {
    band = {page.page(), page.baseline() - cmc7fix::kCharHeight + 1, page.baseline(), profile.data()};
    funcCMC7MeasureBand(band);
    return band;
  }
  CMC7CharRecord Weak(int start, int end) {
    CMC7CharRecord r;
    funcCMC7ClearRecord(&r);
    r.startColumn = start;
    r.endColumn = end;
    r.topRow = page.baseline() - cmc7fix::kCharHeight + 1;
    r.bottomRow = page.baseline();
    return r;
  }
  CMC7CharRecord Good(int start, int end) {
    CMC7CharRecord r = Weak(start, end);
    r.character = '1';
    r.quality = kCMC7Perfect;
    return r;
  }
};

// A run of weak records off their places is placed again right to left
// from the good record on its right, at the pitch of the good pairs.
TEST_F(RepairPage, PitchRepairPlacesARunFromTheRight) {
  page.Line(60, "12345");
  auto records = std::make_unique<CMC7CharRecord[]>(5);
  records[0] = Good(60, 89);
  records[1] = Good(100, 129);
  records[2] = Weak(150, 179);
  records[3] = Weak(190, 219);
  records[4] = Good(220, 249);
  funcCMC7RepairByPitch(Band().page, records.get(), 5);
  EXPECT_EQ(records[2].character, '3');
  EXPECT_EQ(records[2].startColumn, 141);
  EXPECT_EQ(records[3].character, '4');
  EXPECT_EQ(records[3].startColumn, 181);
}

// A weak record whose re-read stays weak: the walk steps back to the
// record before it and goes on, instead of visiting it again for ever.
TEST_F(RepairPage, PitchWalkStepsBackAndEnds) {
  auto records = std::make_unique<CMC7CharRecord[]>(3);
  records[0] = Weak(60, 88);    // far from record 1
  records[1] = Weak(160, 188);  // its right neighbour is good; nothing on the page to read
  records[2] = Good(200, 228);
  funcCMC7RepairByPitch(Band().page, records.get(), 3);
  EXPECT_EQ(records[1].character, kCMC7Unread);
  EXPECT_EQ(records[2].character, '1');
}

// A long run of weak records, each off its place, left of a good one: the
// walk steps back through the whole run, placing every record from the
// one on its right, and then goes on past the good record.
TEST_F(RepairPage, PitchWalkPlacesALongRunBackToItsStart) {
  const std::string line = "1234567890123";
  const std::vector<int> starts = page.Line(60, line);
  const int n = static_cast<int>(line.size());
  auto records = std::make_unique<CMC7CharRecord[]>(static_cast<std::size_t>(n));
  records[0] = Good(starts[0], starts[0] + 29);
  records[1] = Good(starts[1], starts[1] + 29);
  for (int i = 2; i < 11; ++i) records[i] = Weak(starts[i] + 12, starts[i] + 41);
  records[11] = Good(starts[11], starts[11] + 29);
  records[12] = Weak(starts[12] + 5, starts[12] + 34);
  funcCMC7RepairByPitch(Band().page, records.get(), n);
  for (int i = 2; i < n; ++i) {
    if (i == 11) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].character, line[static_cast<std::size_t>(i)]);
    EXPECT_GE(records[i].startColumn, starts[i]);
    EXPECT_LE(records[i].startColumn, starts[i] + 2);
  }
}

// Without two neighbours at a character's pitch the repair has nothing to
// go by and leaves the records as they are.
TEST_F(RepairPage, PitchRepairWithoutAPitchLeavesRecords) {
  auto records = std::make_unique<CMC7CharRecord[]>(2);
  records[0] = Good(100, 129);
  records[1] = Weak(160, 189);
  const CMC7CharRecord before = records[1];
  funcCMC7RepairByPitch(Band().page, records.get(), 2);
  EXPECT_EQ(std::memcmp(&before, &records[1], sizeof before), 0);
  // The same through the whole read: characters 60 columns apart, one of
  // them damaged.
  Page wide(700, 300);
  wide.Line(100, "1234", 60);
  wide.Fill(100 + 60 + 10, 100 + 60 + 14, wide.baseline() - 33, wide.baseline(), cmc7fix::kPaper);
  const std::string text = OCR(wide.image()).text;
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text[0], '1');
  EXPECT_EQ(text.substr(2), "34");
}

// The first gap repair walks right to left through its own run and stops
// at the run's first record, though a character lies further left.
TEST_F(RepairPage, FirstRepairStaysInItsRun) {
  page.Char(76, '2');   // its last bar peaks at 105
  page.Char(112, '5');  // bars peaking at 113 to 141
  page.Fill(142, 143, page.baseline() - 16, page.baseline(), cmc7fix::kInk);  // the last bar's flank
  auto records = std::make_unique<CMC7CharRecord[]>(1);
  records[0] = Weak(100, 134);
  funcCMC7RepairFromRight(Band(), records.get(), 1);
  EXPECT_EQ(records[0].character, '5');
  EXPECT_EQ(records[0].startColumn, 113);
}

// The second gap repair re-reads the records of its run and no further,
// though ink goes on within its reach.
TEST_F(RepairPage, SecondRepairStaysInItsRun) {
  page.Char(100, '3');
  page.Char(135, '4');
  auto records = std::make_unique<CMC7CharRecord[]>(1);
  records[0] = Weak(100, 140);
  funcCMC7RepairDarker(Band(), records.get(), 1);
  EXPECT_EQ(records[0].character, '3');
  EXPECT_EQ(funcCMC7Threshold(), kCMC7Threshold);
}

// Two runs of light characters, each re-read at the raised threshold; the
// band is left measured at the usual one, as the next repair takes it.
TEST_F(RepairPage, SecondRepairReadsEveryRunAndLeavesTheUsualBand) {
  const std::uint8_t light[7] = {cmc7fix::kInk, cmc7fix::kLightInk, cmc7fix::kInk, cmc7fix::kLightInk,
                                 cmc7fix::kInk, cmc7fix::kLightInk, cmc7fix::kInk};
  page.Line(60, "12");
  page.Char(140, '3', light);
  page.Line(180, "45");
  page.Char(260, '6', light);
  page.Line(300, "7");
  CMC7Band& band = Band();
  const int usualAverage = band.page.average;
  const std::vector<int> usualProfile(profile.begin(), profile.begin() + 700);
  auto records = std::make_unique<CMC7CharRecord[]>(7);
  const int columns[7] = {60, 100, 140, 180, 220, 260, 300};
  for (int i = 0; i < 7; ++i) records[i] = i == 2 || i == 5 ? Weak(columns[i], columns[i] + 29) : Good(columns[i], columns[i] + 29);
  funcCMC7RepairDarker(band, records.get(), 7);
  EXPECT_EQ(records[2].character, '3');
  EXPECT_EQ(records[5].character, '6');
  EXPECT_EQ(funcCMC7Threshold(), kCMC7Threshold);
  EXPECT_EQ(band.page.average, usualAverage);
  EXPECT_EQ(std::vector<int>(profile.begin(), profile.begin() + 700), usualProfile);
}

// Characters at the image's left edge: the bar tests look at the columns
// before the first, which read as paper.
TEST(CMC7Read, CharactersAtTheLeftEdge) {
  Page page(700, 300);
  page.Code(0, 0);  // seven bars, all gaps short: no character
  page.Line(40, "123");
  const cmc7fix::Read r = OCR(page.image());
  EXPECT_EQ(r.text, "@123");
  Page readable(700, 300);
  readable.Line(0, "9123");
  EXPECT_EQ(OCR(readable.image()).text, "9123");
}

}  // namespace
