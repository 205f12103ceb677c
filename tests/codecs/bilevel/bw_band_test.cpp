// The band decoder against a slow per-pixel model of its column map,
// vertical phase, OR rules and rotation; the band layout; the view
// geometry.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "codecs/bilevel/bw_encoder.h"
#include "codecs/bilevel/bw_view.h"
#include "tests/codecs/bilevel/bw_fixtures.h"
#include "tests/codecs/bilevel/bw_libtiff.h"

namespace bwtest {
namespace {

struct ViewCase {
  int zoomX, zoomY;
  unsigned originX, originY;
  unsigned rotation, flags;
  unsigned viewWidth, viewHeight;
};

std::string describe(const ViewCase& c) {
  return "zoom " + std::to_string(c.zoomX) + "/" + std::to_string(c.zoomY) + " origin " +
         std::to_string(c.originX) + "," + std::to_string(c.originY) + " rot " +
         std::to_string(c.rotation) + " flags " + std::to_string(c.flags) + " view " +
         std::to_string(c.viewWidth) + "x" + std::to_string(c.viewHeight);
}

BWView makeView(const std::vector<std::uint8_t>& data, const Page& img, const ViewCase& c,
                int compression = BWCompT6) {
  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(data.data());
  v.bytesLeft = static_cast<std::int32_t>(data.size());
  v.imageWidth = img.width;
  v.imageHeight = img.height;
  v.viewWidth = c.viewWidth;
  v.viewHeight = c.viewHeight;
  v.zoomX = c.zoomX;
  v.zoomY = c.zoomY;
  v.originX = c.originX;
  v.originY = c.originY;
  v.rotation = c.rotation;
  v.renderFlags = c.flags;
  v.compression = compression;
  v.control = BWViewInit | BWViewBytesLeftSet;
  return v;
}

// Decodes the whole view, placing every band where BWGetBandRect says.
// Fails the test when a band lies outside the view.
Page decodeView(BWView& v, int* bands = nullptr) {
  Page out;
  BWBandRect rect{};
  int r, n = 0;
  while ((r = BWDecompBand(&v)) == BWBandReady) {
    if (n == 0) out = Page(static_cast<int>(v.viewWidth), static_cast<int>(v.viewHeight));
    ++n;
    BWGetBandRect(&v, &rect);
    EXPECT_EQ(rect.width % 8, 0u);
    EXPECT_GE(rect.x, 0);
    EXPECT_GE(rect.y, 0);
    EXPECT_LE(rect.x + static_cast<int>(rect.width), static_cast<int>(v.viewWidth));
    EXPECT_LE(rect.y + static_cast<int>(rect.rows), static_cast<int>(v.viewHeight));
    const std::size_t stride = rect.width / 8;
    for (std::uint32_t j = 0; j < rect.rows; ++j)
      for (std::uint32_t i = 0; i < rect.width; ++i)
        if ((v.band[j * stride + i / 8] >> (7 - i % 8)) & 1) {
          const int x = rect.x + static_cast<int>(i), y = rect.y + static_cast<int>(j);
          if (x < out.width && y < out.height) out.set(x, y);
        }
  }
  EXPECT_EQ(r, BWBandPageDone);
  if (bands) *bands = n;
  return out;
}

// The model: every rule spelt out pixel by pixel.
Page model(const Page& img, const ViewCase& c) {
  BWView g{};
  g.imageWidth = img.width;
  g.imageHeight = img.height;
  g.viewWidth = c.viewWidth;
  g.viewHeight = c.rotation ? c.viewHeight & ~7u : c.viewHeight;
  g.zoomX = c.zoomX;
  g.zoomY = c.zoomY;
  g.originX = c.originX;
  g.originY = c.originY;
  g.rotation = c.rotation;
  BWViewClamp(&g);
  const bool odd = c.rotation & 1;
  const int outW = static_cast<int>(odd ? g.viewHeight : g.viewWidth);
  const int outH = static_cast<int>(odd ? g.viewWidth : g.viewHeight);
  const int ox = static_cast<int>(g.originX);
  auto map = [&](int i) -> int {
    if (i < ox) return 0;
    const long long m = (1024 + static_cast<long long>(i - ox) * c.zoomX) / 2048;
    return static_cast<int>(std::min<long long>(m, outW));
  };
  Page o(outW, outH);
  auto drawRow = [&](int r, int y) {
    if (y >= outH) return;
    for (int x = 0; x < img.width;) {
      if (!img.get(x, r)) {
        ++x;
        continue;
      }
      int e = x;
      while (e < img.width && img.get(e, r)) ++e;
      if (e > ox) {
        int ms = map(x), me = map(e);
        if (me <= ms && (c.flags & BWRenderKeepThin)) me = ms + 1;
        for (int k = ms; k < std::min(me, outW); ++k) o.set(k, y);
      }
      x = e;
    }
  };
  unsigned phase = c.zoomY >= 2048 ? 0 : 2047;
  int outRow = 0;
  for (int line = static_cast<int>(g.originY); line < img.height && outRow < outH;) {
    if (phase < 2048) {
      phase += static_cast<unsigned>(c.zoomY);
      const int r = line++;
      if ((c.flags & BWRenderOrRows) || phase >= 2048) drawRow(r, outRow);
      if (phase >= 2048) phase -= 2048, ++outRow;
      if (phase >= 2048 && outRow < outH) drawRow(r, outRow), phase -= 2048, ++outRow;
    } else {
      drawRow(line - 1, outRow);
      phase -= 2048;
      ++outRow;
    }
  }
  // Turn the output into the view.
  Page v(static_cast<int>(g.viewWidth), static_cast<int>(g.viewHeight));
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      if (!o.get(x, y)) continue;
      switch (c.rotation) {
        case 0: v.set(x, y); break;
        case 1: v.set(outH - 1 - y, x); break;
        case 2: v.set(outW - 1 - x, outH - 1 - y); break;
        default: v.set(y, outW - 1 - x); break;
      }
    }
  return v;
}

TEST(BilevelBand, MatchesThePixelModel) {
  const Page img = textPage(301, 223, 51);
  Page withLines = img;
  withLines.fillRect(0, 100, 301, 101);   // one-pixel horizontal line
  withLines.fillRect(151, 0, 152, 223);   // one-pixel vertical line on an odd column
  const auto data = encodeOurs(withLines, BWCompT6);
  const ViewCase cases[] = {
      {2048, 2048, 0, 0, 0, 0, 304, 223},  {2048, 2048, 5, 9, 0, 0, 296, 200},
      {1024, 1024, 0, 0, 0, 0, 152, 112},  {1024, 1024, 0, 0, 0, 1, 152, 112},
      {1024, 1024, 0, 0, 0, 2, 152, 112},  {1024, 1024, 0, 0, 0, 3, 152, 112},
      {700, 900, 13, 7, 0, 1, 104, 98},    {700, 900, 13, 7, 0, 3, 104, 98},
      {4096, 4096, 50, 40, 0, 0, 200, 150}, {3000, 5000, 10, 10, 0, 2, 248, 300},
      {2047, 2049, 0, 0, 0, 3, 304, 230},  {2048, 2048, 0, 0, 1, 0, 224, 304},
      {2048, 2048, 0, 0, 2, 0, 304, 223},  {2048, 2048, 0, 0, 3, 0, 224, 301},
      {1500, 700, 20, 30, 1, 3, 80, 141},  {5000, 3000, 100, 60, 3, 0, 160, 205},
      {800, 800, 0, 0, 2, 1, 120, 90},     {32767, 2048, 290, 200, 0, 0, 96, 40},
      {600, 600, 0, 0, 1, 2, 64, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c));
    BWView v = makeView(data, withLines, c);
    const Page got = decodeView(v);
    EXPECT_EQ(model(withLines, c).firstDifference(got), "");
  }
}

