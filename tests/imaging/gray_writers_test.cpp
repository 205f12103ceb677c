// The gray and colour writers and the raw-image conversions, checked with
// netpbm and libtiff as independent readers.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "core/param_ids.h"
#include "core/param_store.h"
#include "imaging/image_files.h"
#include "imaging/gray_writers.h"
#include "imaging_support.h"
#include "vector_levels.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/testing/sandbox.h"

using imaging_test::AsRaw;
using imaging_test::ReadHostFile;
using imaging_test::RunTool;

namespace {

// The files' settings: the JPEG quality the parameter has by default.
const ImageFileSettings kFiles{};

std::vector<std::uint8_t> Raw(int w, int h, int bits, int dpi, std::uint8_t (*px)(int x, int y, int c)) {
  std::size_t row = RawRowBytes(w, bits);
  std::vector<std::uint8_t> b(kRawImageHeader + row * h, 0);
  RawImage* r = AsRaw(b);
  *r = RawImage{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), static_cast<std::int16_t>(bits),
                static_cast<std::int16_t>(dpi)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = RawRows(r) + y * row;
      switch (bits) {
        case 1: if (px(x, y, 0)) p[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); break;
        case 4: p[x / 2] |= static_cast<std::uint8_t>((px(x, y, 0) & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: p[x] = px(x, y, 0); break;
        default: for (int c = 0; c < 3; ++c) p[3 * x + c] = px(x, y, c); break;
      }
    }
  return b;
}

std::uint8_t Pattern(int x, int y, int c) { return static_cast<std::uint8_t>((x * 37 + y * 11 + c * 71) & 0xFF); }
// Levels with no pattern a row step could follow.
std::uint8_t Noise(int x, int y, int) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return static_cast<std::uint8_t>(v >> 24 ^ v >> 8);
}
std::uint8_t Nibbles(int x, int y, int) { return static_cast<std::uint8_t>((x + 3 * y) & 15); }
std::uint8_t Checker(int x, int y, int) { return static_cast<std::uint8_t>((x + y) & 1); }
std::uint8_t Smooth8(int x, int y, int) { return static_cast<std::uint8_t>(60 + 9 * x + 5 * y); }
std::uint8_t SmoothNibbles(int x, int y, int) { return static_cast<std::uint8_t>(3 + x / 2 + y / 2); }

// The mean absolute difference between a decoded JPEG (djpeg) and the
// source levels, over every sample.
double JpegError(const std::string& host, const std::vector<std::uint8_t>& want, int* width, int* height,
                 double* psnr = nullptr) {
  std::string out = RunTool("djpeg -pnm '" + host + "' 2>/dev/null");
  // Binary P5 or P6: magic, width, height, 255, then the samples.
  int w = 0, h = 0, maxval = 0, channels = out.rfind("P6", 0) == 0 ? 3 : 1;
  std::size_t pos = 2;
  auto next = [&]() {
    while (pos < out.size() && std::isspace(static_cast<unsigned char>(out[pos]))) ++pos;
    int v = 0;
    while (pos < out.size() && std::isdigit(static_cast<unsigned char>(out[pos]))) v = v * 10 + (out[pos++] - '0');
    return v;
  };
  w = next();
  h = next();
  maxval = next();
  ++pos;
  *width = w;
  *height = h;
  if (maxval != 255 || out.size() < pos + want.size() || static_cast<std::size_t>(w) * h * channels != want.size())
    return 1e9;
  double sum = 0, squares = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const int e = static_cast<int>(static_cast<unsigned char>(out[pos + i])) - static_cast<int>(want[i]);
    sum += std::abs(e);
    squares += static_cast<double>(e) * e;
  }
  if (psnr) *psnr = squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(want.size()) / squares);
  return sum / static_cast<double>(want.size());
}

std::uint8_t Smooth(int x, int y, int c) { return static_cast<std::uint8_t>(40 + x * 2 + y + c * 30); }


