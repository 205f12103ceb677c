// The ink-jet printer's work as the rear camera sees it: a document the
// printer worked on comes out with the print on its rear, where the
// position puts it, in every depth of the rear; one it did not work on
// comes out as it would without a printer. tesseract reads the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/devices/zo2viv/zo2viv_synth.h"
#include "tests/platform/devices/zo2viv/host.h"
#include "tests/platform/synth/magick_text.h"
#include "tests/platform/synth/ocr_reader.h"

namespace zo2viv_test {
namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

class PrintedRear : public DeviceTest {
 protected:
  // The device open and ready with the keys loaded, a deck of copies of
  // one synthetic cheque in the feeder; rears are kept as they come.
  void Start(const Keys& keys, int documents) {
    h_.OpenReady();
    ASSERT_TRUE(Load(h_, keys));
    h_.onEvent = [this](const Seen& s) {
      if (s.event != kRK2EventRearImage || !s.image) return;
      const std::size_t colours = s.bits <= 8 ? std::size_t{1} << s.bits : 0;
      const std::size_t stride = (static_cast<std::size_t>(s.width) * s.bits + 31) / 32 * 4;
      rears_.emplace_back(s.image, s.image + 40 + colours * 4 + stride * static_cast<std::size_t>(s.height));
    };
    std::vector<zo2viv::Document> deck;
    for (int i = 0; i < documents; ++i) deck.push_back(zo2viv::FromSpec(synth::DefaultDeck(21, 1).docs.at(0)));
    zo2viv::LoadDeck(std::move(deck));
  }
  void FeedOne() {
    ASSERT_TRUE(RK2EnableScan(h_.handle));
    plat::AdvanceClock(2000);
  }
  // What tesseract reads on a rear as the device handed it out.
  std::vector<ocr_test::Line> Read(const std::vector<std::uint8_t>& rear) const {
    const std::string pnm = ocr_test::TempImagePath("zo2viv_printed_rear", ".pnm");
    EXPECT_TRUE(synth::WritePgm(rear, pnm));
    std::vector<ocr_test::Line> lines = ocr_test::ReadLines(pnm);
    std::remove(pnm.c_str());
    return lines;
  }
  // The text is on the rear, its first column `thousandths` of an inch
  // behind the leading edge (the rear's left end), at 200 dpi.
  void ExpectText(const std::vector<std::uint8_t>& rear, const std::string& text, int thousandths) const {
    std::size_t distance = 0;
    const ocr_test::Text read = ocr_test::Closest(Read(rear), text, &distance);
    EXPECT_LE(distance, 1u) << "\"" << text << "\" read as \"" << read.text << "\"";
    EXPECT_NEAR(read.left, thousandths * 0.2, 8);
  }

  Host h_;
  std::vector<std::vector<std::uint8_t>> rears_;
};

// Three copies of one cheque: before anything is printed, with a text,
// after the text is cleared. The first and the last come out alike.
TEST_F(PrintedRear, TextOnlyOnTheDocumentsPrintedOnInEveryDepth) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  struct Case {
    const char* levels;
    const char* colour;
  } cases[] = {{"2", "0"}, {"256", "0"}, {"256", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, colour " << c.colour);
    rears_.clear();
    Fresh({});
    Start({{"PRINTER Enable", "1"}, {"REAR_IMG GrayLevels", c.levels}, {"REAR_IMG Color", c.colour}}, 3);
    FeedOne();
    const std::string text = "PAID 4417 HARBOR";
    ASSERT_TRUE(RK2PrintText(h_.handle, text.c_str(), static_cast<int>(text.size()), 1500, 1));
    FeedOne();
    ASSERT_TRUE(RK2PrintText(h_.handle, "", 0, 0, 1));
    FeedOne();
    ASSERT_EQ(rears_.size(), 3u);
    ExpectText(rears_[1], text, 1500);
    EXPECT_NE(rears_[1], rears_[0]);
    EXPECT_EQ(rears_[2], rears_[0]) << "a document not printed on";
  }
}

// The head prints what it holds when the document leaves the feeder: a
// text sent while that document is in the track is the next one's. No
// ink without the printer in the settings or without the cartridge.
TEST_F(PrintedRear, EachDocumentGetsWhatTheHeadHeldAtItsPick) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  Start({{"PRINTER Enable", "1"}}, 4);
  ASSERT_TRUE(RK2PrintText(h_.handle, "FIRST 1111", 10, 1000, 1));
  ASSERT_TRUE(RK2EnableScan(h_.handle));
  plat::AdvanceClock(zo2viv::Setup().timing.pick + zo2viv::Setup().timing.transport);
  ASSERT_EQ(zo2viv::FedDocuments().size(), 1u);
  ASSERT_TRUE(rears_.empty());
  ASSERT_TRUE(RK2PrintText(h_.handle, "SECOND 2222", 11, 2000, 1));
  plat::AdvanceClock(2000);
  FeedOne();
  zo2viv::SetCartridge(false);
  FeedOne();
  zo2viv::SetCartridge(true);
  ASSERT_TRUE(Load(h_, {{"PRINTER Enable", "0"}}));
  FeedOne();
  ASSERT_EQ(rears_.size(), 4u);
  ExpectText(rears_[0], "FIRST 1111", 1000);
  ExpectText(rears_[1], "SECOND 2222", 2000);
  EXPECT_EQ(zo2viv::FedDocuments()[0].printedText, "FIRST 1111");
  EXPECT_EQ(zo2viv::FedDocuments()[1].printedText, "SECOND 2222");
  EXPECT_EQ(rears_[2], rears_[3]) << "neither printed on";
  EXPECT_NE(rears_[2], rears_[1]);
}

// A bitmap as RK2PrintBitmap takes it (a packed bitmap's rows, bottom row
// first, black clear) is printed as the picture shows it: a text that
// ImageMagick drew reads off the rear.
TEST_F(PrintedRear, BitmapPrintsAsThePictureShowsIt) {
  if (!ocr_test::Available()) GTEST_SKIP() << ocr_test::kMissing;
  const ocr_test::DrawnText logo = ocr_test::DrawText(sandbox_.hostPath("logo.pbm"), "LOGO 77 PAID", 420, 16, 12, 2, 12);
  ASSERT_EQ(logo.height, 16) << "ImageMagick drew nothing";
  const int width = logo.width;
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  std::vector<std::uint8_t> rows(stride * 16, 0xFF);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < width; ++x)
      if (logo.At(x, y)) rows[stride * static_cast<std::size_t>(15 - y) + static_cast<std::size_t>(x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));

  Start({{"PRINTER Enable", "1"}}, 1);
  ASSERT_TRUE(RK2PrintBitmap(h_.handle, rows.data(), width, 16, 2500, 1));
  FeedOne();
  ASSERT_EQ(rears_.size(), 1u);
  std::size_t distance = 0;
  const ocr_test::Text read = ocr_test::Closest(Read(rears_[0]), "LOGO 77 PAID", &distance);
  EXPECT_LE(distance, 1u) << "read as \"" << read.text << "\"";
  EXPECT_NEAR(read.left, (2.5 + 2.0 / 96) * 200, 8);
}

}  // namespace
}  // namespace zo2viv_test