// A page whose rows hold runs of 0 (white 5, black 0 in mid-row, and the
// white 0, black 0 some writers open a row with), coded by hand: libtiff
// reads black only where the runs are longer than 0, and so does every
// view of it, thin runs kept or not.
TEST(BilevelBand, RunsOfZeroShowNothing) {
  const std::string h = "001", w0 = "00110101", b0 = "0000110111";
  const std::string row = h + w0 + b0 + h + "1000" + "011" + h + "1100" + b0 + h + "10011" + "0011" + h +
                          "00101000" + b0;   // black 3..6 and 20..24 on 64
  std::string bits;
  for (int y = 0; y < 16; ++y) bits += row;
  bits += "000000000001000000000001";
  std::vector<std::uint8_t> data((bits.size() + 7) / 8);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') data[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  const Page img = libtiffDecode(data, 64, 16, Fax::G4);
  ASSERT_EQ(img.height, 16);
  const ViewCase cases[] = {{2048, 2048, 0, 0, 0, 3, 64, 16},  {1024, 1024, 0, 0, 0, 3, 32, 8},
                            {683, 2048, 0, 0, 0, 2, 24, 16},   {1024, 2048, 5, 0, 0, 2, 32, 16},
                            {512, 512, 0, 0, 1, 3, 8, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c));
    BWView v = makeView(data, img, c);
    EXPECT_EQ(model(img, c).firstDifference(decodeView(v)), "");
  }
}