// The pixels netpbm reads from a file, one value per pixel: gray files
// (which netpbm makes of gray tables) as their level, colour files as
// 0xRRGGBB, bitmaps as 1 for black.
std::vector<int> PnmValues(const std::string& host) {
  std::string out = RunTool("bmptopnm '" + host + "' 2>/dev/null | pnmtoplainpnm");
  std::vector<std::string> tokens;
  std::string tok;
  bool comment = false;
  for (char c : out) {
    if (comment) {
      comment = c != '\n';
      continue;
    }
    if (c == '#') comment = true;
    else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (!tok.empty()) tokens.push_back(tok), tok.clear();
    } else tok += c;
  }
  if (!tok.empty()) tokens.push_back(tok);
  std::vector<int> v;
  if (tokens.size() < 3) return v;
  const std::string magic = tokens[0];
  std::size_t at = magic == "P1" ? 3 : 4;
  if (magic == "P1") {
    for (std::size_t k = at; k < tokens.size(); ++k)
      for (char c : tokens[k]) v.push_back(c - '0');
  } else if (magic == "P2") {
    for (std::size_t k = at; k < tokens.size(); ++k) v.push_back(std::stoi(tokens[k]));
  } else {
    for (std::size_t k = at; k + 2 < tokens.size(); k += 3)
      v.push_back((std::stoi(tokens[k]) << 16) | (std::stoi(tokens[k + 1]) << 8) | std::stoi(tokens[k + 2]));
  }
  return v;
}

class GrayWriters : public ::testing::Test {
 protected:
  void TearDown() override { funcResetParamStore(); }
  plat::testing::Sandbox box;
};

