// Black-is-zero pages turned round band by band: the band decoder itself,
// on an all-black page of the same geometry, tells which pixels show the
// page; a stored-white page marked black-is-zero must come out exactly so.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/bilevel/bw_view.h"
#include "imaging/tiff_page_polarity.h"

namespace {

struct Geometry {
  std::uint32_t imageWidth, imageHeight, viewWidth, viewHeight;
  std::int32_t zoomX, zoomY;
  std::uint32_t originX, originY, rotation, renderFlags;
};

// Every band of a memory page, after the polarity step, one after another.
std::vector<std::uint8_t> Bands(const Geometry& g, const std::vector<std::uint8_t>& coded, std::uint32_t compression,
                                bool blackIsZero, std::vector<BWBandRect>* rects = nullptr) {
  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(coded.data());
  v.bytesLeft = static_cast<std::int32_t>(coded.size());
  v.control = BWViewInit | BWViewBytesLeftSet | BWViewNoClamp;
  v.compression = compression;
  v.imageWidth = g.imageWidth;
  v.imageHeight = g.imageHeight;
  v.viewWidth = g.viewWidth;
  v.viewHeight = g.viewHeight;
  v.zoomX = g.zoomX;
  v.zoomY = g.zoomY;
  v.originX = g.originX;
  v.originY = g.originY;
  v.rotation = g.rotation;
  v.renderFlags = g.renderFlags;
  funcSetPageBlackIsZero(&v, blackIsZero);
  std::vector<std::uint8_t> out;
  int r;
  while ((r = BWDecompBand(&v)) < BWBandFailed) {
    if (r != BWBandReady) continue;
    BWBandRect rect{};
    rect.rotation = v.rotation;
    BWGetBandRect(&v, &rect);
    funcPageBandPolarity(&v, rect);
    if (rects) rects->push_back(rect);
    out.insert(out.end(), v.band, v.band + static_cast<std::size_t>(rect.width / 8) * rect.rows);
  }
  BWDecompFree(&v);
  EXPECT_EQ(r, BWBandPageDone);
  return out;
}

TEST(PagePolarity, ABlackIsZeroPageIsTurnedRoundOnThePageOnly) {
  const Geometry cases[] = {
      // 1:1, the view wider and higher than the page.
      {100, 60, 128, 80, 2048, 2048, 0, 0, 0, 0},
      {100, 60, 128, 80, 2048, 2048, 0, 0, 0, 3},
      // Every quarter turn, with an origin inside the page.
      {130, 90, 64, 48, 2048, 2048, 17, 9, 1, 3},
      {130, 90, 64, 48, 2048, 2048, 17, 9, 2, 3},
      {130, 90, 64, 48, 2048, 2048, 17, 9, 3, 3},
      {77, 301, 96, 400, 2048, 2048, 0, 0, 1, 0},
      // Reduced: rows ORed or sampled, the band full at the page's end.
      {200, 150, 112, 96, 1024, 1024, 0, 0, 0, 3},
      {200, 150, 112, 96, 1024, 1024, 0, 0, 0, 0},
      {203, 151, 80, 64, 683, 555, 0, 0, 0, 1},
      {203, 151, 80, 64, 683, 555, 3, 5, 3, 1},
      {300, 255, 208, 160, 1365, 1365, 0, 0, 0, 0},
      {240, 512, 208, 240, 1706, 1706, 0, 0, 2, 3},
      {240, 64, 240, 32, 1024, 1024, 0, 0, 0, 3},
      // Enlarged: several rows of a line, the last of them past a full band.
      {40, 33, 128, 160, 4096, 4096, 0, 0, 0, 0},
      {40, 33, 128, 160, 3072, 7000, 0, 0, 1, 3},
      {64, 8, 256, 64, 8192, 8192, 0, 0, 0, 1},
      {50, 17, 96, 96, 2048, 6144, 0, 0, 0, 0},
      {40, 22, 64, 48, 2048, 3072, 0, 0, 0, 0},   // the last line's second row never drawn
      // The view smaller than what is left of the page below the origin.
      {64, 500, 64, 40, 2048, 2048, 0, 100, 0, 0},
  };
  for (const Geometry& g : cases) {
    const std::size_t bytes = static_cast<std::size_t>((g.imageWidth + 7) / 8) * g.imageHeight;
    const std::vector<std::uint8_t> black(bytes, 0xFF), white(bytes, 0x00);
    std::vector<BWBandRect> rects;
    const std::vector<std::uint8_t> want = Bands(g, black, BWCompRaw, false, &rects);
    const std::vector<std::uint8_t> got = Bands(g, white, BWCompRaw, true);
    const std::string what = std::to_string(g.imageWidth) + "x" + std::to_string(g.imageHeight) + " zoom " +
                             std::to_string(g.zoomX) + "/" + std::to_string(g.zoomY) + " turn " +
                             std::to_string(g.rotation) + " flags " + std::to_string(g.renderFlags);
    ASSERT_EQ(got.size(), want.size()) << what;
    EXPECT_TRUE(got == want) << what;
    // Where the view reaches past the page, what the page does not cover
    // stays white.
    const bool pastThePage = g.originX == 0 && g.originY == 0 &&
                             (g.rotation & 1 ? g.viewHeight : g.viewWidth) * 2048ull > g.imageWidth * 1ull * g.zoomX;
    if (pastThePage) {
      EXPECT_NE(std::string(want.begin(), want.end()).find('\0'), std::string::npos) << what;
    }
    // The same page not marked is left alone.
    const std::vector<std::uint8_t> left = Bands(g, white, BWCompRaw, false);
    EXPECT_EQ(std::string(left.begin(), left.end()).find_first_not_of('\0'), std::string::npos) << what;
  }
}

// T.6 rows 8 pixels wide, MSB first: all black (or all white) rows up to
// `rows`, then a code no row has.
std::vector<std::uint8_t> T6RowsThenDamage(int rows, bool black) {
  std::string bits;
  for (int y = 0; y < rows; ++y) {
    if (!black)
      bits += "1";                           // V0: as the white row above
    else if (y == 0)
      bits += "001" "00110101" "000101";     // H: white 0, black 8
    else
      bits += "11";                          // V0 V0: as the black row above
  }
  bits += "00000010";                        // no such mode code
  bits += std::string(64, '0');
  std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
  return out;
}

TEST(PagePolarity, RowsPastACodingErrorStayWhite) {
  for (std::uint32_t flags : {0u, 3u}) {
    const Geometry g{8, 40, 16, 48, 2048, 2048, 0, 0, 0, flags};
    const std::vector<std::uint8_t> want = Bands(g, T6RowsThenDamage(21, true), BWCompT6, false);
    const std::vector<std::uint8_t> got = Bands(g, T6RowsThenDamage(21, false), BWCompT6, true);
    EXPECT_TRUE(got == want) << flags;
    // Rows 0 to 20 black in their first byte, the rest white.
    ASSERT_EQ(got.size(), 48u * 2);
    for (int y = 0; y < 48; ++y) EXPECT_EQ(got[2 * y], y < 21 ? 0xFF : 0x00) << y;
  }
}

TEST(PagePolarity, RowsInRunFormTurnRound) {
  struct Case {
    std::vector<std::int32_t> list, turned;
  } cases[] = {
      {{10, 10, 10, 10, 10}, {0, 10, 10, 10, 10, 10, 10}},         // white row: all black
      {{0, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10}},         // black row: all white
      {{3, 5, 10, 10, 10, 10, 10}, {0, 3, 5, 10, 10, 10, 10, 10}},
      {{0, 4, 7, 10, 10, 10, 10, 10}, {4, 7, 10, 10, 10, 10, 10}},
      {{0, 4, 7, 9, 10, 10, 10, 10, 10}, {4, 7, 9, 10, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> out(c.list.size() + 8, -1);
    funcInvertChanges(c.list.data(), 10, out.data());
    out.resize(c.turned.size());
    EXPECT_EQ(out, c.turned);
  }
}

}  // namespace