// Every rotation and flag combination over a sweep of zooms and origins.
TEST(BilevelBand, SweepMatchesThePixelModel) {
  const Page img = chequePage(203, 131, 60);
  const auto data = encodeOurs(img, BWCompT6);
  const int zooms[] = {300, 1024, 1999, 2048, 2100, 4096, 7000};
  int n = 0;
  for (unsigned rot = 0; rot < 4; ++rot)
    for (unsigned flags = 0; flags < 4; ++flags)
      for (int zx : zooms)
        for (int zy : zooms) {
          if ((zx + zy + static_cast<int>(rot + flags)) % 3) continue;  // a third of the grid
          const ViewCase c{zx, zy, static_cast<unsigned>(zx % 37), static_cast<unsigned>(zy % 23),
                           rot, flags, 96, 72};
          SCOPED_TRACE(describe(c));
          BWView v = makeView(data, img, c);
          ASSERT_EQ(model(img, c).firstDifference(decodeView(v)), "");
          ++n;
        }
  EXPECT_GT(n, 150);
}

TEST(BilevelBand, ThinLinesSurviveReduction) {
  // zoomY 1024 with OR: output row 0 is image row 0, later rows the OR of
  // two image rows, so a one-pixel line shows on whichever row it lies.
  for (int lineRow : {0, 1, 2, 57}) {
    Page p(64, 120);
    p.fillRect(0, lineRow, 64, lineRow + 1);
    const auto data = encodeOurs(p, BWCompT6);
    BWView v = makeView(data, p, {2048, 1024, 0, 0, 0, BWRenderOrRows, 64, 60});
    const Page got = decodeView(v);
    const int expectRow = lineRow == 0 ? 0 : (lineRow + 1) / 2;
    for (int y = 0; y < 60; ++y) EXPECT_EQ(got.get(10, y), y == expectRow) << lineRow << " " << y;
  }
  // zoomX 1024: a vertical line on an odd column vanishes, except with
  // the keep-thin flag.
  Page p(64, 16);
  p.fillRect(33, 0, 34, 16);
  const auto data = encodeOurs(p, BWCompT6);
  for (unsigned flags : {0u, 2u}) {
    BWView v = makeView(data, p, {1024, 2048, 0, 0, 0, flags, 32, 16});
    const Page got = decodeView(v);
    int black = 0;
    for (int x = 0; x < 32; ++x) black += got.get(x, 5);
    EXPECT_EQ(black, flags ? 1 : 0);
  }
}