TEST_F(GrayWriters, BmpFilesOfEveryDepthReadBackByNetpbm) {
  auto bw = Raw(10, 2, 1, 200, &Checker);
  ASSERT_EQ(funcCompressImageBMP("one.bmp", AsRaw(bw), 0), 1);
  std::string one = box.readFile("one.bmp");
  ASSERT_EQ(one.size(), 70u) << "62 header and table bytes and two rows of 4";
  EXPECT_EQ(static_cast<unsigned char>(one[54]), 255u) << "colour 0 is white";
  EXPECT_EQ(static_cast<unsigned char>(one[58]), 0u) << "colour 1 is black";
  std::vector<int> v = PnmValues(box.hostPath("one.bmp"));
  ASSERT_EQ(v.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(v[i], Checker(i % 10, i / 10, 0)) << i;   // PBM: 1 = black

  auto g8 = Raw(13, 5, 8, 240, &Pattern);
  ASSERT_EQ(funcCompressImageBMP("g8.bmp", AsRaw(g8), 0), 1);
  v = PnmValues(box.hostPath("g8.bmp"));
  ASSERT_EQ(v.size(), 65u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(v[i], Pattern(i % 13, i / 13, 0)) << i;
  std::string g8f = box.readFile("g8.bmp");
  EXPECT_EQ(static_cast<unsigned char>(g8f[38]) | (static_cast<unsigned char>(g8f[39]) << 8), 9448) << "240 dpi";

  auto g4 = Raw(7, 3, 4, 300, &Nibbles);
  ASSERT_EQ(funcCompressImageBMP("g4.bmp", AsRaw(g4), 0), 1);
  v = PnmValues(box.hostPath("g4.bmp"));
  ASSERT_EQ(v.size(), 21u);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(v[i], Nibbles(i % 7, i / 7, 0) * 17) << i;

  auto c24 = Raw(9, 4, 24, 200, &Pattern);
  ASSERT_EQ(funcCompressImageBMP("c24.bmp", AsRaw(c24), 0), 1);
  v = PnmValues(box.hostPath("c24.bmp"));
  ASSERT_EQ(v.size(), 36u);
  for (int i = 0; i < 36; ++i)
    EXPECT_EQ(v[i], (Pattern(i % 9, i / 9, 0) << 16) | (Pattern(i % 9, i / 9, 1) << 8) | Pattern(i % 9, i / 9, 2)) << i;

  EXPECT_EQ(funcCompressImageBMP("x.bmp", nullptr, 0), -555);
  auto bad = Raw(4, 4, 8, 200, &Pattern);
  AsRaw(bad)->bitsPerPixel = 16;
  EXPECT_EQ(funcCompressImageBMP("x.bmp", AsRaw(bad), 0), -555);
  EXPECT_EQ(funcCompressImageBMP("no\\such\\dir\\x.bmp", AsRaw(g8), 0), -105);
}

TEST_F(GrayWriters, PackedBitmapRowsAreWrittenAsStoredWithTheirMark) {
  std::vector<std::uint8_t> table(16 * 4), rows(3 * 4);
  for (int i = 0; i < 16; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<std::uint8_t>(i * 17);
  for (int i = 0; i < 12; ++i) rows[i] = static_cast<std::uint8_t>(0x10 * (i % 16) + i % 16);
  ASSERT_EQ(funcWriteDIBBMPImage(rows.data(), table.data(), "dib.bmp", 6, 3, 4, 4, 200, 300), 1);
  std::string f = box.readFile("dib.bmp");
  ASSERT_EQ(f.size(), 54u + 64 + 12);
  EXPECT_EQ(f[6], 48);
  EXPECT_EQ(f[8], 48);
  EXPECT_EQ(static_cast<unsigned char>(f[42]) | (static_cast<unsigned char>(f[43]) << 8), 11811) << "300 dpi";
  EXPECT_EQ(f.substr(54 + 64), std::string(rows.begin(), rows.end()));
  EXPECT_EQ(PnmValues(box.hostPath("dib.bmp")).size(), 18u);
}

TEST_F(GrayWriters, GrayCompressionChoosesItsWriter) {
  auto g8 = Raw(20, 10, 8, 200, &Pattern);
  // Format 3: our own BMP writer.
  ASSERT_EQ(funcWriteGrayFile("own.bmp", AsRaw(g8), 3, kFiles), 1);
  // Any other format with an 8-bit image on a descriptor: the codec's BMP
  // writer.
  {
    plat::StagedFile codec("codec.bmp", plat::StagedFile::kOutput);
    ASSERT_EQ(funcCompressImageGray(codec.fd(), 5, AsRaw(g8), 75), 1);
    ASSERT_TRUE(codec.Commit());
  }
  for (const char* name : {"own.bmp", "codec.bmp"}) {
    std::vector<int> v = PnmValues(box.hostPath(name));
    ASSERT_EQ(v.size(), 200u) << name;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(v[i], Pattern(i % 20, i / 20, 0)) << name << " " << i;
  }
  // By name, an image or a format the call does not take is refused
  // before anything is written: a file of that name keeps its bytes, and
  // no file is made where there was none.
  auto bw = Raw(8, 8, 1, 200, &Checker);
  box.writeFile("kept.bmp", "kept");
  struct Refusal {
    const char* file;
    std::vector<std::uint8_t>* image;
    int format;
  } refusals[] = {{"bw.bmp", &bw, 3},     {"kept.bmp", &bw, 3},      {"f.bmp", &g8, -1}, {"f.bmp", &g8, 2},
                  {"f.bmp", &g8, 5},      {"kept.bmp", &g8, 99},     {"f.bmp", &g8, INT_MIN}};
  for (const Refusal& r : refusals) {
    EXPECT_EQ(funcWriteGrayFile(r.file, AsRaw(*r.image), r.format, kFiles), -104) << r.file << " " << r.format;
  }
  EXPECT_EQ(funcWriteGrayFile("f.bmp", nullptr, 3, kFiles), -104);
  EXPECT_FALSE(box.exists("bw.bmp"));
  EXPECT_FALSE(box.exists("f.bmp"));
  EXPECT_EQ(box.readFile("kept.bmp"), "kept");
  EXPECT_EQ(funcWriteGrayFile(nullptr, AsRaw(g8), 3, kFiles), -103);
}

TEST_F(GrayWriters, MemoryImagesStayInsideTheirBlock) {
  auto g8 = Raw(16, 8, 8, 200, &Pattern);
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 16 * 8 + 4096);
  auto* at = static_cast<std::uint8_t*>(win::GlobalLock(h));
  char name[40];
  plat::FormatMemoryName(at, name, sizeof name);
  EXPECT_EQ(funcCompressImageMemGray(name, AsRaw(g8), 3, 75), 0);
  EXPECT_EQ(at[0], 'B');
  EXPECT_EQ(at[1], 'M');
  imaging_test::WriteHostFile(box.hostPath("mem.bmp"), std::string(reinterpret_cast<char*>(at), 16 * 8 + 1078));
  std::vector<int> v = PnmValues(box.hostPath("mem.bmp"));
  ASSERT_EQ(v.size(), 128u);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(v[i], Pattern(i % 16, i / 16, 0)) << i;
  // Not a name of memory, or an address the library does not know.
  EXPECT_EQ(funcCompressImageMemGray("md:123", AsRaw(g8), 3, 75), 1);
  EXPECT_EQ(funcCompressImageMemGray("MD:12", AsRaw(g8), 3, 75), -552);
  auto bw = Raw(8, 8, 1, 200, &Checker);
  EXPECT_EQ(funcCompressImageMemGray(name, AsRaw(bw), 3, 75), -552);
  win::GlobalUnlock(h);
  win::GlobalFree(h);
}

// A block too small for the file's header fails at the codec's start; the
// start gives back what it took (the leak checker of the sanitizer build
// sees any buffer kept), and nothing is written past the block.
TEST_F(GrayWriters, BlockTooSmallForTheHeaderFailsAndKeepsNothing) {
  auto g4 = Raw(16, 8, 4, 200, &Nibbles);
  auto g8 = Raw(16, 8, 8, 200, &Pattern);
  auto c24 = Raw(16, 8, 24, 200, &Pattern);
  constexpr std::size_t kBlock = 32;
  win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, kBlock);
  auto* at = static_cast<std::uint8_t*>(win::GlobalLock(h));
  char name[40];
  plat::FormatMemoryName(at, name, sizeof name);
  struct {
    std::vector<std::uint8_t>* image;
    int format;
  } cases[] = {{&g4, 3}, {&g8, 3}, {&c24, 3}, {&g8, 4}, {&c24, 4}};
  for (const auto& c : cases) {
    for (int round = 0; round < 50; ++round) {
      const int result = funcCompressImageMemGray(name, AsRaw(*c.image), c.format, 75);
      ASSERT_EQ(result, -232) << AsRaw(*c.image)->bitsPerPixel << " bits, format " << c.format;
    }
  }
  win::GlobalUnlock(h);
  win::GlobalFree(h);
}

// What a conversion's target pixel is, by the table of the conversions'
// pixel rules, from the source's levels: the 8-bit value, the 4-bit
// nibble, or 1 for black. Source (sx, sy) is the pixel the target pixel
// comes from: itself at full size, (2x, 2y) at half size.
int RuleTarget(const RawImage* src, int sourceBits, bool half, int targetBits, int x, int y, int threshold) {
  const std::uint8_t* rows = RawRows(src);
  const std::size_t stride = RawRowBytes(src->width, sourceBits);
  const int sx = half ? 2 * x : x, sy = half ? 2 * y : y;
  const std::uint8_t* row = rows + stride * sy;
  if (sourceBits == 8) {
    const int v = row[sx];
    switch (targetBits) {
      case 8: return v;               // unchanged
      case 4: return v >> 4;          // the high nibble (half: pixel 4m, 4m + 2 of the row)
      default: return v <= threshold; // black at or below the threshold
    }
  }
  const int n = (row[sx / 2] >> (sx % 2 ? 0 : 4)) & 15;
  switch (targetBits) {
    case 8: return n * 17;                     // the (kept) pixel's level, white 15 at 255
    case 4: return n;                          // the pixel's nibble (half: the high nibble of byte x)
    default: return n * 16 <= threshold;
  }
}

// Every conversion of the table, (source depth, size, target depth), at
// odd widths, read back from its file by netpbm (BMP) and libtiff (TIFF)
// against the rules; the gray JPEG road near the rule's levels.
TEST_F(GrayWriters, EveryConversionAtOddWidths) {
  struct Row {
    int sourceBits, size, targetBits, format;
  } rows[] = {
      {8, 1, 8, 3}, {8, 1, 4, 3}, {8, 1, 1, 1}, {8, 2, 8, 3}, {8, 2, 4, 3}, {8, 2, 1, 1},
      {4, 1, 8, 3}, {4, 1, 4, 3}, {4, 1, 1, 1}, {4, 2, 8, 3}, {4, 2, 4, 3}, {4, 2, 1, 1},
      {8, 1, 8, 4}, {8, 2, 8, 4}, {4, 1, 8, 4}, {4, 2, 8, 4},
  };
  constexpr int kThreshold = 100;
  for (const Row& r : rows) {
    for (int width : {5, 7, 13}) {
      const int height = 5;
      SCOPED_TRACE(std::to_string(r.sourceBits) + (r.size == 1 ? " full " : " half ") + std::to_string(r.targetBits) +
                   " format " + std::to_string(r.format) + " width " + std::to_string(width));
      // JPEG rows take a smooth picture; the others every level.
      const bool jpeg = r.format == 4;
      auto src = r.sourceBits == 8 ? Raw(width, height, 8, 200, jpeg ? &Smooth8 : &Pattern)
                                   : Raw(width, height, 4, 200, jpeg ? &SmoothNibbles : &Nibbles);
      const std::string name = jpeg ? "conv.jpg" : r.format == 1 ? "conv.tif" : "conv.bmp";
      ASSERT_EQ(funcConvImageToFile(AsRaw(src), kThreshold, r.size, r.targetBits, r.format, name.c_str(), kFiles), 1);
      const int tw = r.size == 2 ? (width + 1) / 2 : width, th = r.size == 2 ? (height + 1) / 2 : height;
      std::vector<int> want;
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
          want.push_back(RuleTarget(AsRaw(src), r.sourceBits, r.size == 2, r.targetBits, x, y, kThreshold));
      if (r.format == 1) {
        const imaging_test::TiffInfo t = imaging_test::ReadTiff(box.hostPath(name));
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.width, static_cast<std::uint32_t>(tw));
        ASSERT_EQ(t.length, static_cast<std::uint32_t>(th));
        EXPECT_FLOAT_EQ(t.xres, r.size == 2 ? 100 : 200);
        const std::size_t rb = (tw + 7) / 8;
        for (int y = 0; y < th; ++y)
          for (int x = 0; x < tw; ++x)
            EXPECT_EQ((t.rows[rb * y + x / 8] >> (7 - x % 8)) & 1, want[y * tw + x]) << x << "," << y;
      } else if (jpeg) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> levels(want.begin(), want.end());
        double psnr = 0;
        JpegError(box.hostPath(name), levels, &w, &h, &psnr);
        EXPECT_GE(psnr, 35.0);
        EXPECT_EQ(w, tw);
        EXPECT_EQ(h, th);
      } else {
        std::vector<int> got = PnmValues(box.hostPath(name));
        // A 4-bit file's levels are its nibbles x 17.
        if (r.targetBits == 4)
          for (int& v : want) v *= 17;
        EXPECT_EQ(got, want);
        const std::string file = box.readFile(name);
        EXPECT_EQ(static_cast<unsigned char>(file[38]) | (static_cast<unsigned char>(file[39]) << 8),
                  r.size == 2 ? 3937 : 7874)
            << "the resolution, halved at half size";
      }
    }
  }
}

