/*
 * Draws black-and-white test pages, hands them to the image loaders and reads the loaded result
 * back for comparison. A page reaches the loaders either as a G4 TIFF written with libtiff or as a
 * raw image built in memory, and both routes fill the one global bitmap. BitmapPage turns that
 * bitmap into a page again, which Differences can set against another. Because the bitmap, the
 * tables and the stored results are global, the fixture resets them before each test and frees the
 * bitmap afterwards.
 */
#include "tests/recognition/iqa/iqa_support.h"

#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/param_store.h"
#include "micr/verify.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_content.h"
#include "recognition/iqa/iqa_entry.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_sizes.h"

namespace iqa_test {

Page Track(int width, int height, int x0, int y0, int x1, int y1) {
  Page p = bwtest::blackPage(width, height);
  Clear(p, x0, y0, x1, y1);
  return p;
}

// The box is half-open, so x1 and y1 stay untouched. It is clipped to the page, and an empty or
// reversed box clears nothing.
void Clear(Page& p, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) p.set(x, y, false);
}

// Both ends are drawn. Stepping along the longer axis leaves no gaps: from (0,0) to (4,2) the rows
// are 0, 1, 1, 2, 2. Thickness grows downward on flat and 45 degree lines and to the right on
// steep ones.
void Line(Page& p, int x0, int y0, int x1, int y1, int thickness) {
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    // n is 0 when both ends coincide; the test avoids dividing by it and draws a single point.
    const int x = n ? x0 + static_cast<int>(std::lround(double(x1 - x0) * i / n)) : x0;
    const int y = n ? y0 + static_cast<int>(std::lround(double(y1 - y0) * i / n)) : y0;
    for (int t = 0; t < thickness; ++t) {
      const int px = steep ? x + t : x, py = steep ? y : y + t;
      if (px >= 0 && py >= 0 && px < p.width && py < p.height) p.set(px, py);
    }
  }
}

// Works backwards from each image pixel to the paper, so the rotation leaves no holes. A positive
// angle lowers the paper's right side, as rows count downward.
Page SkewedDocument(int width, int height, int paperWidth, int paperHeight, double degrees) {
  Page p = bwtest::blackPage(width, height);
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double cx = width / 2.0, cy = height / 2.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Into the paper's own frame.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = dx * c + dy * s, v = -dx * s + dy * c;
      // With no skew, a paper 50 wide on a page 100 wide clears columns 25 to 74, exactly 50 of
      // them, because pixel centres are compared.
      if (std::abs(u) < paperWidth / 2.0 && std::abs(v) < paperHeight / 2.0) p.set(x, y, false);
    }
  }
  return p;
}

// Returns void because gtest's ASSERT macros leave the function with a plain return; a failure
// here does not stop the caller.
void WriteTiff(const std::string& hostPath, const Page& p, const TiffOptions& o) {
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(hostPath.c_str(), "w");
  ASSERT_NE(t, nullptr) << hostPath;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(p.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(p.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // The tag and the inversion of the rows below go together: both settings describe the same
  // picture, only with opposite bit values.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, o.blackIsZero ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(p.height));
  TIFFSetField(t, TIFFTAG_XRESOLUTION, o.xResolution);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, o.yResolution);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(o.unit));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(p.rowBytes));
  for (int y = 0; y < p.height; ++y) {
    // The row is copied because it may be inverted, and the page has to stay as it was.
    std::copy(p.row(y), p.row(y) + p.rowBytes, row.begin());
    if (o.blackIsZero)
      for (auto& b : row) b = static_cast<std::uint8_t>(~b);
    ASSERT_EQ(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0), 1);
  }
  TIFFClose(t);
}

// The file is overwritten by each call; it can be read here because WriteTiff has closed it.
std::vector<std::uint8_t> TiffBytes(const Page& p, const TiffOptions& o) {
  const std::string path = plat::TranslatePath("libtiff-bytes.tif");
  WriteTiff(path, p, o);
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

Page BitmapPage() {
  const IQABitmap& b = g_IQABitmap;
  Page p(b.width, b.height);
  // IQAGetPixel takes the row first, Page::set the column first.
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (IQAGetPixel(y, x)) p.set(x, y);
  return p;
}

// Only the area common to both pages is compared, so pages of different sizes can give 0.
long Differences(const Page& a, const Page& b) {
  long n = 0;
  for (int y = 0; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x) n += a.get(x, y) != b.get(x, y);
  return n;
}

synth::DocumentSpec Cheque(std::uint32_t seed, bool darkTrack) {
  synth::DocumentSpec doc = synth::DefaultDeck(seed, 1).docs[0];
  // Set after the deck is built, so depth, resolution and skew do not depend on the seed.
  doc.front.bitsPerPixel = 1;
  doc.front.dpi = 200;
  doc.front.skewDeg = 0;
  doc.front.darkTrack = darkTrack;
  return doc;
}

std::vector<std::uint8_t> RawOf(const synth::DocumentSpec& doc, bool rear) { return synth::RenderRawImage(doc, rear); }

// Moves a front-side box into a bitmap whose first column and row are left and top in the full
// image.
synth::PixelBox InBitmap(const synth::DocumentSpec& doc, const synth::Rect& r, int left, int top) {
  synth::PixelBox p = synth::ToImage(doc, false, r);
  p.x0 -= left, p.x1 -= left, p.y0 -= top, p.y1 -= top;
  return p;
}

void IqaTest::SetUp() {
  funcResetParamStore();
  funcResetMICRVerify();
  // Must come before the assignment below, which overwrites the pointer to the pixels.
  IQAFreeBitmap();
  g_IQABitmap = IQABitmap{nullptr, 0, 0, 0, 200, 200, -1};
  g_IQALineTable.count = 0;
  g_IQADollarBox = IQADollarBox{-1, -1, -1, -1};
  g_StandardCheckSizeTable = StandardCheckSizeTable{};
  funcIQAStoredResults() = IQAResults{};
}

int IqaTest::LoadSide(const synth::DocumentSpec& doc, bool rear) {
  std::vector<std::uint8_t> raw = RawOf(doc, rear);
  return LoadIQAMemoryFromMem(AsRaw(raw), kGrayThreshold);
}

void IqaTest::TearDown() { IQAFreeBitmap(); }

// The file is written under its host path but loaded by its bare name.
int IqaTest::Load(const Page& p, const TiffOptions& o) {
  WriteTiff(sb.hostPath("canvas.tif"), p, o);
  return LoadIQAMemory("canvas.tif", 1);
}

int IqaTest::LoadRaw(const Page& p, int dpi) {
  std::vector<std::uint8_t> raw(kRawImageHeader + p.bits.size());
  auto* r = reinterpret_cast<RawImage*>(raw.data());
  r->width = static_cast<std::int16_t>(p.width);
  r->height = static_cast<std::int16_t>(p.height);
  r->bitsPerPixel = 1;
  r->dpi = static_cast<std::int16_t>(dpi);
  // The rows are copied as one block, which needs the page's row layout to equal the raw image's.
  std::copy(p.bits.begin(), p.bits.end(), raw.begin() + kRawImageHeader);
  return LoadIQAMemoryFromMem(r, kGrayThreshold);
}

}  // namespace iqa_test