TEST(BilevelBand, ShortPagesAndErrorsEndInWhite) {
  const Page p = chequePage(400, 150, 52);
  auto data = encodeOurs(p, BWCompT6);
  // An image shorter than the view: white bands to the view's height.
  BWView v = makeView(data, p, {2048, 2048, 0, 0, 0, 0, 400, 300});
  const Page got = decodeView(v);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(got.get(x, y), y < 150 && p.get(x, y));
  EXPECT_EQ(v.errorLine, 150);
  EXPECT_EQ(v.errorCode, 0);
  EXPECT_EQ(v.band, nullptr);  // released after 16

  // A T.6 page with an error in row 100: rows 0 to 99, white, errorCode 3.
  const Page tall = textPage(400, 220, 53);
  // Rebuild the stream so that row 100 holds a code that cannot occur:
  // rows 0..99 coded, then a VL1 on the left edge of a row starting black.
  Page top(400, 100);
  std::memcpy(top.bits.data(), tall.bits.data(), top.bits.size());
  top.fillRect(0, 99, 10, 100);  // reference row starts black at 0
  BWEncoder enc{};
  std::vector<std::uint8_t> buf(1 << 20);
  std::strcpy(enc.name, kBWMemoryDirect);
  enc.compression = BWCompT6;
  enc.width = 400;
  enc.offset = reinterpret_cast<std::uintptr_t>(buf.data());
  enc.memoryLimit = buf.size();
  ASSERT_EQ(BWCompStart(&enc), 0);
  for (int y = 0; y < 100; ++y) BWCompLine(&enc, top.row(y));
  // A byte-aligned VL1 (010) cannot be injected through the encoder; end
  // the page (EOFB) and replace its first bits after the rows' bits.
  ASSERT_EQ(BWCompEnd(&enc), 0);
  buf.resize(enc.totalBytes);
  // Find the EOFB (the last 24 bits before padding) and put VL1 there.
  std::string bits;
  for (std::uint8_t b : buf)
    for (int i = 7; i >= 0; --i) bits += ((b >> i) & 1) ? '1' : '0';
  const std::size_t eofb = bits.rfind("000000000001000000000001");
  ASSERT_NE(eofb, std::string::npos);
  bits = bits.substr(0, eofb) + "010" + std::string(32, '1');
  std::vector<std::uint8_t> broken((bits.size() + 7) / 8);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') broken[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  BWView e = makeView(broken, tall, {2048, 2048, 0, 0, 0, 0, 400, 220});
  const Page shown = decodeView(e);
  EXPECT_EQ(e.errorCode, 3);
  EXPECT_EQ(e.errorLine, 100);
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(shown.get(x, y), y < 100 && top.get(x, y)) << x << "," << y;
}

TEST(BilevelBand, InputWindowsAndSources) {
  // Chunk sizes, the 4096-byte block mirroring and LSB-first memory all
  // give the same page.
  const Page p = noisePage(1728, 900, 0.03, 54);
  const auto data = encodeOurs(p, BWCompT6);
  ASSERT_GT(data.size(), 50000u);
  const ViewCase one{2048, 2048, 0, 0, 0, 0, 1728, 900};
  for (std::uint32_t chunk : {0u, 1u, 512u, 4096u, 16384u}) {
    BWView v = makeView(data, p, one);
    if (chunk) v.chunkSize = chunk, v.control |= BWViewChunkSet;
    EXPECT_EQ(p.firstDifference(decodeView(v)), "") << chunk;
  }
  // Unaligned source address.
  std::vector<std::uint8_t> shifted(data.size() + 3);
  std::memcpy(shifted.data() + 3, data.data(), data.size());
  BWView u = makeView(data, p, one);
  u.source = reinterpret_cast<std::uintptr_t>(shifted.data() + 3);
  EXPECT_EQ(p.firstDifference(decodeView(u)), "");
  // Bit-reversed memory source.
  auto lsb = encodeOurs(p, BWCompT6, 1);
  BWView r = makeView(lsb, p, one);
  r.fillOrder = 1;
  EXPECT_EQ(p.firstDifference(decodeView(r)), "");
}

TEST(BilevelBand, MemorySourcesAreReadOnlyWithinTheirBounds) {
  const Page p = textPage(800, 300, 55);
  const auto data = encodeOurs(p, BWCompT6);
  // Exactly the coded bytes in an allocation of their own: a read past it
  // shows in the sanitizer build, and the page still decodes.
  std::vector<std::uint8_t> exact(data);
  BWView v = makeView(exact, p, {2048, 2048, 0, 0, 0, 0, 800, 300});
  EXPECT_EQ(p.firstDifference(decodeView(v)), "");
  // Without a byte count a memory source is refused.
  BWView n = makeView(exact, p, {2048, 2048, 0, 0, 0, 0, 800, 300});
  n.control = BWViewInit;
  EXPECT_EQ(BWDecompBand(&n), BWBandFailed);
}