// Full-size 1-bit rows long enough for the vector steps (and the widths
// around their ends), with the AVX2 kernel and with its SSE2 twin: into
// memory against the rule pixel by pixel, and one file read back by
// libtiff.
TEST_F(GrayWriters, OneBitRowsOfEveryWidthOnBothVectorLevels) {
  imaging_test::OnBothVectorLevels([&](bool avx2) {
    SCOPED_TRACE(avx2 ? "AVX2" : "SSE2");
    for (int bits : {8, 4}) {
      for (int width : {1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 70, 130}) {
        auto src = Raw(width, 3, bits, 200, &Noise);
        const RawImage* image = AsRaw(src);
        for (int threshold : {-1, 0, 15, 16, 127, 128, 240, 255, 256}) {
          SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width) + ", threshold " +
                       std::to_string(threshold));
          const std::size_t rb = (static_cast<std::size_t>(width) + 7) / 8;
          std::vector<std::uint8_t> out(kRawImageHeader + 3 * rb, 0xCC), want(3 * rb, 0);
          const std::size_t srb = RawRowBytes(width, bits);
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
              const std::uint8_t* row = RawRows(image) + y * srb;
              const int level = bits == 8 ? row[x] : ((row[x / 2] >> (x % 2 ? 0 : 4)) & 15) * 16;
              if (level <= threshold) want[y * rb + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
          ASSERT_EQ(funcConvImageToBW(image, threshold, AsRaw(out), out.size()), 0);
          EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + kRawImageHeader, out.end()), want);
        }
      }
    }
    auto wide = Raw(77, 4, 8, 200, &Noise);
    ASSERT_EQ(funcConvImageToFile(AsRaw(wide), 100, 1, 1, 1, "wide.tif", kFiles), 1);
    const imaging_test::TiffInfo t = imaging_test::ReadTiff(box.hostPath("wide.tif"));
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.width, 77u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 77; ++x)
        EXPECT_EQ((t.rows[10 * y + x / 8] >> (7 - x % 8)) & 1, RawRows(AsRaw(wide))[77 * y + x] <= 100 ? 1 : 0)
            << x << "," << y;
  });
}

// The conversions' pixel rules, read back from the BMP and TIFF files.
TEST_F(GrayWriters, ConversionsFollowTheirPixelRules) {
  auto g8 = Raw(5, 5, 8, 200, &Pattern);
  EXPECT_EQ(funcConvImageToFile(AsRaw(g8), 0, 1, 0, 1, nullptr, kFiles), 1) << "bits 0 writes nothing";
  EXPECT_EQ(funcConvImageToFile(AsRaw(g8), 0, 3, 8, 3, "x.bmp", kFiles), -552);
  EXPECT_EQ(funcConvImageToFile(AsRaw(g8), 0, 1, 4, 4, "x.jpg", kFiles), -552);
  EXPECT_EQ(funcConvImageToFile(AsRaw(g8), 0, 1, 1, 3, "x.bmp", kFiles), -552);
  EXPECT_FALSE(box.exists("x.bmp"));
  auto c24 = Raw(5, 5, 24, 200, &Pattern);
  EXPECT_EQ(funcConvImageToFile(AsRaw(c24), 0, 1, 8, 3, "x.bmp", kFiles), -552);

  // Half size of 5 x 5 at 200 dpi: 3 x 3 at 100 dpi from rows and columns 0, 2, 4.
  ASSERT_EQ(funcConvImageToFile(AsRaw(g8), 0, 2, 8, 3, "half.bmp", kFiles), 1);
  std::vector<int> v = PnmValues(box.hostPath("half.bmp"));
  ASSERT_EQ(v.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(v[i], Pattern(2 * (i % 3), 2 * (i / 3), 0)) << i;
  std::string half = box.readFile("half.bmp");
  EXPECT_EQ(static_cast<unsigned char>(half[38]) | (static_cast<unsigned char>(half[39]) << 8), 3937) << "100 dpi";

  // 8-bit to 4-bit at full size: levels lose their low nibble.
  ASSERT_EQ(funcConvImageToFile(AsRaw(g8), 0, 1, 4, 3, "four.bmp", kFiles), 1);
  v = PnmValues(box.hostPath("four.bmp"));
  ASSERT_EQ(v.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(v[i], (Pattern(i % 5, i / 5, 0) >> 4) * 17) << i;

  // 1 bit: black where the level is at most the threshold, width 13.
  auto wide = Raw(13, 4, 8, 200, &Pattern);
  for (int threshold : {0, 100, 255}) {
    ASSERT_EQ(funcConvImageToFile(AsRaw(wide), threshold, 1, 1, 1, "bw.tif", kFiles), 1);
    imaging_test::TiffInfo t = imaging_test::ReadTiff(box.hostPath("bw.tif"));
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.width, 13u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 13; ++x) {
        bool black = (t.rows[y * 2 + x / 8] >> (7 - x % 8)) & 1;
        EXPECT_EQ(black, Pattern(x, y, 0) <= threshold) << threshold << " " << x << "," << y;
      }
  }

  // 4-bit half to 8-bit: the kept pixel's level, not the byte that holds
  // it and its neighbour (0x5A: pixels 5 and 10, 0xC3: 12 and 3).
  std::vector<std::uint8_t> g4(kRawImageHeader + 2 * 2, 0);
  *AsRaw(g4) = RawImage{4, 2, 4, 200};
  RawRows(AsRaw(g4))[0] = 0x5A;
  RawRows(AsRaw(g4))[1] = 0xC3;
  ASSERT_EQ(funcConvImageToFile(AsRaw(g4), 0, 2, 8, 3, "bytes.bmp", kFiles), 1);
  v = PnmValues(box.hostPath("bytes.bmp"));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 5 * 17);
  EXPECT_EQ(v[1], 12 * 17);
}