TEST(BilevelBand, InitialisationRefusals) {
  const Page p = textPage(200, 100, 56);
  const auto data = encodeOurs(p, BWCompT6);
  struct Case {
    const char* name;
    void (*change)(BWView&);
  };
  const Case cases[] = {
      {"width not a multiple of 8", [](BWView& v) { v.viewWidth = 100; }},
      {"zero width", [](BWView& v) { v.imageWidth = 0; }},
      {"zero height", [](BWView& v) { v.imageHeight = 0; }},
      {"zero view height", [](BWView& v) { v.viewHeight = 0; }},
      {"rotated, under 8 rows", [](BWView& v) { v.rotation = 1; v.viewHeight = 7; }},
      {"compression 12", [](BWView& v) { v.compression = 12; }},
      {"zoomX 16 x 2048", [](BWView& v) { v.zoomX = 16 * 2048; }},
      {"zoomX 0", [](BWView& v) { v.zoomX = 0; }},
      {"zoomY 0", [](BWView& v) { v.zoomY = 0; }},
      {"chunk 0", [](BWView& v) { v.chunkSize = 0; v.control |= BWViewChunkSet; }},
      {"chunk 16385", [](BWView& v) { v.chunkSize = 16385; v.control |= BWViewChunkSet; }},
      {"image wider than 128000", [](BWView& v) { v.imageWidth = 128001; }},
      {"origin below the image, unclamped",
       [](BWView& v) { v.originY = 100; v.control |= BWViewNoClamp; }},
      {"nothing to read", [](BWView& v) { v.bytesLeft = 0; }},
      {"rotation 4", [](BWView& v) { v.rotation = 4; }},
  };
  for (const auto& c : cases) {
    BWView v = makeView(data, p, {2048, 2048, 0, 0, 0, 0, 200, 100});
    c.change(v);
    EXPECT_EQ(BWDecompBand(&v), BWBandFailed) << c.name;
    EXPECT_EQ(v.band, nullptr) << c.name;
    EXPECT_EQ(v.input, nullptr) << c.name;
  }
  // A rotated view 605 high is decoded as 600 high.
  BWView v = makeView(data, p, {2048, 2048, 0, 0, 1, 0, 200, 605});
  ASSERT_EQ(BWDecompInit(&v), 0);
  EXPECT_EQ(v.viewHeight, 600u);
  EXPECT_EQ(v.outWidth, 600u);
  EXPECT_EQ(v.bandCapacity, 96u);  // 8192 / 75 rounded down to 16s
  BWDecompFree(&v);
}

#if defined(__SANITIZE_ADDRESS__)
#define QUOR_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// Memory that runs out part way through the view's start: whichever of its
// buffers could not be had, the start fails with 8 and releases each of
// the others once. Each budget runs in a fresh process of this program
// (a forked child would inherit the free memory the tests before it left
// in the heap, which serves the view's buffers without asking for more)
// whose address space ends a little further on, large blocks mapped on
// their own, so that every buffer in turn is the one refused.
#ifndef QUOR_TEST_ADDRESS_SANITIZER
namespace {

constexpr const char* kBudgetVariable = "QUOR_TEST_BAND_BUDGET";

// One budget's start: 0 it started, 1 it was refused and left nothing
// behind, 2 it was refused and left a buffer.
int StartWithinBudget(int step) {
  const std::vector<std::uint8_t> data(64, 0);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                       static_cast<rlim_t>(step) * 128 * 1024;
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(data.data());
  v.bytesLeft = static_cast<std::int32_t>(data.size());
  v.control = BWViewInit | BWViewBytesLeftSet | BWViewNoClamp;
  v.compression = BWCompT6;
  v.imageWidth = 128000;
  v.imageHeight = 8;
  v.viewWidth = 128000;
  v.viewHeight = 16;
  v.zoomX = v.zoomY = 2048;
  v.rotation = 2;
  v.renderFlags = BWRenderBlackIsZero;
  const int result = BWDecompInit(&v);
  const bool clean = result == BWBandFailed ? v.band == nullptr && v.curChanges == nullptr &&
                                                  v.refChanges == nullptr && v.turnedChanges == nullptr
                                            : result == 0;
  if (result == 0) BWDecompFree(&v);
  return !clean ? 2 : result == BWBandFailed ? 1 : 0;
}

// The program started for one budget does that and nothing else.
[[maybe_unused]] const bool kBudgetRun = [] {
  if (const char* step = std::getenv(kBudgetVariable)) _exit(StartWithinBudget(std::atoi(step)));
  return false;
}();

}  // namespace
#endif