// A 4-bit pixel n is gray 17 x n on every road that widens it to 8 bits, as
// netpbm widens a 4-bit gray map (maxval 15) to 8 bits: funcConvImageToFile
// at full and half size to BMP (read back by netpbm, exactly) and to gray
// JPEG, and the gray JPEG writers to a file and into memory (decoded by
// djpeg, within the transform's error: the pages are flat 8 x 8 blocks as
// written).
TEST_F(GrayWriters, FourBitLevelsAreSeventeenTimesTheNibble) {
  struct Size {
    int w, h;
  } sizes[] = {{1, 1}, {7, 1}, {7, 5}, {9, 9}, {1700, 3}, {4001, 2}, {227, 149}};
  // netpbm's 8-bit levels of a 4-bit image at full size.
  auto widened = [&](const RawImage* image) {
    std::string pgm = "P5\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n15\n";
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x)
        pgm += static_cast<char>((RawRows(image)[y * RawRowBytes(image->width, 4) + x / 2] >> (x % 2 ? 0 : 4)) & 15);
    box.writeFile("nibbles.pgm", pgm);
    const std::string plain = RunTool("pamdepth 255 '" + box.hostPath("nibbles.pgm") + "' | pnmtoplainpnm");
    std::vector<int> v;
    std::size_t at = 0;
    for (int skip = 0; skip < 4; ++skip) at = plain.find_first_of(" \n", plain.find_first_not_of(" \n", at));
    for (int level; at != std::string::npos && std::sscanf(plain.c_str() + at, "%d", &level) == 1;) {
      v.push_back(level);
      at = plain.find_first_of(" \n", plain.find_first_not_of(" \n", at));
    }
    return v;
  };
  // The pixels of the even rows and columns, as half size keeps them.
  auto kept = [](const std::vector<int>& full, int w, int h) {
    std::vector<int> v;
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2) v.push_back(full[static_cast<std::size_t>(y) * w + x]);
    return v;
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    auto noise = Raw(s.w, s.h, 4, 200, &Noise);
    const std::vector<int> full = widened(AsRaw(noise));
    ASSERT_EQ(full.size(), static_cast<std::size_t>(s.w) * s.h);
    ASSERT_EQ(funcConvImageToFile(AsRaw(noise), 0, 1, 8, 3, "full.bmp", kFiles), 1);
    EXPECT_EQ(PnmValues(box.hostPath("full.bmp")), full);
    ASSERT_EQ(funcConvImageToFile(AsRaw(noise), 0, 2, 8, 3, "half.bmp", kFiles), 1);
    EXPECT_EQ(PnmValues(box.hostPath("half.bmp")), kept(full, s.w, s.h));

    // Flat blocks of 8 x 8 as each JPEG is written (16 x 16 in the source
    // of a half-size one).
    for (int step : {8, 16}) {
      static int side;   // Raw takes a plain function
      side = step;
      auto src = Raw(s.w, s.h, 4, 200,
                     [](int x, int y, int) { return static_cast<std::uint8_t>((x / side + 5 * (y / side)) % 16); });
      const bool half = step == 16;
      const std::vector<int> levels = half ? kept(widened(AsRaw(src)), s.w, s.h) : widened(AsRaw(src));
      const std::vector<std::uint8_t> want(levels.begin(), levels.end());
      int w = 0, h = 0;
      ASSERT_EQ(funcConvImageToFile(AsRaw(src), 0, half ? 2 : 1, 8, 4, "conv.jpg", kFiles), 1);
      EXPECT_LT(JpegError(box.hostPath("conv.jpg"), want, &w, &h), 1.0) << (half ? "half" : "full");
      if (half) continue;
      ASSERT_EQ(funcWriteGrayFile("gray.jpg", AsRaw(src), 4, kFiles), 1);
      EXPECT_LT(JpegError(box.hostPath("gray.jpg"), want, &w, &h), 1.0);
      // Into memory, through the same decoder from a file of its bytes.
      win::HGLOBAL block = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 1 << 20);
      auto* at = static_cast<std::uint8_t*>(win::GlobalLock(block));
      char name[40];
      plat::FormatMemoryName(at, name, sizeof name);
      ASSERT_EQ(funcCompressImageMemGray(name, AsRaw(src), 4, 75), 0);
      std::size_t end = 2;
      while (end + 1 < (1u << 20) && !(at[end] == 0xFF && at[end + 1] == 0xD9)) ++end;
      box.writeFile("memory.jpg", std::string(reinterpret_cast<const char*>(at), end + 2));
      EXPECT_LT(JpegError(box.hostPath("memory.jpg"), want, &w, &h), 1.0);
      win::GlobalUnlock(block);
      win::GlobalFree(block);
    }
  }
}

}  // namespace