TEST(BilevelBand, MemoryRunningOutAtTheStartReleasesEachBufferOnce) {
#ifdef QUOR_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "skipped: the address sanitizer reserves the address space a limit would cut";
#else
  int refused = 0;
  for (int step = 0; step < 48; ++step) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv(kBudgetVariable, std::to_string(step).c_str(), 1);
      execl("/proc/self/exe", "bilevel_tests", static_cast<char*>(nullptr));
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "budget " << step << ": the child ended on signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 3) << "the test program could not be started again";
    ASSERT_NE(WEXITSTATUS(status), 2) << "budget " << step;
    refused += WEXITSTATUS(status) == 1;
  }
  EXPECT_GT(refused, 0);   // the budgets reached into the start
#endif
}

TEST(BilevelBand, LastBandStaysInsideTheView) {
  // 35 image rows in a view 40 high: the padding to 16 rows stops at 40.
  const Page p = textPage(96, 35, 57);
  const auto data = encodeOurs(p, BWCompT6);
  for (unsigned rot : {0u, 1u, 2u, 3u}) {
    BWView v = makeView(data, p, {2048, 2048, 0, 0, rot, 1, rot & 1 ? 40u : 96u, rot & 1 ? 96u : 40u});
    decodeView(v);  // checks every band rectangle
  }
}

// Runs ORed into a row that already holds pixels, against one pixel at a
// time: runs within a byte, within a 64-bit word and over several, at
// the row's end whatever its width, a first run from left of the row and
// a last one past its end, and nothing written past the row's bytes.
// The terminators end the list; a run of 0 draws nothing.
// Lists as the decoders give them (in order, runs short and long, runs of
// 0, a run reaching the width or past it), as scaled views give them (runs that
// touch or overlap), and out of order, at widths either side of word and
// buffer bounds.
TEST(BilevelBand, OrRunsMatchesPixelByPixel) {
  std::mt19937 rng(5);
  for (int width : {1, 7, 8, 9, 63, 64, 65, 127, 129, 200, 1728, 16384, 16385, 20000}) {
    for (int trial = 0; trial < 48; ++trial) {
      const int maxRun = trial % 4 == 0 ? 3 : trial % 4 == 1 ? 20 : trial % 4 == 2 ? 90 : 400;
      const int order = trial / 4 % 3;  // 0 in order, 1 overlapping, 2 some out of order
      std::vector<std::int32_t> list;
      int at = trial % 5 == 0 ? -3 : static_cast<int>(rng() % 4);
      while (at < width) {
        // Runs of 0, as a Group 4 row keeps them for the row below.
        if (trial % 3 == 2 && at > 0 && rng() % 4 == 0) {
          list.push_back(at);
          list.push_back(at);
        }
        int start = at;
        if (order == 1 && !list.empty() && rng() % 3 == 0) start = list.back() - static_cast<int>(rng() % 10);
        if (order == 2 && !list.empty() && rng() % 5 == 0) start = static_cast<int>(rng() % static_cast<unsigned>(std::max(at, 0) + 1));
        list.push_back(start);
        at = std::max(at, start) + 1 + static_cast<int>(rng() % maxRun);
        list.push_back(trial % 7 == 0 && at >= width ? width + 5 : std::min(at, width));
        at += 1 + static_cast<int>(rng() % maxRun);
      }
      for (int i = 0; i < 7; ++i) list.push_back(width);
      const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
      std::vector<std::uint8_t> row(rowBytes + 16), expect;
      for (std::size_t i = 0; i < rowBytes; ++i) row[i] = trial % 2 ? 0 : static_cast<std::uint8_t>(rng() & rng());
      for (std::size_t i = rowBytes; i < row.size(); ++i) row[i] = 0x5A;
      expect = row;
      for (std::size_t k = 0; list[k] < width; k += 2) {
        const int s = std::max(list[k], 0), e = std::min(list[k + 1], width);
        if (e <= s) continue;   // a run of 0, or one left of the row, draws nothing
        for (int x = s; x < e; ++x)
          expect[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      }
      BWOrRuns(row.data(), list.data(), width);
      ASSERT_EQ(row, expect) << "width " << width << " trial " << trial;
    }
  }
}

// A row in run form turned round: white rows, black rows, rows that start
// black or white and end either way.
TEST(BilevelBand, RowsInRunFormTurnRound) {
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
    BWInvertChanges(c.list.data(), 10, out.data());
    out.resize(c.turned.size());
    EXPECT_EQ(out, c.turned);
  }
}

TEST(BilevelBand, Rotation) {
  BWView v{};
  v.outWidth = 24;
  v.bandRows = 16;
  const Page src = noisePage(24, 16, 0.5, 58);
  const std::size_t bytes = src.bits.size();
  std::vector<std::uint8_t> a(bytes), b(bytes);
  // A quarter turn each way is the identity.
  v.rotation = 1;
  BWRotateBand(&v, src.bits.data(), a.data(), bytes);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(src.get(x, y), (a[x * 2 + (15 - y) / 8] >> (7 - (15 - y) % 8)) & 1);
  v.rotation = 3;
  v.outWidth = 16;
  v.bandRows = 24;
  BWRotateBand(&v, a.data(), b.data(), bytes);
  EXPECT_EQ(b, src.bits);
  // A half turn is the bytes reversed, each with its bits reversed.
  v.rotation = 2;
  BWRotateBand(&v, src.bits.data(), a.data(), bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    std::uint8_t r = src.bits[bytes - 1 - i];
    BWReverseBits(&r, 1);
    ASSERT_EQ(a[i], r);
  }
  // Any other rotation leaves the destination alone.
  std::vector<std::uint8_t> untouched(bytes, 0x5A);
  v.rotation = 5;
  BWRotateBand(&v, src.bits.data(), untouched.data(), bytes);
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(bytes, 0x5A));
}

TEST(BilevelBand, StripTableInput) {
  // Two strips of 40 rows, each coded on its own, in memory.
  const Page p = textPage(320, 80, 59);
  Page s0(320, 40), s1(320, 40);
  std::memcpy(s0.bits.data(), p.bits.data(), s0.bits.size());
  std::memcpy(s1.bits.data(), p.bits.data() + s0.bits.size(), s1.bits.size());
  const auto d0 = encodeOurs(s0, BWCompT6), d1 = encodeOurs(s1, BWCompT6);
  const std::uintptr_t offsets[] = {reinterpret_cast<std::uintptr_t>(d0.data()),
                                    reinterpret_cast<std::uintptr_t>(d1.data())};
  const std::uint32_t counts[] = {static_cast<std::uint32_t>(d0.size()),
                                  static_cast<std::uint32_t>(d1.size())};
  for (unsigned originY : {0u, 17u, 40u, 41u}) {
    BWStripTable t{40, 1, 0, 0, offsets, counts, 1, 0};
    BWView v{};
    v.fd = -1;
    v.source = reinterpret_cast<std::uintptr_t>(&t);
    v.imageWidth = 320;
    v.imageHeight = 80;
    v.viewWidth = 320;
    v.viewHeight = 80 - originY;
    v.zoomX = v.zoomY = 2048;
    v.originY = originY;
    v.compression = BWCompT6 | BWCompStripTable;
    v.control = BWViewInit;
    const Page got = decodeView(v);
    for (int y = 0; y < static_cast<int>(80 - originY); ++y)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(got.get(x, y), p.get(x, y + static_cast<int>(originY))) << originY << " " << x << "," << y;
  }
}

// View geometry.
BWView geometry(unsigned w, unsigned h, unsigned vw, unsigned vh) {
  BWView v{};
  v.imageWidth = w;
  v.imageHeight = h;
  v.viewWidth = vw;
  v.viewHeight = vh;
  v.imageResX = v.imageResY = 200;
  v.displayResX = v.displayResY = 100;
  v.zoomX = v.zoomY = 2048;
  return v;
}