namespace {

// The JPEG files follow the quality passed with the call, whatever the
// parameter store holds: the quality as ImageMagick reads it from the
// file's tables (the codec's 75 below 0), the store's own set far off.
TEST_F(GrayWriters, JpegQualityComesFromTheSettings) {
  funcSetParam(kParamJpegQuality, 95);
  auto g8 = Raw(64, 32, 8, 200, &Smooth);
  auto c24 = Raw(64, 32, 24, 200, &Smooth);
  auto quality = [&](const char* file) {
    int status = 0;
    const std::string q = RunTool("identify -format %Q '" + box.hostPath(file) + "'", &status);
    EXPECT_EQ(status, 0) << file;
    return std::atoi(q.c_str());
  };
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 1 << 20);
  auto* at = static_cast<std::uint8_t*>(win::GlobalLock(block));
  char name[40];
  plat::FormatMemoryName(at, name, sizeof name);
  for (const auto& [setting, expect] : {std::pair{30, 30}, std::pair{60, 60}, std::pair{-1, 75}}) {
    SCOPED_TRACE(setting);
    const ImageFileSettings files{setting};
    ASSERT_EQ(funcWriteGrayFile("g8.jpg", AsRaw(g8), 4, files), 1);
    EXPECT_EQ(quality("g8.jpg"), expect);
    ASSERT_EQ(funcWriteGrayFile("c24.jpg", AsRaw(c24), 4, files), 1);
    EXPECT_EQ(quality("c24.jpg"), expect);
    ASSERT_EQ(funcConvImageToFile(AsRaw(g8), 0, 2, 8, 4, "half.jpg", files), 1);
    EXPECT_EQ(quality("half.jpg"), expect);
    std::fill(at, at + (1 << 20), 0);
    ASSERT_EQ(funcWriteGrayFile(name, AsRaw(g8), 4, files), 0);
    std::size_t end = 2;
    while (end + 1 < (1u << 20) && !(at[end] == 0xFF && at[end + 1] == 0xD9)) ++end;
    box.writeFile("memory.jpg", std::string(reinterpret_cast<const char*>(at), end + 2));
    EXPECT_EQ(quality("memory.jpg"), expect);
  }
  win::GlobalUnlock(block);
  win::GlobalFree(block);
}