TEST(BilevelViewGeometry, FitZoomAndResolutions) {
  BWView v = geometry(1728, 2200, 400, 600);
  BWViewFitImage(&v);
  EXPECT_EQ(v.zoomX, 474);
  EXPECT_EQ(v.zoomY, 474);
  EXPECT_EQ(v.visibleWidth, 1728u);
  EXPECT_EQ(v.visibleHeight, 2200u);

  // A rectangle 16 pixels wide: 1:1, origin untouched.
  v.originX = 5;
  v.originY = 6;
  BWViewZoomRect(&v, 100, 100, 116, 300);
  EXPECT_EQ(v.zoomX, 2048);
  EXPECT_EQ(v.zoomY, 2048);
  EXPECT_EQ(v.originX, 5u);

  // 3 x 200 dpi is taken as 100 x 100.
  BWView r = geometry(1000, 1000, 400, 400);
  r.imageResX = 3;
  BWViewZoomRect(&r, 0, 0, 800, 400);
  EXPECT_EQ(r.imageResX, 100u);
  EXPECT_EQ(r.imageResY, 100u);
  EXPECT_EQ(r.zoomX, 1024);
  EXPECT_EQ(r.zoomY, 1024);  // the taller axis is brought down to match

  // Stretching keeps both axes' own zooms.
  BWView s = geometry(1000, 1000, 400, 400);
  BWViewStretchRect(&s, 0, 0, 800, 400);
  EXPECT_EQ(s.zoomX, 1024);
  EXPECT_EQ(s.zoomY, 2048);
}

TEST(BilevelViewGeometry, PointsPanAndScroll) {
  BWView v = geometry(1728, 2200, 400, 600);
  v.zoomX = v.zoomY = 1024;
  v.originX = 100;
  v.originY = 200;
  v.rotation = 1;
  int ix = 0, iy = 0;
  BWViewPointToImage(&v, 400, 0, &ix, &iy);
  EXPECT_EQ(ix, 100);
  EXPECT_EQ(iy, 200);
  // Image to point and back, every rotation.
  for (unsigned rot = 0; rot < 4; ++rot) {
    v.rotation = rot;
    int px = 0, py = 0, bx = 0, by = 0;
    BWViewImageToPoint(&v, 300, 500, &px, &py);
    BWViewPointToImage(&v, px, py, &bx, &by);
    EXPECT_NEAR(bx, 300, 2) << rot;
    EXPECT_NEAR(by, 500, 2) << rot;
  }
  // Points outside the image are clamped into it.
  v.rotation = 0;
  BWViewPointToImage(&v, -5000, 100000, &ix, &iy);
  EXPECT_EQ(ix, 0);
  EXPECT_EQ(iy, 2199);

  // Panning past the right edge stops with the view on the last column.
  BWView p = geometry(1728, 2200, 400, 600);
  BWViewClamp(&p);
  BWViewPan(&p, 100000, 0);
  EXPECT_EQ(p.originX + p.visibleWidth, 1728u);
  BWViewScroll(&p, -100000, 0);
  EXPECT_EQ(p.originX, 0u);
  BWViewScroll(&p, 10, 20);
  EXPECT_EQ(p.originX, 10u);
  EXPECT_EQ(p.originY, 20u);
}

TEST(BilevelViewGeometry, ZoomByKeepsTheCentre) {
  BWView v = geometry(2000, 2000, 400, 400);
  v.originX = v.originY = 800;
  BWViewClamp(&v);
  EXPECT_EQ(v.visibleWidth, 400u);
  BWViewZoomBy(&v, 1024);  // half size: twice the extent
  EXPECT_EQ(v.zoomX, 1024);
  EXPECT_EQ(v.visibleWidth, 800u);
  EXPECT_EQ(v.originX, 600u);  // centre 1000 kept
  BWViewZoomBy(&v, 1);         // clamped at 16
  EXPECT_EQ(v.zoomX, 16);
  EXPECT_EQ(v.originX, 0u);
}

}  // namespace
}  // namespace bwtest