TEST_F(GrayWriters, GrayAndColourJpegFiles) {
  auto g8 = Raw(64, 48, 8, 200, &Smooth);
  ASSERT_EQ(funcWriteGrayFile("g8.jpg", AsRaw(g8), 4, kFiles), 1);
  auto c24 = Raw(64, 48, 24, 200, &Smooth);
  ASSERT_EQ(funcWriteGrayFile("c24.jpg", AsRaw(c24), 4, kFiles), 1);
  auto g4 = Raw(21, 9, 4, 200, &Nibbles);
  ASSERT_EQ(funcWriteGrayFile("g4.jpg", AsRaw(g4), 4, kFiles), 1);
  std::vector<std::uint8_t> want8(RawRows(AsRaw(g8)), RawRows(AsRaw(g8)) + 64 * 48);
  std::vector<std::uint8_t> want24(RawRows(AsRaw(c24)), RawRows(AsRaw(c24)) + 64 * 48 * 3);
  std::vector<std::uint8_t> want4;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 21; ++x) want4.push_back(static_cast<std::uint8_t>(Nibbles(x, y, 0) * 17));
  int w = 0, h = 0;
  EXPECT_LT(JpegError(box.hostPath("g8.jpg"), want8, &w, &h), 2.0);
  EXPECT_EQ(w, 64);
  EXPECT_LT(JpegError(box.hostPath("c24.jpg"), want24, &w, &h), 3.0);
  EXPECT_LT(JpegError(box.hostPath("g4.jpg"), want4, &w, &h), 12.0) << "levels 0, 17, ... 255 of an odd width";
  EXPECT_EQ(w, 21) << "the odd width keeps every pixel";
  // Into memory: never more than the 1 MB window.
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, 1 << 21);
  auto* at = static_cast<std::uint8_t*>(win::GlobalLock(block));
  char name[40];
  plat::FormatMemoryName(at, name, sizeof name);
  EXPECT_EQ(funcWriteGrayFile(name, AsRaw(g8), 4, kFiles), 0);
  EXPECT_EQ(at[0], 0xFF);
  EXPECT_EQ(at[1], 0xD8);
  bool untouched = true;
  for (std::size_t i = 1048576; i < (1u << 21); ++i) untouched &= at[i] == 0;
  EXPECT_TRUE(untouched);
  win::GlobalUnlock(block);
  win::GlobalFree(block);
}

}  // namespace

namespace {

TEST_F(GrayWriters, WideRowsAndMemoryLimits) {
  // A 24-bit row of 2731 pixels is longer than the writer's 8192-byte block.
  auto wide = Raw(2731, 3, 24, 200, &Pattern);
  ASSERT_EQ(funcCompressImageBMP("wide.bmp", AsRaw(wide), 0), 1);
  std::vector<int> v = PnmValues(box.hostPath("wide.bmp"));
  ASSERT_EQ(v.size(), 2731u * 3);
  EXPECT_EQ(v[2731 * 2 + 2730], (Pattern(2730, 2, 0) << 16) | (Pattern(2730, 2, 1) << 8) | Pattern(2730, 2, 2));

  // A memory BMP needs its whole file: one byte short of it fails and
  // writes nothing past the block.
  auto g8 = Raw(20, 10, 8, 200, &Pattern);
  const std::size_t whole = 54 + 1024 + 20 * 10;
  for (std::size_t size : {whole, whole - 1}) {
    win::HGLOBAL h = win::GlobalAlloc(win::GMEM_FIXED | win::GMEM_ZEROINIT, size);
    auto* at = static_cast<std::uint8_t*>(win::GlobalLock(h));
    char name[40];
    plat::FormatMemoryName(at, name, sizeof name);
    EXPECT_EQ(funcCompressImageMemGray(name, AsRaw(g8), 3, 75), size == whole ? 0 : -232) << size;
    win::GlobalUnlock(h);
    win::GlobalFree(h);
  }

  // File-only writers refuse memory names and create nothing.
  EXPECT_EQ(funcCompressImageBMP("MD:12345", AsRaw(g8), 0), -552);
  EXPECT_EQ(funcConvImageToFile(AsRaw(g8), 128, 1, 1, 1, "MD:12345", kFiles), -552);
  EXPECT_FALSE(box.exists("MD:12345"));
}

}  // namespace
